// DOS-style names on a case-sensitive disk: "\" counts as a separator like "/", a drive
// letter stands for its directory (drive_table), and a name that does not exist as given is
// matched ignoring letter case. What the run has learnt of the disk for that is kept here:
// the native form of each directory, and its looks at directories.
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
  // The native form of every absolute directory resolved in this run, by its name as given
  // (components joined by "/", with the trailing "/"). Directories stay where they are while
  // the nodes run, so each is resolved once; a file's existence is never kept, because
  // another node may create or delete it at any moment. A remembered directory that has
  // gone shows when a name in it is looked up, and is resolved again then.
  std::map<std::string, std::string> Directories;
  std::map<std::string, Directory_Listing> Listings;  // the run's looks, by native directory
};
extern Dos_Names_State Dos_Names;

// How the last component of a name is found.
enum class Last_Part {
  looked_up,  // as given when it is there, else another letter case of it in its directory
  as_given,   // as given, not looked at: the name an open tries first
};
// The native path for a DOS-style name: a directory that does not exist as given is matched
// ignoring letter case, and so is the last component as last says. A name that matches
// nothing keeps its last component as given (so a new file gets that name).
std::string Native_Path(const std::string& name, Last_Part last = Last_Part::looked_up);
// Native_Path of each name in one directory (DOS style, ending in its separator), from one
// look at the directory's entries: the run's listing when it is younger than max_age_ms,
// else a new one (which becomes the run's); present, when given, tells for each name
// whether that look found it (an unreadable directory counts every name as present). All
// nodes name a lock file the same way through this unless another case of it lay there
// first, and a file another node makes meanwhile gets the name as given, which is the one
// taken when the listing holds no other case.
std::vector<std::string> Native_Paths_In(const std::string& directory, std::span<const char* const> names,
                                         std::vector<bool>* present = nullptr, uint64_t max_age_ms = 0);

// What a name given to Full_Native_Path is.
enum class Name_Form {
  dos,     // a name as the program knows it: resolved first (Native_Path)
  native,  // a native path resolved already
};
// The file a name stands for as a message names it: its native path made absolute (from the
// current directory).
std::string Full_Native_Path(const std::string& name, Name_Form form = Name_Form::dos);
// The directory a name stands for as a full native path with its "/": resolved as
// Full_Native_Path resolves it (an empty name is the current directory), with its "." and
// ".." components taken out as the shell's cd takes them ("../varn" from /srv/bbs/igm is
// /srv/bbs/varn/).
std::string Full_Directory_Path(const std::string& name);

}  // namespace platform
