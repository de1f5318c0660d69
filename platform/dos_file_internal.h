// What the lock files share with the file layer beneath them: a file's modification time, its
// age on the disk's own clock, and whether a name still stands for a file. Nothing outside
// platform/ includes this.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The modification time, in nanoseconds since 1970.
int64_t Modified_Ns(const struct stat& st);
// How long before now on the disk's own clock (Disk_Time_Ns of the native directory) the
// time modified_ns was, in milliseconds and never below 0; nothing when that clock cannot be
// read.
std::optional<int64_t> Disk_Age_Ms(const std::string& native_directory, int64_t modified_ns);
// True while the native name (not followed if it is a link) stands for the file of that
// device and inode.
bool Names_File(const std::string& native, uint64_t device, uint64_t inode);

}  // namespace platform
