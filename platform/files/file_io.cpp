// Every call on a descriptor is tried again when a signal interrupts it, and a disk that
// takes no more bytes counts as a full one (ENOSPC), so that callers see one error for it;
// a failure becomes a DOS code through Dos_Error alone.
#include "platform/files/file_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/fault_injection.h"

namespace platform {

int Open_Fd(const std::string& native, int flags, mode_t mode) {
  int fd;
  // Each retry passes through Sys_Open again, so an interrupted open that may create or write is
  // counted once per try.
  do fd = Sys_Open(native.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int Open_Native(const std::string& native, int flags, int& fd, Direction direction) {
  fd = Open_Fd(native, flags, 0666);
  return fd < 0 ? Dos_Error(errno, native, direction) : Dos_Ok;
}

void Close_Fd(int fd) {
  if (fd >= 0) close(fd);
}

int Close_Written(int fd, const std::string& native) {
  // Not retried on EINTR: Linux has already released the descriptor by then, and a second close
  // could hit another file given the same number.
  return close(fd) == 0 ? Dos_Ok : Dos_Error(errno, native, Direction::writing);
}

bool Write_All(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = Sys_Write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Without this exit a write that takes nothing would loop forever, since size would never
    // shrink.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int Read_On(int fd, const std::string& native, std::string& bytes, size_t expected, bool from_start) {
  bytes.clear();
  // One byte more than expected, so a short read can prove the end: with 10000 expected, 10001 are
  // asked for, 10000 arrive, and no second read is needed.
  size_t ask = std::max<size_t>(expected + 1, 4096);
  for (;;) {
    const size_t done = bytes.size();
    bytes.resize(done + ask);
    ssize_t n = from_start ? pread(fd, bytes.data() + done, ask, static_cast<off_t>(done))
                           : read(fd, bytes.data() + done, ask);
    if (n < 0) {
      const int error = errno;
      // Drops the zero bytes resize added, or the retry would count them as data already read.
      bytes.resize(done);
      if (error == EINTR) continue;
      return Dos_Error(error, native, Direction::reading);
    }
    bytes.resize(done + static_cast<size_t>(n));
    if (n == 0 || (static_cast<size_t>(n) < ask && bytes.size() == expected)) return Dos_Ok;
    ask = std::max<size_t>(ask, 65536);
  }
}

int Read_All(int fd, const std::string& native, std::string& bytes) {
  struct stat st {};
  // Zero stands for an unknown size; Read_On then goes on until a read returns nothing.
  const size_t expected = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  return Read_On(fd, native, bytes, expected, false);
}

bool Pwrite_All(int fd, const uint8_t* data, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = Sys_Pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void Cut_Back(int fd, off_t length) {
  struct stat st {};
  // Only ever shortens, as ftruncate would pad a shorter file with zeros. It may change errno, so
  // save the write's error first.
  if (fstat(fd, &st) == 0 && st.st_size > length) Sys_Ftruncate(fd, length);
}

bool Entry_There(const std::string& native) {
  struct stat st {};
  // Any lstat failure, such as a directory that may not be searched, also reads as no entry.
  return lstat(native.c_str(), &st) == 0;
}

bool Directory_There(const std::string& native) {
  struct stat st {};
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
