// The run's one pseudo-random generator (xoshiro256**, seeded through splitmix64),
// with forced draws in front of it for tests.
#include "platform/process/random.h"

#include <ctime>
#include <unistd.h>

#include "platform/process/process_identity.h"
#include "platform/process/settings.h"

namespace platform {

std::deque<uint32_t> Forced_Draws;

namespace {

uint64_t state[4] = {0x9e3779b97f4a7c15ull, 0xbf58476d1ce4e5b9ull, 0x94d049bb133111ebull, 1};

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Next() {
  uint64_t result = Rotl(state[1] * 5, 7) * 9;
  uint64_t t = state[1] << 17;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= t;
  state[3] = Rotl(state[3], 45);
  return result;
}

uint64_t Split_Mix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

void Seed_Random_With(uint64_t seed) {
  uint64_t x = seed;
  for (auto& word : state) word = Split_Mix(x);
}

void Seed_Random() {
  if (Settings.Seed_Setting) {
    Seed_Random_With(*Settings.Seed_Setting);
    return;
  }
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Two nodes started in the same nanosecond still differ by their process id.
  uint64_t seed = static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
  seed ^= static_cast<uint64_t>(Process_Id()) << 40;
  Seed_Random_With(seed);
}

uint32_t Random(uint32_t n) {
  // Every call takes one forced draw, even Random(0), so a test counts draws by calls.
  if (!Forced_Draws.empty()) {
    uint32_t value = Forced_Draws.front();
    Forced_Draws.pop_front();
    return n == 0 ? 0 : value % n;
  }
  if (n == 0) return 0;
  // Rejection of the top partial range keeps every result equally likely.
  const uint64_t range = n;
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
  uint64_t draw;
  do draw = Next();
  while (draw > limit);
  return static_cast<uint32_t>(draw % range);
}

}  // namespace platform
