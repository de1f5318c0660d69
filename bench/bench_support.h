// What the in-process benchmarks share: a scratch module directory, a door line that
// takes every byte and drops it, today's player database filled with a given number of
// records, and counts of the file-system calls the program code makes.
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
// The calls made over the whole run of a benchmark, reported per iteration.
void Report_Calls(benchmark::State& state, const Call_Counts& calls);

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
