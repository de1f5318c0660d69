// Every call counts itself first; only then does the switch decide. The log is written with
// plain system calls of its own, so it is never one of the calls it counts, and each line
// goes out before the call it names, so that the line of a fatal call is there after a kill.
#include "platform/fault_injection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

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

uint64_t Monotonic_Now_Ms() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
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

// Counts the call; gives 0 to make it or the errno it fails with. A kill ends the process here.
int Before_Call(Change change, const char* path, int fd) {
  if (Faults.Mode == Fault_Mode::Off && Faults.Log_Fd < 0) return 0;
  const long call = ++Faults.Calls;
  if (Faults.Log_Fd >= 0) {
    Log_Text(std::to_string(call) + " " + std::to_string(Monotonic_Now_Ms()) + " " + Name_Of(change) +
             " " + (path != nullptr ? std::string(path) : Path_Of_Fd(fd)) + "\n");
  }
  if (call != Faults.At) return 0;
  if (Faults.Mode == Fault_Mode::Kill) {
    kill(getpid(), SIGKILL);
    for (;;) pause();
  }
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

// Counts a write of size bytes at offset (or where offset_of puts it); on a full disk cuts
// size to what fits. Gives 0 to make the write or the errno it fails with.
int Before_Write(int fd, off_t (*offset_of)(int), off_t offset, size_t& size) {
  if (int error = Before_Call(Change::Write, nullptr, fd)) return error;
  if (!Disk_Full()) return 0;
  size_t room = Room_For(fd, offset_of != nullptr ? offset_of(fd) : offset, size);
  if (room == 0 && size > 0) return ENOSPC;
  size = room;
  return 0;
}

bool Parse_Call_Number(std::string_view text, long& at) {
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return false;
  at = value;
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
  const size_t at = text.find('@');
  if (at == std::string_view::npos || !Parse_Call_Number(text.substr(at + 1), Faults.At)) return;
  const std::string_view kind = text.substr(0, at);
  if (kind == "kill") Faults.Mode = Fault_Mode::Kill;
  else if (kind == "enospc") Faults.Mode = Fault_Mode::No_Space;
  else if (kind == "eio") Faults.Mode = Fault_Mode::Io_Error;
  else Faults.At = 0;  // an unknown kind leaves the switch off
}

int Sys_Open(const char* path, int flags, mode_t mode) {
  if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0) {
    int error = Before_Call((flags & O_CREAT) != 0 ? Change::Create : Change::Open_Write, path, -1);
    struct stat st {};
    if (error == 0 && Disk_Full() && (flags & O_CREAT) != 0 && stat(path, &st) != 0) error = ENOSPC;
    if (error != 0) {
      errno = error;
      return -1;
    }
  }
  return open(path, flags, mode);
}

ssize_t Sys_Write(int fd, const void* data, size_t size) {
  if (int error = Before_Write(fd, Write_Offset, 0, size)) {
    errno = error;
    return -1;
  }
  return write(fd, data, size);
}

ssize_t Sys_Pwrite(int fd, const void* data, size_t size, off_t offset) {
  if (int error = Before_Write(fd, nullptr, offset, size)) {
    errno = error;
    return -1;
  }
  return pwrite(fd, data, size, offset);
}

int Sys_Unlink(const char* path) {
  if (int error = Before_Call(Change::Unlink, path, -1)) {
    errno = error;
    return -1;
  }
  return unlink(path);
}

int Sys_Rename(const char* from, const char* to) {
  if (int error = Before_Call(Change::Rename, to, -1)) {
    errno = error;
    return -1;
  }
  return rename(from, to);
}

int Sys_Link(const char* from, const char* to) {
  int error = Before_Call(Change::Link, to, -1);
  if (error == 0 && Disk_Full()) error = ENOSPC;
  if (error != 0) {
    errno = error;
    return -1;
  }
  return link(from, to);
}

int Sys_Ftruncate(int fd, off_t length) {
  if (int error = Before_Call(Change::Truncate, nullptr, fd)) {
    errno = error;
    return -1;
  }
  return ftruncate(fd, length);
}

}  // namespace platform
