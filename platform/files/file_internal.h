// What the units of the files room share among themselves: the calls on descriptors and on
// native paths, the parts of a native path, the run's looks at directories and wildcards,
// the open of a DOS-style name, a file's times, and the name of a temporary file. Nothing
// outside platform/files/ includes this.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/dos_errors.h"

namespace platform {

// file_io.cpp: each call tried again after a signal.
// The descriptor, or -1 with errno set; a signal does not end the try.
int Open_Fd(const std::string& native, int flags, mode_t mode);
int Open_Native(const std::string& native, int flags, int& fd, Direction direction);
void Close_Fd(int fd);
// Closes a descriptor written to; a failed close is the write's error (a DOS code).
int Close_Written(int fd, const std::string& native);
// Writes everything; false on a failure or when the disk takes no more bytes (errno ENOSPC).
bool Write_All(int fd, const char* data, size_t size);
// Writes all the bytes at offset; false on a failure or when the disk takes no more.
bool Pwrite_All(int fd, const uint8_t* data, size_t size, off_t offset);
// After a write that failed part-way, the file goes back to the length it had before, so
// that no reader ever finds half a record or half an entry at its end.
void Cut_Back(int fd, off_t length);
// Reads the file open as native to its end, from its start (from_start) or from where fd
// stands. With the size of a regular file known (expected), one read takes all of it; a file
// that grows meanwhile or a short read is read on.
int Read_On(int fd, const std::string& native, std::string& bytes, size_t expected, bool from_start);
int Read_All(int fd, const std::string& native, std::string& bytes);
// An entry of any kind at the native path (a link is not followed).
bool Entry_There(const std::string& native);
// A directory at the native path (links followed).
bool Directory_There(const std::string& native);

// dos_names.cpp
struct Split_Name {
  std::string directory;  // native, with its trailing "/" (empty: current directory)
  std::string last;       // the last component as given
};
// The name as a native path is resolved from: its drive letter on the drive's directory
// (drive_table), each "\" made a "/". A name whose drive cannot be mapped ends the program
// here (Fail_Drive), so that it is never looked up as a directory named "C:".
std::string Given_Form(const std::string& name);
// The parent directory of a native path and the last component.
Split_Name Split_Native(const std::string& native);
// The run's listing of the native directory (Dos_Names): the names of its entries, sorted,
// without "." and "..", taken anew when there is none or it is max_age_ms old or older (0:
// always); nothing when the directory cannot be read.
const std::vector<std::string>* Listing_Of(const std::string& native_directory, uint64_t max_age_ms);
// Drops the run's listing of the directory (renamed or made again since).
void Forget_Listing(const std::string& native_directory);
// A sweep of left-over files takes the run's listing while it is younger than this: what
// it misses was made since by nodes alive then; the lock files among them a take meets and
// judges itself, and a file nobody can judge has not stood for the stale time yet.
constexpr uint64_t Sweep_Listing_Age_Ms = 3000;
// DOS wildcard match ignoring case: "*" any run, "?" one character; "NAME.*" also matches
// "NAME" without an extension, as DOS searches do.
bool Wild_Match(std::string_view pattern, std::string_view name);
// Opens an existing file by its DOS-style name: the name as given first, which is the one
// call an existing file costs; only a name that is not there is matched ignoring case.
// native gets the path tried.
int Open_Name(const std::string& name, int flags, int& fd, std::string& native, Direction direction);

// disk_clock.cpp
// The modification time, in nanoseconds since 1970.
int64_t Modified_Ns(const struct stat& st);
// True while the native name (not followed if it is a link) stands for the file of that
// device and inode.
bool Names_File(const std::string& native, uint64_t device, uint64_t inode);
// True while the open file still has a name. For a file that nobody but its maker renames
// or links (a lock file, a temporary), the name it was made under is that name; once it is
// deleted, another file may have that name, but this one has none.
bool Still_Linked(int fd);

// whole_files.cpp: a name beside the target that no other process or call uses at the same
// time: "." + the target's name + "." + process id + "." + a count + ".tmp".
std::string Temporary_Beside(const std::string& native);

}  // namespace platform
