// Who this process is, in words another process can check: the machine (host name and the
// kernel's boot id), the process id and the moment the process started, and the program file
// it runs; and whether a process named that way on this machine is still running.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

struct Process_Identity {
  std::string host;  // host name, blanks and control characters replaced by '?'
  std::string boot;  // the kernel's boot id: another boot is another machine
  int64_t pid = 0;
  uint64_t start = 0;  // start time in clock ticks since boot; 0 when unknown
  bool operator==(const Process_Identity&) const = default;
};

// This process, worked out once (and again in a forked child, which is another process).
const Process_Identity& This_Process();
// Its process id: temporary file names, run log lines and the lock files' notes carry it.
pid_t Process_Id();

// True when the identity names this machine as it runs now (same host name, same boot).
bool On_This_Machine(const Process_Identity& who);

enum class Process_State {
  running,  // a process with that id and start time runs (or cannot be told apart from one)
  gone,     // no such process: ended, ending, a zombie, or the id now belongs to another
};
// For an identity on this machine.
Process_State State_Of(const Process_Identity& who);

// The full path of the running executable (empty when the system does not tell).
std::string Program_Path();
// The directory that holds it, with its separator (empty when the path is unknown).
std::string Program_Directory();

}  // namespace platform
