// A directory entry's identity (to tell one lock file from a later one of the same name) and
// its age by the disk's own clock, which every machine sharing the disk reads alike.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct Entry_Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified_ns = 0;
  bool operator==(const Entry_Identity&) const = default;
};
std::optional<Entry_Identity> Identity_Of(const std::string& name);
// How long before now on the disk's own clock the time modified_ns (nanoseconds since 1970)
// was, in milliseconds and never below 0; nothing when that clock cannot be read. The disk's
// clock is the modification time that a file made in the native directory gets now: machines
// sharing one disk may each keep another time, the times of the disk's files all come from
// this one.
std::optional<int64_t> Disk_Age_Ms(const std::string& native_directory, int64_t modified_ns);

}  // namespace platform
