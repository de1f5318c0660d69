// Many processes taking one lock in turn: each does a number of locked updates of one
// record in one file (read, add one, write back), through the module's lock files or,
// as the floor, through flock(2). Prints the figures as "name=value" lines:
//   throughput       updates a second over the whole run
//   handoff_p50_us, handoff_p99_us
//                    from a holder giving the lock back while others wait for it to
//                    another process having it (turns the releaser takes again in
//                    between count as part of the hand-off)
//   free_gap_p99_us  from a holder giving the lock back while others wait for it to
//                    anyone having it: how long the lock stands free
//   longest_wait_ms  the longest single wait for the lock
//   wait_cpu_share   CPU time spent waiting for the lock over the time waited
//   straight_back    how often a releasing process took the lock again next while
//                    another process was waiting for it
//   contended_releases, taken_back
//                    the releases while others waited, and how many of them the
//                    releaser followed by taking the lock again itself
//   lost_updates     updates missing from the record at the end: 0 unless the lock
//                    failed to exclude (or was broken as stale from a holder that stood
//                    still for the stale time, which a badly overloaded machine can cause)
// Exit code 0 once the run is complete, 2 when it could not run.
// Usage: drev_lock_contention --method drev|flock --processes P --updates N --dir DIR
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"

namespace {

enum class Method { drev, flock };

struct Options {
  Method method = Method::drev;
  int processes = 8;
  int updates = 1000;
  std::string dir;
};

// One turn of one process, in nanoseconds of the monotonic clock.
struct Turn {
  int64_t asked = 0;     // before taking the lock
  int64_t got = 0;       // holding it
  int64_t freed = 0;     // before giving it back
  int64_t wait_cpu = 0;  // CPU time used while taking it
  int32_t process = 0;
  int32_t padding = 0;
};

constexpr size_t Record_Size = 100;

int64_t Clock_Ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: drev_lock_contention --method drev|flock --processes P --updates N --dir DIR\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--method" && (value == "drev" || value == "flock")) o.method = value == "drev" ? Method::drev : Method::flock;
    else if (key == "--processes") o.processes = std::atoi(value.c_str());
    else if (key == "--updates") o.updates = std::atoi(value.c_str());
    else if (key == "--dir") o.dir = value;
    else Usage();
  }
  if (argc % 2 == 0 || o.dir.empty() || o.processes < 1 || o.updates < 1) Usage();
  return o;
}

std::string Data_Path(const Options& o) { return o.dir + "/COUNTER.DAT"; }
std::string Turns_Path(const Options& o, int process) { return o.dir + "/turns." + std::to_string(process); }

uint64_t Read_Counter(const std::string& path) {
  std::array<uint8_t, Record_Size> record{};
  int rc = platform::Read_Record(path, 0, record);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | record[static_cast<size_t>(i)];
  return value;
}

// The locked work: one record read, changed and written back, as the module saves one.
void Update_Record(const std::string& path) {
  const uint64_t value = Read_Counter(path) + 1;
  std::array<uint8_t, Record_Size> record{};
  for (size_t i = 0; i < 8; ++i) record[i] = static_cast<uint8_t>(value >> (8 * i));
  int rc = platform::Write_Record(path, 0, record);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
}

// One process's turns, after the start signal (end of input on start_fd).
int Run_Process(const Options& o, int index, int start_fd) {
  char ignored;
  while (read(start_fd, &ignored, 1) > 0) {
  }
  const std::string path = Data_Path(o);
  int flock_fd = -1;
  if (o.method == Method::flock) {
    flock_fd = open((o.dir + "/COUNTER.DAX").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (flock_fd < 0) return 3;
  }
  std::vector<Turn> turns(static_cast<size_t>(o.updates));
  for (Turn& t : turns) {
    t.process = index;
    t.asked = Clock_Ns(CLOCK_MONOTONIC);
    const int64_t cpu_before = Clock_Ns(CLOCK_PROCESS_CPUTIME_ID);
    if (o.method == Method::drev) platform::Lock_File(path);
    else if (flock(flock_fd, LOCK_EX) != 0) return 3;
    t.wait_cpu = Clock_Ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_before;
    t.got = Clock_Ns(CLOCK_MONOTONIC);
    Update_Record(path);
    t.freed = Clock_Ns(CLOCK_MONOTONIC);
    if (o.method == Method::drev) platform::Unlock_File(path);
    else if (flock(flock_fd, LOCK_UN) != 0) return 3;
  }
  FILE* out = std::fopen(Turns_Path(o, index).c_str(), "wb");
  if (!out || std::fwrite(turns.data(), sizeof(Turn), turns.size(), out) != turns.size()) return 4;
  return std::fclose(out) == 0 ? 0 : 4;
}

double Percentile(std::vector<int64_t> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return static_cast<double>(values[std::min(at, values.size() - 1)]);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const std::string path = Data_Path(o);
  if (platform::Replace_Whole(path, std::string(Record_Size, '\0')) != platform::Dos_Ok) {
    std::fprintf(stderr, "drev_lock_contention: cannot create %s\n", path.c_str());
    return 2;
  }

  int start[2];
  if (pipe(start) != 0) return 2;
  std::vector<pid_t> children;
  for (int i = 0; i < o.processes; ++i) {
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
      close(start[1]);
      std::fflush(stdout);
      _exit(Run_Process(o, i, start[0]));
    }
    children.push_back(pid);
  }
  close(start[0]);
  const int64_t began = Clock_Ns(CLOCK_MONOTONIC);
  close(start[1]);
  bool failed = false;
  for (pid_t pid : children) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  const int64_t ended = Clock_Ns(CLOCK_MONOTONIC);
  if (failed) {
    std::fprintf(stderr, "drev_lock_contention: a process failed\n");
    return 2;
  }

  std::vector<Turn> turns;
  for (int i = 0; i < o.processes; ++i) {
    FILE* in = std::fopen(Turns_Path(o, i).c_str(), "rb");
    if (!in) return 2;
    std::vector<Turn> mine(static_cast<size_t>(o.updates));
    size_t n = std::fread(mine.data(), sizeof(Turn), mine.size(), in);
    std::fclose(in);
    std::remove(Turns_Path(o, i).c_str());
    if (n != mine.size()) return 2;
    turns.insert(turns.end(), mine.begin(), mine.end());
  }
  std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.got < b.got; });

  // Waits as intervals [asked, got): how many processes wait at a given moment.
  std::vector<int64_t> wait_starts, wait_ends;
  int64_t longest_wait = 0, waited = 0, wait_cpu = 0;
  for (const Turn& t : turns) {
    wait_starts.push_back(t.asked);
    wait_ends.push_back(t.got);
    longest_wait = std::max(longest_wait, t.got - t.asked);
    waited += t.got - t.asked;
    wait_cpu += t.wait_cpu;
  }
  std::sort(wait_starts.begin(), wait_starts.end());
  std::sort(wait_ends.begin(), wait_ends.end());
  auto waiting_at = [&](int64_t moment) {
    auto started = std::upper_bound(wait_starts.begin(), wait_starts.end(), moment) - wait_starts.begin();
    auto over = std::upper_bound(wait_ends.begin(), wait_ends.end(), moment) - wait_ends.begin();
    return started - over;
  };

  // The next turn of another process than turn i's, by index (turns.size(): none).
  std::vector<size_t> next_other(turns.size(), turns.size());
  for (size_t i = turns.size() - 1; i-- > 0;)
    next_other[i] = turns[i + 1].process != turns[i].process ? i + 1 : next_other[i + 1];

  std::vector<int64_t> handoffs, free_gaps;
  long contended_releases = 0, taken_back = 0;
  for (size_t i = 0; i + 1 < turns.size(); ++i) {
    const Turn& released = turns[i];
    if (waiting_at(released.freed) == 0) continue;
    ++contended_releases;
    if (turns[i + 1].process == released.process) ++taken_back;
    free_gaps.push_back(std::max<int64_t>(0, turns[i + 1].got - released.freed));
    if (next_other[i] < turns.size()) handoffs.push_back(std::max<int64_t>(0, turns[next_other[i]].got - released.freed));
  }

  const uint64_t expected = static_cast<uint64_t>(o.processes) * static_cast<uint64_t>(o.updates);
  const uint64_t counted = Read_Counter(path);
  const double seconds = static_cast<double>(ended - began) / 1e9;
  std::printf("method=%s\n", o.method == Method::drev ? "drev" : "flock");
  std::printf("processes=%d\nupdates=%d\n", o.processes, o.updates);
  std::printf("seconds=%.6f\n", seconds);
  std::printf("throughput=%.1f\n", static_cast<double>(expected) / seconds);
  std::printf("handoff_p50_us=%.1f\n", Percentile(handoffs, 0.50) / 1e3);
  std::printf("handoff_p99_us=%.1f\n", Percentile(handoffs, 0.99) / 1e3);
  std::printf("free_gap_p99_us=%.1f\n", Percentile(free_gaps, 0.99) / 1e3);
  std::printf("longest_wait_ms=%.3f\n", static_cast<double>(longest_wait) / 1e6);
  std::printf("wait_cpu_share=%.5f\n", waited > 0 ? static_cast<double>(wait_cpu) / static_cast<double>(waited) : 0.0);
  std::printf("straight_back=%.4f\n",
              contended_releases > 0 ? static_cast<double>(taken_back) / static_cast<double>(contended_releases) : 0.0);
  std::printf("contended_releases=%ld\ntaken_back=%ld\n", contended_releases, taken_back);
  std::printf("lost_updates=%llu\n", static_cast<unsigned long long>(expected - std::min(expected, counted)));
  std::remove(path.c_str());
  std::remove((o.dir + "/COUNTER.DAX").c_str());
  return 0;
}
