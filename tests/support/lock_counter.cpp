// Processes that take one lock in turn through platform::Lock_File and count inside the hold:
// each take reads the counter record, waits the hold time, writes the counter + 1 and gives
// the lock back. Each process notes every take in a file of its own (outside the board, so
// that noting never makes the takers wait for each other): "asked got freed", in nanoseconds
// of CLOCK_MONOTONIC, which every machine namespace of one kernel shares, so that holds of
// several machines can be set against each other afterwards. A take that ends the process
// with a file error is noted as "failed asked", a give back that does as "unfreed asked got
// freed"; the message goes to standard error as the program's does.
//   lock_counter --counter FILE --notes PREFIX --processes P --takes N --hold-us U
//                [--start-ns T]
// The counter file must exist and hold one 8-byte record (little-endian). Process i notes
// into PREFIX.i. All processes start their first take at T (monotonic), or at once. The exit
// code is 0 once every process has ended (each one's end is told on standard output as
// "process I ended CODE"), 2 when the processes could not be started. The processes end with
// the one that started them (the test), whenever it ends.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/record_files.h"
#include "platform/process/exit_steps.h"

namespace {

constexpr int Exit_Not_Started = 2;  // bad arguments, or the processes could not be started
constexpr int Exit_No_Notes = 3;     // a process could not write its notes

struct Options {
  std::string counter;
  std::string notes;
  int processes = 1;
  long takes = 1;
  long hold_us = 0;
  int64_t start_ns = 0;
};

int64_t Now_Ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void Sleep_Until(int64_t moment_ns) {
  const timespec at{static_cast<time_t>(moment_ns / 1000000000), static_cast<long>(moment_ns % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: lock_counter --counter FILE --notes PREFIX --processes P --takes N --hold-us U "
               "[--start-ns T]\n");
  std::exit(Exit_Not_Started);
}

Options Parse(int argc, char** argv) {
  Options o;
  if (argc % 2 == 0) Usage();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--counter") o.counter = value;
    else if (key == "--notes") o.notes = value;
    else if (key == "--processes") o.processes = std::atoi(value.c_str());
    else if (key == "--takes") o.takes = std::atol(value.c_str());
    else if (key == "--hold-us") o.hold_us = std::atol(value.c_str());
    else if (key == "--start-ns") o.start_ns = std::atoll(value.c_str());
    else Usage();
  }
  if (o.counter.empty() || o.notes.empty() || o.processes < 1 || o.takes < 1 || o.hold_us < 0) Usage();
  return o;
}

// The take under way, for the exit step that notes it when a file error ends the process.
enum class Stage { between, taking, holding, giving_back };
struct Take_Under_Way {
  int notes_fd = -1;
  Stage stage = Stage::between;
  int64_t asked = 0, got = 0, freed = 0;
};
Take_Under_Way Under_Way;

void Note(const std::string& line) {
  const std::string text = line + "\n";
  ssize_t n;
  do n = write(Under_Way.notes_fd, text.data(), text.size());
  while (n < 0 && errno == EINTR);
}

std::string Interval(const Take_Under_Way& t) {
  return std::to_string(t.asked) + " " + std::to_string(t.got) + " " + std::to_string(t.freed);
}

// An exit step: a file error ended the process inside a take.
void Note_Ended_Take() {
  if (Under_Way.stage == Stage::taking) Note("failed " + std::to_string(Under_Way.asked));
  if (Under_Way.stage == Stage::holding) {
    Under_Way.freed = Now_Ns();
    Note("unfreed " + Interval(Under_Way));
  }
  if (Under_Way.stage == Stage::giving_back) Note("unfreed " + Interval(Under_Way));
  Under_Way.stage = Stage::between;
}

uint64_t Read_Counter(const std::string& path) {
  std::array<uint8_t, 8> record{};
  const int rc = platform::Read_Record(path, 0, record);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  uint64_t value = 0;
  for (size_t i = record.size(); i-- > 0;) value = value << 8 | record[i];
  return value;
}

void Write_Counter(const std::string& path, uint64_t value) {
  std::array<uint8_t, 8> record{};
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(value >> (8 * i));
  const int rc = platform::Write_Record(path, 0, record);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
}

int Run_Process(const Options& o, int index) {
  const std::string notes = o.notes + "." + std::to_string(index);
  Under_Way.notes_fd = open(notes.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (Under_Way.notes_fd < 0) {
    std::perror(notes.c_str());
    return Exit_No_Notes;
  }
  platform::Add_Exit_Step_Front(Note_Ended_Take);
  if (o.start_ns > 0) Sleep_Until(o.start_ns);
  for (long take = 0; take < o.takes; ++take) {
    Under_Way.asked = Now_Ns();
    Under_Way.stage = Stage::taking;
    platform::Lock_File(o.counter);
    Under_Way.got = Now_Ns();
    Under_Way.stage = Stage::holding;
    const uint64_t value = Read_Counter(o.counter);
    if (o.hold_us > 0) Sleep_Until(Now_Ns() + o.hold_us * 1000);
    Write_Counter(o.counter, value + 1);
    Under_Way.freed = Now_Ns();
    Under_Way.stage = Stage::giving_back;
    platform::Unlock_File(o.counter);
    Under_Way.stage = Stage::between;
    Note(Interval(Under_Way));
  }
  return close(Under_Way.notes_fd) == 0 ? 0 : Exit_No_Notes;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  // A test killed outright must not leave takers behind on a disk it no longer serves.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return Exit_Not_Started;  // its starter ended already
  std::vector<pid_t> children;
  for (int i = 0; i < o.processes; ++i) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return Exit_Not_Started;
    }
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      std::fflush(stdout);
      std::exit(Run_Process(o, i));
    }
    children.push_back(pid);
  }
  for (size_t i = 0; i < children.size(); ++i) {
    int status = 0;
    while (waitpid(children[i], &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::printf("process %zu ended %d\n", i, code);
  }
  return 0;
}
