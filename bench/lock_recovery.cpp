// How long the next node waits for locks whose holder is gone, on one machine. Prints the
// figures as lines:
//   trial=FREE_US ONE_MS TWO_MS
//                      one line a trial: taking and giving back two free locks
//                      (DREVTIME.DAX, then DREVPLAY.DAX) just before, the floor (the median
//                      of a few takes); the next take of a lock whose holder was killed
//                      (SIGKILL) just before, its teardown by the kernel included; the
//                      longest single wait of a node taking both locks after their holder
//                      was killed holding both, as a node killed inside the locked visit
//                      start leaves them
//   left_over_ms=MS    the wait for an older program's empty lock file, which nobody can
//                      judge and which is broken after the stale time (the median of the
//                      stale trials; none when there are none)
// Exit code 0 once the run is complete, 2 when it could not run.
// Usage: drev_lock_recovery --dir DIR [--trials N] [--stale-trials M]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/whole_files.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms_Since(Clock::time_point began) {
  return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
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
  if (argc % 2 == 0 || dir.empty() || trials < 0 || stale_trials < 0) Usage();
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

  for (int i = 0; i < trials; ++i) {
    const double free_us = free_take_us();
    const double one_ms = After_Killed_Holder({db_file});
    const double two_ms = After_Killed_Holder({time_file, db_file});
    std::printf("trial=%.1f %.3f %.3f\n", free_us, one_ms, two_ms);
  }

  std::vector<double> left_over;
  for (int i = 0; i < stale_trials; ++i) {
    // An older program's lock: an empty file that names nobody.
    const int fd = open(platform::Lock_Name_Of(db_file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return 2;
    close(fd);
    const auto began = Clock::now();
    platform::Lock_File(db_file);
    left_over.push_back(Ms_Since(began));
    platform::Unlock_File(db_file);
  }

  if (!left_over.empty()) std::printf("left_over_ms=%.1f\n", Median(left_over));
  return 0;
}
