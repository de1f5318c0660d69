// One uncontended lock cycle (take and give back the lock of DREVPLAY.DAT), in turn with
// its floor, the bare calls a lock file is made of: create-exclusive, close, unlink.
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
  const std::string bare_lock = bench::Module_File("BARE.DAX");
  bool failed = false;
  bench::Measure_Against_Floor(
      state, 1,
      [&] {
        platform::Lock_File(data_file);
        platform::Unlock_File(data_file);
      },
      [&] {
        int fd = open(bare_lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) failed = true;
        close(fd);
        unlink(bare_lock.c_str());
      });
  if (failed) state.SkipWithError("cannot create the bare lock file");
  bench::Remove_Scratch_Install();
}
BENCHMARK(BM_Lock_Cycle);

}  // namespace
