// DOS-style names on a case-sensitive disk: "\" counts as a separator like "/", a drive
// letter stands for its directory (drive_table), a name that does not exist as given is
// matched ignoring letter case, and "*" and "?" match as DOS wildcards do. Also the running
// program's own path, and the run's look at a directory that the lock names and the sweeps
// share.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A directory's entries as the run saw them once (native directory, with its separator).
struct Directory_Listing {
  std::vector<std::string> names;  // sorted
  uint64_t taken_ms = 0;           // Monotonic_Ms when it was taken
};
struct Dos_Names_State {
  std::map<std::string, Directory_Listing> Listings;  // by native directory
};
extern Dos_Names_State Dos_Names;

// The native path for a DOS-style name: a component that does not exist as given is matched
// ignoring letter case. A name that matches nothing keeps its last component as given (so a
// new file gets that name).
std::string Native_Path(const std::string& name);
// Native_Path for a lock file: another letter case of it is looked for in the run's listing
// of its directory, taken once for the run. All nodes name a lock the same way unless
// another case of it lay there first, and a file another node makes meanwhile gets the name
// as given, which is the one taken when the listing holds no other case.
std::string Native_Lock_Path(const std::string& lock);
// Native_Path of each name in one directory (DOS style, ending in its separator), from one
// look at the directory's entries: the run's listing when it is younger than max_age_ms,
// else a new one (which becomes the run's); present, when given, tells for each name
// whether that look found it (an unreadable directory counts every name as present).
std::vector<std::string> Native_Paths_In(const std::string& directory, std::span<const char* const> names,
                                         std::vector<bool>* present = nullptr, uint64_t max_age_ms = 0);
// Native_Path made absolute (from the current directory): the file a name stands for, as a
// message names it.
std::string Full_Native_Path(const std::string& name);

// True when both names stand for one entry that exists (a file or a directory, links
// followed), however each is written: "C:\BBS\IGM\" and the directory its drive maps it to
// are one. A name whose drive cannot be mapped stands for none (nothing ends here).
bool Same_Entry(const std::string& a, const std::string& b);

// True when a directory entry of any kind matches; "*" and "?" in the last component
// match like DOS wildcards (letter case ignored).
bool Entry_Exists(const std::string& name);
// True when the file can be opened for reading (it is closed again at once).
bool Can_Read(const std::string& name);
bool Is_Directory(const std::string& name);

// The full path of the running executable.
std::string Program_Path();
// The directory that holds it, with its separator (empty when the path is unknown).
std::string Program_Directory();

}  // namespace platform
