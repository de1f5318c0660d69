// The file layer's test switch: every file-changing system call (create, open for writing,
// write, rename, link, unlink, truncate) goes through the calls below, so that the k-th of them
// can end the process, fail with a chosen error, or be counted and logged. Off unless
// DREV_FAULT or DREV_FAULT_LOG is set; tests may also set Faults directly. Tests can also make
// every take of a holder lock fail.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace platform {

enum class Fault_Mode {
  Off,
  Count,     // "count": the calls are counted, and their number reported at the end
  Kill,      // "kill@K": the process ends by SIGKILL at call K, before making it
  No_Space,  // "enospc@K": the disk is full from call K on
  Io_Error,  // "eio@K": call K fails with EIO; the calls after it work again
  // "kill-before-rename:NAME": SIGKILL when a flushed temporary is about to be renamed onto a
  // file named NAME (letter case ignored), between a whole-file write and its end
  Kill_Before_Rename,
};

struct Fault_State {
  Fault_Mode Mode = Fault_Mode::Off;
  long At = 0;     // the call, counted from 1, at which the fault strikes
  std::string Name;  // Kill_Before_Rename: the file's name
  long Calls = 0;  // file-changing calls made so far in this run
  // DREV_FAULT_LOG: one line a call, "<call> <monotonic ms at its start> <kind> <path> <outcome>",
  // the outcome 0, the errno it failed with, or "killed".
  int Log_Fd = -1;
  bool Half_Put = false;  // the full disk has let its one write put half its bytes down
  // Tests only: every flock fails with this errno (0: none). A lock changes no file: it is
  // never counted.
  int Flock_Error = 0;
};
extern Fault_State Faults;

// Reads DREV_FAULT ("count", "kill@K", "enospc@K", "eio@K", "kill-before-rename:NAME") and
// DREV_FAULT_LOG (a file the calls are logged to; in count mode their number is written there
// at the end too).
void Load_Fault_Settings();

// Each behaves as the system call of its name, errno included, unless the switch makes it
// fail. On a full disk a new file or name cannot be made and a write keeps within the
// file's present length (the first write to go past it puts half of the rest down);
// deleting, renaming, truncating and rewriting bytes already there still work.
// An open counts only when it may create or write.
int Sys_Open(const char* path, int flags, mode_t mode);
ssize_t Sys_Write(int fd, const void* data, size_t size);
ssize_t Sys_Pwrite(int fd, const void* data, size_t size, off_t offset);
int Sys_Unlink(const char* path);
int Sys_Rename(const char* from, const char* to);
int Sys_Link(const char* from, const char* to);
int Sys_Linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int Sys_Ftruncate(int fd, off_t length);
int Sys_Flock(int fd, int operation);

}  // namespace platform
