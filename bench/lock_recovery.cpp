// How long the next node waits for locks whose holder is gone, on one machine. Prints the
// figures as "name=value" lines:
//   free_take_us       taking and giving back two free locks (DREVTIME.DAX, then
//                      DREVPLAY.DAX): the floor (the median of the trials' floors, each
//                      the median of a few takes just before the trial)
//   killed_one_p50_ms, killed_one_max_ms
//                      the next take of a lock whose holder was killed (SIGKILL) just
//                      before, its teardown by the kernel included
//   killed_two_p50_ms, killed_two_max_ms
//                      the longest single wait of a node taking both locks after their
//                      holder was killed holding both, as a node killed inside the locked
//                      visit start leaves them
//   killed_one_ratio_q1, _p50, _q3, killed_two_ratio_q1, _p50, _q3
//                      the quartiles of those waits over the floor of the same trial
//   left_over_ms       the wait for an older program's empty lock file, which nobody can
//                      judge and which is broken after the stale time (median)
// Exit code 0 once the run is complete, 2 when it could not run.
// Usage: drev_lock_recovery --dir DIR [--trials N] [--stale-trials M]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/file_locks.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms_Since(Clock::time_point began) {
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

// The value at the given share of the sorted values (0.5: the median).
double Quantile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: drev_lock_recovery --dir DIR [--trials N] [--stale-trials M]\n");
  std::exit(2);
}

// A child that takes the given locks in order, says so on the pipe and waits to be killed.
pid_t Start_Holder(const std::vector<std::string>& files) {
  int ready[2];
  if (pipe(ready) != 0) std::exit(2);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) std::exit(2);
  if (pid == 0) {
    close(ready[0]);
    for (const std::string& file : files) platform::Lock_File(file);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  close(ready[1]);
  char byte;
  if (read(ready[0], &byte, 1) != 1) std::exit(2);
  close(ready[0]);
  return pid;
}

// Kills a holder of the files and takes them as the next node would; gives the longest
// single wait in milliseconds.
double After_Killed_Holder(const std::vector<std::string>& files) {
  const pid_t holder = Start_Holder(files);
  kill(holder, SIGKILL);
  double longest = 0;
  for (const std::string& file : files) {
    const auto began = Clock::now();
    platform::Lock_File(file);
    longest = std::max(longest, Ms_Since(began));
  }
  for (auto it = files.rbegin(); it != files.rend(); ++it) platform::Unlock_File(*it);
  int status = 0;
  waitpid(holder, &status, 0);
  if (platform::File_Locks.Broken_Locks.size() < files.size()) {
    std::fprintf(stderr, "drev_lock_recovery: a killed holder's lock was not broken\n");
    std::exit(2);
  }
  platform::File_Locks.Broken_Locks.clear();
  return longest;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int trials = 20, stale_trials = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--dir") dir = value;
    else if (key == "--trials") trials = std::atoi(value.c_str());
    else if (key == "--stale-trials") stale_trials = std::atoi(value.c_str());
    else Usage();
  }
  if (argc % 2 == 0 || dir.empty() || trials < 1 || stale_trials < 1) Usage();
  const std::string time_file = dir + "/DREVTIME.DAT", db_file = dir + "/DREVPLAY.DAT";

  // Two free locks taken and given back, a few times: the floor of the trial that follows.
  auto free_take_us = [&] {
    std::vector<double> takes;
    for (int i = 0; i < 5; ++i) {
      const auto began = Clock::now();
      platform::Lock_File(time_file);
      platform::Lock_File(db_file);
      platform::Unlock_File(db_file);
      platform::Unlock_File(time_file);
      takes.push_back(Ms_Since(began) * 1000);
    }
    return Median(takes);
  };

  std::vector<double> free_takes, one, two, one_ratios, two_ratios;
  for (int i = 0; i < trials; ++i) {
    free_takes.push_back(free_take_us());
    one.push_back(After_Killed_Holder({db_file}));
    two.push_back(After_Killed_Holder({time_file, db_file}));
    one_ratios.push_back(one.back() * 1000 / free_takes.back());
    two_ratios.push_back(two.back() * 1000 / free_takes.back());
  }

  std::vector<double> left_over;
  for (int i = 0; i < stale_trials; ++i) {
    if (platform::Create_Exclusive(platform::Lock_Name_Of(db_file)) != platform::Dos_Ok) return 2;
    const auto began = Clock::now();
    platform::Lock_File(db_file);
    left_over.push_back(Ms_Since(began));
    platform::Unlock_File(db_file);
  }

  std::printf("free_take_us=%.1f\n", Median(free_takes));
  std::printf("killed_one_p50_ms=%.3f\nkilled_one_max_ms=%.3f\n", Median(one), Max(one));
  std::printf("killed_two_p50_ms=%.3f\nkilled_two_max_ms=%.3f\n", Median(two), Max(two));
  for (const auto& [name, ratios] : {std::pair{"one", &one_ratios}, std::pair{"two", &two_ratios}}) {
    std::printf("killed_%s_ratio_q1=%.3f\nkilled_%s_ratio_p50=%.3f\nkilled_%s_ratio_q3=%.3f\n", name,
                Quantile(*ratios, 0.25), name, Median(*ratios), name, Quantile(*ratios, 0.75));
  }
  std::printf("left_over_ms=%.1f\n", Median(left_over));
  return 0;
}
