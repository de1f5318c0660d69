// The player database at 1, 64 and 256 records of the day: the visit start's search,
// the save of the current record and the usage report file, each against one plain read
// of the whole DREVPLAY.DAT (open, one read, close) at the same size.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "data/player_db.h"
#include "data/usage_reports.h"

namespace {

void Prepare(benchmark::State& state) {
  bench::Make_Scratch_Install();
  bench::Start_Quiet_Door();
  bench::Fill_Player_Database(static_cast<int>(state.range(0)));
}

// Runs one operation per iteration and reports the file-system calls it made.
template <class Operation>
void Measure(benchmark::State& state, Operation operation) {
  Prepare(state);
  const auto before = bench::Calls_So_Far();
  for (auto _ : state) operation();
  bench::Report_Calls(state, bench::Calls_So_Far() - before);
  bench::Remove_Scratch_Install();
}

void BM_Find_Or_Add_Player(benchmark::State& state) { Measure(state, data::Find_Or_Add_Player); }
void BM_Save_Player_Record(benchmark::State& state) { Measure(state, data::Save_Player_Record); }
void BM_Write_Usage_Report_File(benchmark::State& state) { Measure(state, data::Write_Usage_Report_File); }

void BM_Plain_Read_Whole_File(benchmark::State& state) {
  Prepare(state);
  const std::string path = bench::Module_File("DREVPLAY.DAT");
  std::vector<char> buffer(1 << 16);
  const auto before = bench::Calls_So_Far();
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot open DREVPLAY.DAT");
      break;
    }
    benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
    close(fd);
  }
  bench::Report_Calls(state, bench::Calls_So_Far() - before);
  bench::Remove_Scratch_Install();
}

void Record_Counts(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(64)->Arg(256); }

BENCHMARK(BM_Find_Or_Add_Player)->Apply(Record_Counts);
BENCHMARK(BM_Save_Player_Record)->Apply(Record_Counts);
BENCHMARK(BM_Write_Usage_Report_File)->Apply(Record_Counts);
BENCHMARK(BM_Plain_Read_Whole_File)->Apply(Record_Counts);

}  // namespace
