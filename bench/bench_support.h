// What the in-process benchmarks share: a figure measured in turn with its floor, a
// scratch module directory, a door line that takes every byte and drops it, today's player
// database filled with a given number of records, and counts of the file-system calls the
// program code makes.
#pragma once
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

namespace bench {

// File-system calls made so far by this process (wrapped at link time, so every call of
// the program's own code is seen; libraries of the system are not).
struct Call_Counts {
  uint64_t opens = 0;
  uint64_t closes = 0;
  uint64_t reads = 0;   // read and pread
  uint64_t writes = 0;  // write and pwrite
  uint64_t stats = 0;   // stat, lstat, fstat
  uint64_t total = 0;   // every wrapped call, the ones above included
  uint64_t database_reads = 0;   // the reads and writes above made on DREVPLAY.DAT itself
  uint64_t database_writes = 0;
};
Call_Counts Calls_So_Far();
Call_Counts operator-(const Call_Counts& after, const Call_Counts& before);
Call_Counts& operator+=(Call_Counts& sum, const Call_Counts& more);
// The calls made over the whole run of a benchmark, reported per run of what made them
// (per iteration when it ran once an iteration).
void Report_Calls(benchmark::State& state, const Call_Counts& calls, int runs_per_iteration = 1);

// Wall time and the CPU time of this thread, in nanoseconds.
struct Moment {
  int64_t wall_ns = 0;
  int64_t cpu_ns = 0;
};
Moment Now();

// Runs a figure and its floor in turn, `batch` times each an iteration, the one going first
// changing from iteration to iteration, so that a busy moment of the machine falls on both
// alike. Reports the mean wall and CPU time of one run of each (counters figure_ns,
// figure_cpu_ns, floor_ns, floor_cpu_ns) and the file-system calls the figure made.
template <class Figure, class Floor>
void Measure_Against_Floor(benchmark::State& state, int batch, Figure figure, Floor floor) {
  Moment figure_time, floor_time;
  Call_Counts calls;
  auto timed = [batch](auto& what, Moment& total) {
    const Moment start = Now();
    for (int i = 0; i < batch; ++i) what();
    const Moment end = Now();
    total.wall_ns += end.wall_ns - start.wall_ns;
    total.cpu_ns += end.cpu_ns - start.cpu_ns;
  };
  auto run_figure = [&] {
    const Call_Counts before = Calls_So_Far();
    timed(figure, figure_time);
    calls += Calls_So_Far() - before;
  };
  bool figure_first = true;
  for (auto _ : state) {
    if (figure_first) {
      run_figure();
      timed(floor, floor_time);
    } else {
      timed(floor, floor_time);
      run_figure();
    }
    figure_first = !figure_first;
  }
  const double runs = static_cast<double>(state.iterations()) * batch;
  if (runs > 0) {
    state.counters["figure_ns"] = static_cast<double>(figure_time.wall_ns) / runs;
    state.counters["figure_cpu_ns"] = static_cast<double>(figure_time.cpu_ns) / runs;
    state.counters["floor_ns"] = static_cast<double>(floor_time.wall_ns) / runs;
    state.counters["floor_cpu_ns"] = static_cast<double>(floor_time.cpu_ns) / runs;
  }
  Report_Calls(state, calls, batch);
}

// A fresh scratch directory holding the module's files; the module's directory and
// VARN's paths point into it. Ends the benchmark run when it cannot be made.
void Make_Scratch_Install();
void Remove_Scratch_Install();
std::string Module_File(const std::string& name);

// A door run on a line that drops every byte; plain waits scaled to nothing.
void Start_Quiet_Door();
uint64_t Line_Sends();  // sends on that line so far

// DREVPLAY.DAT holding `records` records of today, the current player's the last one (so
// every search reads them all), DREVTIME.DAT holding today's date, no backup yet; the
// current player and its record number set as a visit start leaves them.
void Fill_Player_Database(int records);

void Write_Bytes(const std::string& path, const std::string& bytes);

}  // namespace bench
