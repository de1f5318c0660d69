// Every call counts itself first; only then does the switch decide. The log is written with
// plain system calls of its own, so it is never one of the calls it counts; each line goes out
// after its call with the outcome (0, the errno, or "killed" just before a kill).
#include "platform/files/fault_injection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process/clock.h"
#include "platform/process/dos_text.h"

namespace platform {

Fault_State Faults;

namespace {

enum class Change { Create, Open_Write, Write, Rename, Link, Unlink, Truncate };

const char* Name_Of(Change change) {
  switch (change) {
    case Change::Create: return "create";
    case Change::Open_Write: return "open-write";
    case Change::Write: return "write";
    case Change::Rename: return "rename";
    case Change::Link: return "link";
    case Change::Unlink: return "unlink";
    case Change::Truncate: return "truncate";
  }
  return "call";
}

std::string Path_Of_Fd(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX + 1];
  ssize_t n = readlink(link, target, PATH_MAX);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("fd ") + std::to_string(fd);
}

void Log_Text(const std::string& text) {
  if (Faults.Log_Fd < 0) return;
  (void)!write(Faults.Log_Fd, text.data(), text.size());
}

// One file-changing call on its way through the switch.
struct Call_Record {
  long call = 0;  // 0: the switch is off and nothing is counted
  uint64_t began_ms = 0;
  Change change = Change::Write;
  std::string path;
};

// Logs the call with its outcome (0 or the errno it failed with), errno kept.
void Log_Call(const Call_Record& record, const char* outcome) {
  if (record.call == 0 || Faults.Log_Fd < 0) return;
  const int saved = errno;
  Log_Text(std::to_string(record.call) + " " + std::to_string(record.began_ms) + " " + Name_Of(record.change) +
           " " + record.path + " " + outcome + "\n");
  errno = saved;
}

void Log_Call(const Call_Record& record, int error) { Log_Call(record, std::to_string(error).c_str()); }

[[noreturn]] void Kill_Here(const Call_Record& record) {
  Log_Call(record, "killed");
  kill(getpid(), SIGKILL);
  for (;;) pause();
}

// Counts the call; gives 0 to make it or the errno it fails with. A kill ends the process here.
int Before_Call(Change change, const char* path, int fd, Call_Record& record) {
  if (Faults.Mode == Fault_Mode::Off && Faults.Log_Fd < 0) return 0;
  record.call = ++Faults.Calls;
  record.change = change;
  if (Faults.Log_Fd >= 0) {
    record.began_ms = System_Monotonic_Ms();
    record.path = path != nullptr ? std::string(path) : Path_Of_Fd(fd);
  }
  if (record.call != Faults.At) return 0;
  if (Faults.Mode == Fault_Mode::Kill) Kill_Here(record);
  if (Faults.Mode == Fault_Mode::Io_Error) return EIO;
  return 0;
}

bool Disk_Full() { return Faults.Mode == Fault_Mode::No_Space && Faults.Calls >= Faults.At; }

// How many of size bytes written at offset fit on the full disk.
size_t Room_For(int fd, off_t offset, size_t size) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return size;
  size_t within = offset < st.st_size ? std::min(size, static_cast<size_t>(st.st_size - offset)) : 0;
  size_t beyond = size - within;
  if (beyond > 0 && !Faults.Half_Put) {
    Faults.Half_Put = true;  // the first write past a file's end on the full disk
    within += beyond / 2;
  }
  return within;
}

off_t Write_Offset(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_APPEND) != 0) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_size : 0;
  }
  off_t at = lseek(fd, 0, SEEK_CUR);
  return at < 0 ? 0 : at;
}

// Ends a call through the switch: a forced error is set in errno, and the outcome is logged.
template <typename Result>
Result Finish(const Call_Record& record, int forced, Result result) {
  if (forced != 0) errno = forced;
  Log_Call(record, forced != 0 ? forced : result < 0 ? errno : 0);
  return result;
}

// A write of size bytes at offset (or where offset_of puts it) through the switch; on a full
// disk size is cut to what fits.
ssize_t Switched_Write(int fd, const void* data, size_t size, off_t (*offset_of)(int), off_t offset) {
  Call_Record record;
  int error = Before_Call(Change::Write, nullptr, fd, record);
  if (error == 0 && Disk_Full()) {
    size_t room = Room_For(fd, offset_of != nullptr ? offset_of(fd) : offset, size);
    if (room == 0 && size > 0) error = ENOSPC;
    size = room;
  }
  if (error != 0) return Finish<ssize_t>(record, error, -1);
  return Finish(record, 0, offset_of != nullptr ? write(fd, data, size) : pwrite(fd, data, size, offset));
}

bool Parse_Call_Number(std::string_view text, long& at) {
  const std::optional<uint64_t> value = Decimal_Value(text, 9);
  if (!value || *value < 1) return false;
  at = static_cast<long>(*value);
  return true;
}

void Report_Count() {
  if (Faults.Mode != Fault_Mode::Count) return;
  std::string line = std::to_string(Faults.Calls) + " file-changing calls\n";
  if (Faults.Log_Fd >= 0) Log_Text(line);
  else (void)!write(2, line.data(), line.size());
}

}  // namespace

void Load_Fault_Settings() {
  // Read again later in the same run (the door kit reads the settings once more), the switch
  // keeps its count and its log, so that call K is the same call whenever it is read.
  static std::string log_path;
  const char* log = std::getenv("DREV_FAULT_LOG");
  const std::string wanted = log != nullptr ? log : "";
  if (wanted != log_path || (Faults.Log_Fd < 0 && !wanted.empty())) {
    if (Faults.Log_Fd >= 0) close(Faults.Log_Fd);
    Faults.Log_Fd = wanted.empty() ? -1 : open(wanted.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    log_path = wanted;
  }
  Faults.Mode = Fault_Mode::Off;
  Faults.At = 0;
  Faults.Name.clear();
  Faults.Half_Put = false;

  const char* setting = std::getenv("DREV_FAULT");
  if (setting == nullptr) return;
  std::string_view text = setting;
  if (text == "count") {
    Faults.Mode = Fault_Mode::Count;
    static bool registered = false;
    if (!registered) std::atexit(Report_Count);
    registered = true;
    return;
  }
  constexpr std::string_view before_rename = "kill-before-rename:";
  if (text.starts_with(before_rename) && text.size() > before_rename.size()) {
    Faults.Mode = Fault_Mode::Kill_Before_Rename;
    Faults.Name = std::string(text.substr(before_rename.size()));
    return;
  }
  const size_t at = text.find('@');
  if (at == std::string_view::npos || !Parse_Call_Number(text.substr(at + 1), Faults.At)) return;
  const std::string_view kind = text.substr(0, at);
  if (kind == "kill") Faults.Mode = Fault_Mode::Kill;
  else if (kind == "enospc") Faults.Mode = Fault_Mode::No_Space;
  else if (kind == "eio") Faults.Mode = Fault_Mode::Io_Error;
  else Faults.At = 0;  // an unknown kind leaves the switch off
}

int Sys_Open(const char* path, int flags, mode_t mode) {
  if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) == 0) return open(path, flags, mode);
  Call_Record record;
  int error = Before_Call((flags & O_CREAT) != 0 ? Change::Create : Change::Open_Write, path, -1, record);
  struct stat st {};
  if (error == 0 && Disk_Full() && (flags & O_CREAT) != 0 && stat(path, &st) != 0) error = ENOSPC;
  if (error != 0) return Finish(record, error, -1);
  return Finish(record, 0, open(path, flags, mode));
}

ssize_t Sys_Write(int fd, const void* data, size_t size) { return Switched_Write(fd, data, size, Write_Offset, 0); }

ssize_t Sys_Pwrite(int fd, const void* data, size_t size, off_t offset) {
  return Switched_Write(fd, data, size, nullptr, offset);
}

int Sys_Unlink(const char* path) {
  Call_Record record;
  if (int error = Before_Call(Change::Unlink, path, -1, record)) return Finish(record, error, -1);
  return Finish(record, 0, unlink(path));
}

int Sys_Rename(const char* from, const char* to) {
  Call_Record record;
  if (int error = Before_Call(Change::Rename, to, -1, record)) return Finish(record, error, -1);
  if (Faults.Mode == Fault_Mode::Kill_Before_Rename) {
    const std::string_view target = to;
    const size_t slash = target.find_last_of('/');
    if (Same_Ignoring_Case(slash == std::string_view::npos ? target : target.substr(slash + 1), Faults.Name))
      Kill_Here(record);
  }
  return Finish(record, 0, rename(from, to));
}

int Sys_Link(const char* from, const char* to) { return Sys_Linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }

int Sys_Linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  Call_Record record;
  int error = Before_Call(Change::Link, to, -1, record);
  if (error == 0 && Disk_Full()) error = ENOSPC;
  if (error != 0) return Finish(record, error, -1);
  return Finish(record, 0, linkat(from_dir, from, to_dir, to, flags));
}

int Sys_Ftruncate(int fd, off_t length) {
  Call_Record record;
  if (int error = Before_Call(Change::Truncate, nullptr, fd, record)) return Finish(record, error, -1);
  return Finish(record, 0, ftruncate(fd, length));
}

int Sys_Flock(int fd, int operation) {
  if (Faults.Flock_Error == 0) return flock(fd, operation);
  errno = Faults.Flock_Error;
  return -1;
}

}  // namespace platform
