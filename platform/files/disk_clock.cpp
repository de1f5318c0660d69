// The disk's time is read from a file made for the purpose: an unnamed one where the disk
// has them, which nothing can leave behind, else a named temporary removed at once.
#include "platform/files/disk_clock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_internal.h"

namespace platform {

namespace {

int64_t Ns_Of(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// From then to now, in milliseconds: a clock set back must not make a file look younger than new.
int64_t Ms_Since(int64_t then_ns, int64_t now_ns) { return std::max<int64_t>(0, (now_ns - then_ns) / 1000000); }

}  // namespace

std::optional<Entry_Identity> Identity_Of(const std::string& name) {
  struct stat st {};
  if (lstat(Native_Path(name).c_str(), &st) != 0) return std::nullopt;
  Entry_Identity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.modified_ns = Modified_Ns(st);
  return id;
}

int64_t Modified_Ns(const struct stat& st) { return Ns_Of(st.st_mtim); }

bool Names_File(const std::string& native, uint64_t device, uint64_t inode) {
  struct stat st {};
  return lstat(native.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == device &&
         static_cast<uint64_t>(st.st_ino) == inode;
}

bool Still_Linked(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && st.st_nlink > 0;
}

namespace {

// The disk's own clock: the modification time (nanoseconds since 1970) that a file made in
// the native directory gets now.
std::optional<int64_t> Disk_Time_Ns(const std::string& native_directory) {
  const std::string directory = native_directory.empty() ? "." : native_directory;
  // An unnamed file first: nothing is left behind, whatever happens to this process.
  int fd = Open_Fd(directory, O_TMPFILE | O_RDWR, 0600);
  std::string temporary;
  if (fd < 0) {
    // A disk without unnamed files: a named temporary file, gone again at once.
    temporary = Temporary_Beside(directory.back() == '/' ? directory + "DISKTIME" : directory + "/DISKTIME");
    if (Open_Native(temporary, O_WRONLY | O_CREAT | O_EXCL, fd, Direction::writing) != Dos_Ok)
      return std::nullopt;
  }
  struct stat st {};
  const bool ok = fstat(fd, &st) == 0;
  Close_Fd(fd);
  if (!temporary.empty()) Sys_Unlink(temporary.c_str());
  if (!ok) return std::nullopt;
  return Modified_Ns(st);
}

}  // namespace

// Against the disk's clock, which stamped the file: a node whose own clock runs ahead must
// not take a file another node has just made for an old one.
std::optional<int64_t> Disk_Age_Ms(const std::string& native_directory, int64_t modified_ns) {
  const auto now_ns = Disk_Time_Ns(native_directory);
  if (!now_ns) return std::nullopt;
  return Ms_Since(modified_ns, *now_ns);
}

}  // namespace platform
