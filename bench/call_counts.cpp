// The file-system calls are counted by wrapping their symbols at link time
// (-Wl,--wrap=NAME): each __wrap_NAME counts and hands on to the real call. Directory
// reads are counted by their opendir: readdir is served from a buffer.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cstdarg>
#include <cstring>

#include "bench/bench_support.h"

namespace {

// Only ever grows. A measurement copies it before and after and subtracts the copies.
bench::Call_Counts counts;

// The descriptors open on the player database, whose reads and writes are counted apart
// from those of the lock files, the backup and the rest.
constexpr int Tracked_Descriptors = 4096;
// One mark per descriptor number, set at open and cleared at close. Calls on numbers from 4096 up
// still enter the general counts, but not the database ones.
std::bitset<Tracked_Descriptors> on_database;

// Compares the last path component exactly, or the whole path when it has no slash. A lock file
// such as DREVPLAY.DAX in the same directory does not match.
bool Names_Database(const char* path) {
  const char* name = std::strrchr(path, '/');
  return std::strcmp(name ? name + 1 : path, "DREVPLAY.DAT") == 0;
}

void Count_Read(int fd) {
  ++counts.reads;
  ++counts.total;
  // The range is tested first because the bitset's operator[] does not check its index. A call on
  // descriptor -1 still counts as a read.
  if (fd >= 0 && fd < Tracked_Descriptors && on_database[static_cast<size_t>(fd)]) ++counts.database_reads;
}

// Counts calls whatever their size, and before the outcome is known, so a failed or partial write
// counts as one too.
void Count_Write(int fd) {
  ++counts.writes;
  ++counts.total;
  if (fd >= 0 && fd < Tracked_Descriptors && on_database[static_cast<size_t>(fd)]) ++counts.database_writes;
}

}  // namespace

extern "C" {

// With --wrap the linker resolves each __real_ name to the original function. The names must stay
// unmangled to match, hence the extern "C" block.
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
ssize_t __real_read(int fd, void* buffer, size_t size);
ssize_t __real_pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t __real_write(int fd, const void* buffer, size_t size);
ssize_t __real_pwrite(int fd, const void* buffer, size_t size, off_t offset);
int __real_stat(const char* path, struct stat* st);
int __real_lstat(const char* path, struct stat* st);
int __real_fstat(int fd, struct stat* st);
DIR* __real_opendir(const char* path);
int __real_unlink(const char* path);
int __real_rename(const char* from, const char* to);
int __real_link(const char* from, const char* to);
int __real_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int __real_fcntl(int fd, int command, ...);
int __real_fsync(int fd);

int __wrap_open(const char* path, int flags, ...) {
  // Counting comes before the real call, so failed opens are included.
  ++counts.opens;
  ++counts.total;
  // A plain open such as one with O_RDONLY may come without a third argument, so none is fetched
  // for it and the mode stays 0, which the real call ignores.
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const int fd = __real_open(path, flags, mode);
  // Writes false as well as true, so a mark left on a reused number is corrected. The mark follows
  // the name used at open: a file written under another name and then renamed to DREVPLAY.DAT adds
  // no database writes.
  if (fd >= 0 && fd < Tracked_Descriptors) on_database[static_cast<size_t>(fd)] = Names_Database(path);
  return fd;
}
int __wrap_close(int fd) {
  ++counts.closes;
  ++counts.total;
  // Cleared before the real close, because the system may hand the number out again as soon as it
  // is closed; clearing later could wipe the mark of a new open.
  if (fd >= 0 && fd < Tracked_Descriptors) on_database[static_cast<size_t>(fd)] = false;
  return __real_close(fd);
}
ssize_t __wrap_read(int fd, void* buffer, size_t size) {
  Count_Read(fd);
  return __real_read(fd, buffer, size);
}
ssize_t __wrap_pread(int fd, void* buffer, size_t size, off_t offset) {
  Count_Read(fd);
  return __real_pread(fd, buffer, size, offset);
}
ssize_t __wrap_write(int fd, const void* buffer, size_t size) {
  Count_Write(fd);
  return __real_write(fd, buffer, size);
}
ssize_t __wrap_pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  Count_Write(fd);
  return __real_pwrite(fd, buffer, size, offset);
}
int __wrap_stat(const char* path, struct stat* st) {
  ++counts.stats;
  ++counts.total;
  return __real_stat(path, st);
}
int __wrap_lstat(const char* path, struct stat* st) {
  ++counts.stats;
  ++counts.total;
  return __real_lstat(path, st);
}
int __wrap_fstat(int fd, struct stat* st) {
  ++counts.stats;
  ++counts.total;
  return __real_fstat(fd, st);
}
// Has no counter of its own and shows only in the total, as do the calls that follow. The total
// can therefore exceed the sum of the named counters.
DIR* __wrap_opendir(const char* path) {
  ++counts.total;
  return __real_opendir(path);
}
int __wrap_unlink(const char* path) {
  ++counts.total;
  return __real_unlink(path);
}
int __wrap_rename(const char* from, const char* to) {
  ++counts.total;
  return __real_rename(from, to);
}
int __wrap_link(const char* from, const char* to) {
  ++counts.total;
  return __real_link(from, to);
}
int __wrap_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  ++counts.total;
  return __real_linkat(from_dir, from, to_dir, to, flags);
}
// Every command the program uses passes an int or a pointer, both carried as a long.
int __wrap_fcntl(int fd, int command, ...) {
  ++counts.total;
  va_list args;
  va_start(args, command);
  long argument = va_arg(args, long);
  va_end(args);
  return __real_fcntl(fd, command, argument);
}
int __wrap_fsync(int fd) {
  ++counts.total;
  return __real_fsync(fd);
}

}  // extern "C"

namespace bench {

// Returns a copy, so a snapshot stays fixed while counting goes on.
Call_Counts Calls_So_Far() { return counts; }

Call_Counts operator-(const Call_Counts& after, const Call_Counts& before) {
  // The values are matched by position, so their order must follow the fields of Call_Counts; a
  // new field has to be added here and in the sum below. The counters are unsigned, so the later
  // snapshot must come first.
  return {after.opens - before.opens, after.closes - before.closes, after.reads - before.reads,
          after.writes - before.writes, after.stats - before.stats, after.total - before.total,
          after.database_reads - before.database_reads, after.database_writes - before.database_writes};
}

// Adds up the separate stretches of a run, which lets the header's measurement leave out the calls
// its floor makes in between.
Call_Counts& operator+=(Call_Counts& sum, const Call_Counts& more) {
  sum.opens += more.opens;
  sum.closes += more.closes;
  sum.reads += more.reads;
  sum.writes += more.writes;
  sum.stats += more.stats;
  sum.total += more.total;
  sum.database_reads += more.database_reads;
  sum.database_writes += more.database_writes;
  return sum;
}

}  // namespace bench
