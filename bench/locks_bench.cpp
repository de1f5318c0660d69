// One uncontended lock cycle (take and give back the lock of DREVPLAY.DAT), and as its
// floor the bare calls a lock file is made of: create-exclusive, close, unlink.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "platform/files/file_locks.h"

namespace {

void BM_Lock_Cycle(benchmark::State& state) {
  bench::Make_Scratch_Install();
  bench::Start_Quiet_Door();
  const std::string data_file = bench::Module_File("DREVPLAY.DAT");
  const auto before = bench::Calls_So_Far();
  for (auto _ : state) {
    platform::Lock_File(data_file);
    platform::Unlock_File(data_file);
  }
  bench::Report_Calls(state, bench::Calls_So_Far() - before);
  bench::Remove_Scratch_Install();
}
BENCHMARK(BM_Lock_Cycle);

void BM_Bare_Create_Close_Unlink(benchmark::State& state) {
  bench::Make_Scratch_Install();
  const std::string lock = bench::Module_File("DREVPLAY.DAX");
  const auto before = bench::Calls_So_Far();
  for (auto _ : state) {
    int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      state.SkipWithError("cannot create the lock file");
      break;
    }
    close(fd);
    unlink(lock.c_str());
  }
  bench::Report_Calls(state, bench::Calls_So_Far() - before);
  bench::Remove_Scratch_Install();
}
BENCHMARK(BM_Bare_Create_Close_Unlink);

}  // namespace
