// The player database at 1, 64 and 256 records of the day, each operation in turn with its
// floor: the visit start's search against the file work it cannot do without (the locks of
// DREVTIME.DAT and DREVPLAY.DAT taken and given back, and the backup replaced whole through
// a flushed temporary, as the search renews it); the save of the current record and the
// usage report file against one plain read of the whole DREVPLAY.DAT (open, one read,
// close) at the same size.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "data/player_db.h"
#include "data/usage_reports.h"
#include "host/paths.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/whole_files.h"

namespace {

void Prepare(benchmark::State& state) {
  bench::Make_Scratch_Install();
  bench::Start_Quiet_Door();
  bench::Fill_Player_Database(static_cast<int>(state.range(0)));
}

template <class Operation>
void Against_Plain_Read(benchmark::State& state, Operation operation) {
  Prepare(state);
  const std::string path = host::Player_Db_Path();
  std::vector<char> buffer(1 << 16);
  bool failed = false;
  bench::Measure_Against_Floor(state, 1, operation, [&] {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failed = true;
    benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
    close(fd);
  });
  if (failed) state.SkipWithError("cannot open DREVPLAY.DAT");
  bench::Remove_Scratch_Install();
}

void BM_Find_Or_Add_Player(benchmark::State& state) {
  Prepare(state);
  const std::string time_path = host::Time_File_Path(), db_path = host::Player_Db_Path();
  std::string bytes;
  if (platform::Read_Whole(db_path, bytes) != platform::Dos_Ok) state.SkipWithError("cannot read DREVPLAY.DAT");
  bool failed = false;
  bench::Measure_Against_Floor(state, 1, data::Find_Or_Add_Player, [&] {
    platform::Lock_File(time_path);
    platform::Lock_File(db_path);
    if (platform::Replace_Whole(host::Backup_Db_Path(), bytes) != platform::Dos_Ok) failed = true;
    platform::Unlock_File(db_path);
    platform::Unlock_File(time_path);
  });
  if (failed) state.SkipWithError("cannot replace DREVBACK.DAT");
  bench::Remove_Scratch_Install();
}

void BM_Save_Player_Record(benchmark::State& state) { Against_Plain_Read(state, data::Save_Player_Record); }
void BM_Write_Usage_Report_File(benchmark::State& state) {
  Against_Plain_Read(state, data::Write_Usage_Report_File);
}

void Record_Counts(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(64)->Arg(256); }

BENCHMARK(BM_Find_Or_Add_Player)->Apply(Record_Counts);
BENCHMARK(BM_Save_Player_Record)->Apply(Record_Counts);
BENCHMARK(BM_Write_Usage_Report_File)->Apply(Record_Counts);

}  // namespace
