// Text to the caller through the display layer and the door kit, 40 characters a call, in
// turn with the floor of gathering the same 40 bytes in a buffer. Also counts the sends on
// the caller's line that the kit makes per 40 bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "display/colour_text.h"

namespace {

const std::string Forty = "The old gate creaks open and you step in";  // 40 characters
constexpr size_t Buffer_Size = 4096;
constexpr int Batch = 1000;  // calls timed together: one call is too short to time alone

void BM_Door_Text_40(benchmark::State& state) {
  bench::Start_Quiet_Door();
  std::string buffer;
  buffer.reserve(Buffer_Size);
  const uint64_t sends_before = bench::Line_Sends();
  bench::Measure_Against_Floor(
      state, Batch, [] { display::Print_Text(Forty); },
      [&] {
        if (buffer.size() + Forty.size() > Buffer_Size) buffer.clear();
        buffer.append(Forty);
        benchmark::DoNotOptimize(buffer.data());
      });
  state.counters["line_sends"] = benchmark::Counter(
      static_cast<double>(bench::Line_Sends() - sends_before) / Batch, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Door_Text_40);

}  // namespace
