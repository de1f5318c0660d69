// Files with DOS semantics on a case-sensitive Linux disk: name resolution that
// ignores letter case, DOS result codes instead of errno, record and text access,
// and whole-file writes that never leave a half-written file under the real name.
#include "platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/dos_file_internal.h"
#include "platform/dos_text.h"
#include "platform/exit_steps.h"
#include "platform/fault_injection.h"
#include "platform/holder_lock.h"
#include "platform/run_log.h"

namespace platform {

namespace {

int64_t Ns_Of(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// From then to now, in milliseconds: a clock set back must not make a file look younger than new.
int64_t Ms_Since(int64_t then_ns, int64_t now_ns) { return std::max<int64_t>(0, (now_ns - then_ns) / 1000000); }

bool Lstat_Ok(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Names of a directory's entries, without "." and ".."; nothing when it cannot be read.
std::optional<std::vector<std::string>> Listing_Of(const std::string& directory) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());  // several case variants: always the same choice
  return names;
}

// The first entry (in sorted order, so always the same one) that is name in another letter
// case; nothing when none is.
std::optional<std::string> Entry_Ignoring_Case(const std::vector<std::string>& entries, const std::string& name) {
  for (const std::string& entry : entries)
    if (Same_Ignoring_Case(entry, name)) return entry;
  return std::nullopt;
}

// Empty when the directory cannot be read.
std::vector<std::string> Entries_Of(const std::string& directory) {
  return Listing_Of(directory).value_or(std::vector<std::string>());
}

// The native form of every absolute directory resolved in this run, by its name as given
// (components joined by "/", with the trailing "/"). Directories stay where they are while
// the nodes run, so each is resolved once; a file's existence is never kept, because
// another node may create or delete it at any moment. A remembered directory that has
// gone shows when a name in it is looked up, and is resolved again then.
std::map<std::string, std::string> native_directories;

struct Resolved_Directory {
  std::string native;     // with its trailing "/"; empty: the current directory
  bool missing = false;   // a component matches nothing: the rest is as given
  bool from_cache = false;
};

// The directory of the first count components, resolved one component at a time: a
// component that does not exist as given is matched ignoring letter case.
Resolved_Directory Resolve_Directory(bool absolute, const std::vector<std::string>& components, size_t count,
                                     bool use_cache) {
  Resolved_Directory dir;
  dir.native = absolute ? "/" : "";
  std::string given_prefix = dir.native;
  size_t first = 0;  // the first component not resolved yet
  // Only absolute directories are kept: a relative one depends on the current directory.
  if (absolute && use_cache) {
    // The longest directory of the name resolved before.
    std::vector<std::string> prefixes{given_prefix};
    for (size_t i = 0; i < count; ++i) prefixes.push_back(prefixes.back() + components[i] + "/");
    for (size_t i = count; i > 0; --i) {
      auto cached = native_directories.find(prefixes[i]);
      if (cached == native_directories.end()) continue;
      dir.native = cached->second;
      dir.from_cache = true;
      given_prefix = prefixes[i];
      first = i;
      break;
    }
  }
  bool keep = absolute;
  for (size_t i = first; i < count; ++i) {
    const std::string& component = components[i];
    given_prefix += component + "/";
    std::string chosen = dir.native + component;
    if (!dir.missing && component != "." && component != "..") {
      struct stat st {};
      bool found = lstat(chosen.c_str(), &st) == 0;
      if (!found) {
        const auto entries = Listing_Of(dir.native);
        if (const auto entry = entries ? Entry_Ignoring_Case(*entries, component) : std::nullopt) {
          chosen = dir.native + *entry;
          found = lstat(chosen.c_str(), &st) == 0;
        }
      }
      if (!found) dir.missing = true;  // nothing can exist below a missing component
      // Kept only for a real directory (or a link, which may name one).
      if (!found || !(S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))) keep = false;
    }
    dir.native = chosen + "/";
    if (keep)
      native_directories[given_prefix] = dir.native;
    else if (absolute)
      native_directories.erase(given_prefix);  // resolved before, gone now
  }
  return dir;
}

struct Split_Name {
  std::string directory;  // native, with its trailing "/" (empty: current directory)
  std::string last;       // the last component as given
};

std::string Slashed(const std::string& name) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// The parent directory of a native path and the last component.
Split_Name Split_Native(const std::string& native) {
  size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return {"", native};
  return {native.substr(0, slash + 1), native.substr(slash + 1)};
}

bool Directory_There(const std::string& directory) {
  struct stat st {};
  return stat(directory.empty() ? "." : directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class Direction { reading, writing };

// The DOS code for a failed system call on the native path.
int Dos_Error(int error, const std::string& native, Direction direction) {
  switch (error) {
    case ENOENT: {
      std::string parent = Split_Native(native).directory;
      if (parent.size() > 1 && parent.back() == '/') parent.pop_back();
      return Directory_There(parent) ? Dos_File_Not_Found : Dos_Path_Not_Found;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Dos_Path_Not_Found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return Dos_Access_Denied;
    case EEXIST:
      return Dos_File_Exists;
    case EMFILE:
    case ENFILE:
      return 4;  // too many open files
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Dos_Write_Error;
    default:
      return direction == Direction::reading ? Dos_Read_Error : Dos_Write_Error;
  }
}

// The descriptor, or -1 with errno set; a signal does not end the try.
int Open_Fd(const std::string& native, int flags, mode_t mode) {
  int fd;
  do fd = Sys_Open(native.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int Open_Native(const std::string& native, int flags, int& fd, Direction direction) {
  fd = Open_Fd(native, flags, 0666);
  return fd < 0 ? Dos_Error(errno, native, direction) : Dos_Ok;
}

void Close(int fd) {
  if (fd >= 0) close(fd);
}

// Writes everything; false on a failure or when the disk takes no more bytes.
bool Write_All(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = Sys_Write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads the file to its end, from its start (from_start) or from where fd stands. With the
// size of a regular file known, one read takes all of it; a file that grows meanwhile or a
// short read is read on.
int Read_On(int fd, std::string& bytes, size_t expected, bool from_start) {
  bytes.clear();
  size_t ask = std::max<size_t>(expected + 1, 4096);
  for (;;) {
    const size_t done = bytes.size();
    bytes.resize(done + ask);
    ssize_t n = from_start ? pread(fd, bytes.data() + done, ask, static_cast<off_t>(done))
                           : read(fd, bytes.data() + done, ask);
    if (n < 0) {
      const int error = errno;
      bytes.resize(done);
      if (error == EINTR) continue;
      return error == EISDIR ? Dos_Access_Denied : Dos_Read_Error;
    }
    bytes.resize(done + static_cast<size_t>(n));
    if (n == 0 || (static_cast<size_t>(n) < ask && bytes.size() == expected)) return Dos_Ok;
    ask = std::max<size_t>(ask, 65536);
  }
}

int Read_All(int fd, std::string& bytes) {
  struct stat st {};
  const size_t expected = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  return Read_On(fd, bytes, expected, false);
}

std::atomic<unsigned> temporary_counter{0};

constexpr char Temporary_Suffix[] = ".tmp";

// A name beside the target that no other process or call uses at the same time:
// "." + the target's name + "." + process id + "." + a count + ".tmp".
std::string Temporary_Beside(const std::string& native) {
  Split_Name split = Split_Native(native);
  return split.directory + "." + split.last + "." + std::to_string(getpid()) + "." +
         std::to_string(temporary_counter++) + Temporary_Suffix;
}

bool All_Digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The name of the file a temporary was made for, when name is one Temporary_Beside makes.
std::optional<std::string_view> Target_Of_Temporary(std::string_view name) {
  const std::string_view suffix = Temporary_Suffix;
  if (name.size() <= suffix.size() + 1 || name[0] != '.' || !name.ends_with(suffix)) return std::nullopt;
  name.remove_suffix(suffix.size());
  size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || !All_Digits(name.substr(dot + 1))) return std::nullopt;
  name = name.substr(0, dot);
  dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot <= 1 || !All_Digits(name.substr(dot + 1))) return std::nullopt;
  return name.substr(1, dot - 1);
}

// True while the name still stands for the open file.
bool Name_Is_File(const std::string& name, int fd) {
  struct stat by_fd {};
  return fstat(fd, &by_fd) == 0 &&
         Names_File(name, static_cast<uint64_t>(by_fd.st_dev), static_cast<uint64_t>(by_fd.st_ino));
}

// A temporary file being filled. Its writer holds the file's advisory lock from the moment it
// is made until it is renamed or linked into place and closed, which tells it from one whose
// writer was killed.
struct Temporary_File {
  std::string name;
  int fd = -1;
};

void Discard(Temporary_File& temporary) {
  if (temporary.fd >= 0 && Name_Is_File(temporary.name, temporary.fd)) Sys_Unlink(temporary.name.c_str());
  Close(temporary.fd);
  temporary = Temporary_File{};
}

// Makes a fresh temporary beside target, held by this process.
int Make_Temporary(const std::string& target, Temporary_File& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary.name = Temporary_Beside(target);
    int code = Open_Native(temporary.name, O_WRONLY | O_CREAT | O_EXCL, temporary.fd, Direction::writing);
    if (code == Dos_File_Exists) continue;
    if (code != Dos_Ok) {
      temporary = Temporary_File{};
      // A missing directory shows as the target's error, not the temporary's.
      return code == Dos_File_Not_Found ? Dos_Path_Not_Found : code;
    }
    // A sweep of another process may have found the file before we held it and removed it:
    // then we start again under a new name.
    const bool held = Take_Holder_Lock(temporary.fd);
    if (held && Name_Is_File(temporary.name, temporary.fd)) return Dos_Ok;
    const int error = errno;
    if (!held && error != EWOULDBLOCK) {
      // Not held by a sweep (which removes what it holds) but not held at all: no sweep
      // could ever take it to remove it, so it goes now.
      Discard(temporary);
    } else {
      Close(temporary.fd);
      temporary.fd = -1;
    }
    errno = error;
  }
  temporary = Temporary_File{};
  return Dos_Write_Error;
}

// Writes the bytes to a fresh temporary file beside target and flushes them to disk; the file
// stays open (and held) for the caller to put in place and then Discard. On failure nothing
// is left. error gets the failed call's errno.
int Write_Temporary(const std::string& target, std::string_view bytes, Temporary_File& temporary,
                    mode_t mode, int& error) {
  error = 0;
  int code = Make_Temporary(target, temporary);
  if (code != Dos_Ok) {
    error = errno;
    return code;
  }
  if (mode != 0) fchmod(temporary.fd, mode);
  if (!Write_All(temporary.fd, bytes.data(), bytes.size()) || fdatasync(temporary.fd) != 0) {
    error = errno;
    Discard(temporary);
    return Dos_Error(error, target, Direction::writing);
  }
  return Dos_Ok;
}

// The file a native name finally stands for: symbolic links are followed (a relative one from
// the directory of the link), so that a whole-file write replaces the file the link names and
// keeps the link. Empty for a loop of links.
std::string Final_Target(const std::string& native) {
  std::string path = native;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX + 1];
    ssize_t n = readlink(path.c_str(), buffer, PATH_MAX);
    if (n <= 0) return path;
    std::string link(buffer, static_cast<size_t>(n));
    path = link[0] == '/' ? link : Split_Native(path).directory + link;
  }
  return std::string();
}

// Replace_Whole on the file a native name finally stands for (Final_Target; empty for a loop
// of links); error gets the failed call's errno.
int Replace_Target(const std::string& target, std::string_view bytes, int& error) {
  error = 0;
  if (target.empty()) {
    error = ELOOP;
    return Dos_Path_Not_Found;
  }
  struct stat st {};
  mode_t mode = 0;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Dos_Access_Denied;
    mode = st.st_mode & 07777;  // the replacement keeps the file's permissions
  }
  Temporary_File temporary;
  int code = Write_Temporary(target, bytes, temporary, mode, error);
  if (code != Dos_Ok) return code;
  if (Sys_Rename(temporary.name.c_str(), target.c_str()) != 0) {
    error = errno;
    Discard(temporary);
    return Dos_Error(error, target, Direction::writing);
  }
  Close(temporary.fd);  // renamed: nothing of it is left to discard
  return Dos_Ok;
}

// Writes all the bytes at offset; false on a failure or when the disk takes no more.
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

// After a write that failed part-way, the file goes back to the length it had before, so
// that no reader ever finds half a record or half an entry at its end.
void Cut_Back(int fd, off_t length) {
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_size > length) Sys_Ftruncate(fd, length);
}

// DOS wildcard match ignoring case: "*" any run, "?" one character; "NAME.*" also
// matches "NAME" without an extension, as DOS searches do.
bool Wild_Match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || Lower_Char(pattern[p]) == Lower_Char(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  if (p == pattern.size()) return true;
  return pattern.substr(p) == ".*";
}

}  // namespace

namespace {

struct Name_Parts {
  bool absolute = false;
  bool trailing = false;  // the name ends in a separator: it names a directory
  std::vector<std::string> components;
};

Name_Parts Parts_Of(const std::string& given) {
  Name_Parts parts;
  parts.absolute = given[0] == '/';
  parts.trailing = given.back() == '/';
  for (size_t pos = 0; pos <= given.size();) {
    size_t slash = given.find('/', pos);
    if (slash == std::string::npos) slash = given.size();
    if (slash > pos) parts.components.push_back(given.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return parts;
}

// The native path; with look_at_last false, the last component stays as given whether or not
// it exists: the name to try first, before the directory is searched for another case.
std::string Resolve_Name(const std::string& name, bool look_at_last) {
  std::string given = Slashed(name);
  if (given.empty()) return given;
  const Name_Parts parts = Parts_Of(given);
  const auto& components = parts.components;
  if (components.empty()) return parts.absolute ? "/" : "";
  const size_t directories = parts.trailing ? components.size() : components.size() - 1;
  for (bool use_cache : {true, false}) {
    const Resolved_Directory dir = Resolve_Directory(parts.absolute, components, directories, use_cache);
    if (parts.trailing) return dir.native;
    const std::string& last = components.back();
    // Nothing can exist below a missing directory: the name stays as given.
    if (!look_at_last || dir.missing || last == "." || last == ".." || Lstat_Ok(dir.native + last))
      return dir.native + last;
    const std::optional<std::vector<std::string>> entries = Listing_Of(dir.native);
    // A remembered directory that cannot be read any more was renamed or removed: resolve
    // it again from the root.
    if (!entries && dir.from_cache) continue;
    if (const auto entry = entries ? Entry_Ignoring_Case(*entries, last) : std::nullopt) return dir.native + *entry;
    return dir.native + last;
  }
  return given;  // not reached: the second round resolves without the cache
}

// Opens an existing file by its DOS-style name: the name as given first, which is the one
// call an existing file costs; only a name that is not there is matched ignoring case.
int Open_Name(const std::string& name, int flags, int& fd, std::string& native, Direction direction) {
  native = Resolve_Name(name, false);
  fd = Open_Fd(native, flags, 0666);
  if (fd >= 0) return Dos_Ok;
  const int error = errno;
  if (error == ENOENT) {
    std::string matched = Resolve_Name(name, true);
    if (matched != native) {
      native = matched;
      return Open_Native(native, flags, fd, direction);
    }
  }
  return Dos_Error(error, native, direction);
}

}  // namespace

std::string Native_Path(const std::string& name) { return Resolve_Name(name, true); }

std::vector<std::string> Native_Paths_In(const std::string& directory, std::span<const char* const> names,
                                         std::vector<bool>* present) {
  const std::string given = Slashed(directory);
  const Name_Parts parts = given.empty() ? Name_Parts{} : Parts_Of(given);
  std::string native;
  std::optional<std::vector<std::string>> entries;
  bool missing = false;
  for (bool use_cache : {true, false}) {
    const Resolved_Directory dir =
        Resolve_Directory(parts.absolute, parts.components, parts.components.size(), use_cache);
    native = dir.native;
    missing = dir.missing;
    entries = dir.missing ? std::nullopt : Listing_Of(native);
    // A remembered directory that cannot be read any more is resolved again from the root.
    if (entries || !dir.from_cache) break;
  }
  std::vector<std::string> paths;
  if (present) present->assign(names.size(), !missing);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string chosen = names[i];
    if (entries && !std::binary_search(entries->begin(), entries->end(), chosen)) {
      const auto entry = Entry_Ignoring_Case(*entries, chosen);
      if (entry) chosen = *entry;
      if (present) (*present)[i] = entry.has_value();
    }
    paths.push_back(native + chosen);
  }
  return paths;
}

std::string Full_Native_Path(const std::string& name) {
  std::string native = Native_Path(name);
  if (!native.empty() && native[0] == '/') return native;
  while (native.compare(0, 2, "./") == 0) native.erase(0, 2);
  char buffer[PATH_MAX + 1];
  if (getcwd(buffer, sizeof buffer) == nullptr) return native;
  std::string full = buffer;
  if (full.back() != '/') full += '/';
  return native.empty() || native == "." ? full : full + native;
}

// The test on the name as given first; only when it fails is the name looked for in other
// letter cases, so that a name that is there as given costs one call.
bool Test_Name(const std::string& name, bool (*test)(const std::string& native)) {
  const std::string as_given = Resolve_Name(name, false);
  if (test(as_given)) return true;
  const std::string matched = Resolve_Name(name, true);
  return matched != as_given && test(matched);
}

bool Entry_Exists(const std::string& name) {
  std::string given = Slashed(name);
  Split_Name split = Split_Native(given);
  if (split.last.find_first_of("*?") == std::string::npos) return Test_Name(given, Lstat_Ok);
  std::string directory = split.directory.empty() ? "" : Native_Path(split.directory);
  for (const std::string& entry : Entries_Of(directory))
    if (Wild_Match(split.last, entry)) return true;
  return false;
}

bool Can_Read(const std::string& name) {
  int fd = -1;
  std::string native;
  if (Open_Name(name, O_RDONLY | O_NONBLOCK, fd, native, Direction::reading) != Dos_Ok) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  Close(fd);
  return ok;
}

bool Is_Directory(const std::string& name) {
  return Test_Name(name, [](const std::string& native) {
    struct stat st {};
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  });
}

int Delete_File(const std::string& name) {
  std::string native = Native_Path(name);
  if (Sys_Unlink(native.c_str()) == 0) return Dos_Ok;
  return Dos_Error(errno, native, Direction::writing);
}

int Create_Exclusive(const std::string& name) {
  std::string native = Native_Path(name);
  int fd = -1;
  int code = Open_Native(native, O_WRONLY | O_CREAT | O_EXCL, fd, Direction::writing);
  Close(fd);
  return code;
}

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

std::optional<int64_t> Age_Ms(const std::string& name) {
  const std::string native = Native_Path(name);
  struct stat st {};
  if (lstat(native.c_str(), &st) != 0) return std::nullopt;
  // Against the disk's clock, which stamped the file: a node whose own clock runs ahead
  // must not take a file another node has just made for an old one.
  if (auto age = Disk_Age_Ms(Split_Native(native).directory, Modified_Ns(st))) return age;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return Ms_Since(Modified_Ns(st), Ns_Of(now));
}

std::optional<int64_t> Disk_Age_Ms(const std::string& native_directory, int64_t modified_ns) {
  const auto now_ns = Disk_Time_Ns(native_directory);
  if (!now_ns) return std::nullopt;
  return Ms_Since(modified_ns, *now_ns);
}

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
  Close(fd);
  if (!temporary.empty()) Sys_Unlink(temporary.c_str());
  if (!ok) return std::nullopt;
  return Modified_Ns(st);
}

int Open_Record_File(const std::string& name, bool writing, Record_File& file) {
  file = Record_File{};
  const Direction direction = writing ? Direction::writing : Direction::reading;
  int code = Open_Name(name, writing ? O_RDWR : O_RDONLY, file.fd, file.native, direction);
  if (code != Dos_Ok) return code;
  struct stat st {};
  if (fstat(file.fd, &st) != 0) {
    code = Dos_Error(errno, file.native, direction);
  } else if (S_ISDIR(st.st_mode)) {
    code = Dos_Access_Denied;
  } else {
    file.size = static_cast<int64_t>(st.st_size);
    return Dos_Ok;
  }
  Close(file.fd);
  file.fd = -1;
  return code;
}

long Whole_Records(const Record_File& file, size_t record_size) {
  return record_size == 0 ? 0 : static_cast<long>(static_cast<uint64_t>(file.size) / record_size);
}

int Read_Record_At(const Record_File& file, long index, std::span<uint8_t> record) {
  if (index < 0) return Dos_Read_Error;
  const off_t offset = static_cast<off_t>(index) * static_cast<off_t>(record.size());
  size_t done = 0;
  while (done < record.size()) {
    ssize_t n = pread(file.fd, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EISDIR ? Dos_Access_Denied : Dos_Read_Error;
    if (n == 0) return Dos_Read_Error;  // past the end, or a record cut short
    done += static_cast<size_t>(n);
  }
  return Dos_Ok;
}

int Read_Whole_File(const Record_File& file, std::string& bytes) {
  const int code = Read_On(file.fd, bytes, static_cast<size_t>(file.size), true);
  if (code != Dos_Ok) bytes.clear();
  return code;
}

int Write_Record_At(Record_File& file, long index, std::span<const uint8_t> record) {
  if (index < 0) return Dos_Write_Error;
  const off_t offset = static_cast<off_t>(index) * static_cast<off_t>(record.size());
  // A record beyond the one after the last would leave a gap of zero bytes that reads
  // back as records nobody wrote.
  if (record.size() > 0 && index > static_cast<long>(file.size / static_cast<int64_t>(record.size())))
    return Dos_Write_Error;
  if (!Pwrite_All(file.fd, record.data(), record.size(), offset)) {
    Cut_Back(file.fd, static_cast<off_t>(file.size));
    return Dos_Write_Error;
  }
  file.size = std::max<int64_t>(file.size, static_cast<int64_t>(offset) + static_cast<int64_t>(record.size()));
  return Dos_Ok;
}

int Close_Record_File(Record_File& file) {
  const int fd = file.fd;
  file.fd = -1;
  if (fd < 0) return Dos_Ok;
  return close(fd) == 0 ? Dos_Ok : Dos_Write_Error;
}

int Record_Count(const std::string& name, size_t record_size, long& count) {
  count = 0;
  Record_File file;
  const int code = Open_Record_File(name, false, file);
  if (code != Dos_Ok) return code;
  count = Whole_Records(file, record_size);
  Close_Record_File(file);
  return Dos_Ok;
}

int Read_Record(const std::string& name, long index, std::span<uint8_t> record) {
  if (index < 0) return Dos_Read_Error;
  // No size needed: a read past the end comes back short, a directory's with EISDIR.
  Record_File file;
  int code = Open_Name(name, O_RDONLY, file.fd, file.native, Direction::reading);
  if (code != Dos_Ok) return code;
  code = Read_Record_At(file, index, record);
  Close_Record_File(file);
  return code;
}

int Write_Record(const std::string& name, long index, std::span<const uint8_t> record) {
  if (index < 0) return Dos_Write_Error;
  Record_File file;
  int code = Open_Record_File(name, true, file);
  if (code != Dos_Ok) return code;
  code = Write_Record_At(file, index, record);
  const int closed = Close_Record_File(file);
  return code != Dos_Ok ? code : closed;
}

int Create_Empty(const std::string& name) {
  std::string native = Native_Path(name);
  int fd = -1;
  int code = Open_Native(native, O_WRONLY | O_CREAT | O_TRUNC, fd, Direction::writing);
  Close(fd);
  return code;
}

int Read_Whole(const std::string& name, std::string& bytes) {
  bytes.clear();
  std::string native;
  int fd = -1;
  int code = Open_Name(name, O_RDONLY, fd, native, Direction::reading);
  if (code != Dos_Ok) return code;
  code = Read_All(fd, bytes);
  Close(fd);
  if (code != Dos_Ok) bytes.clear();
  return code;
}

int Replace_Whole(const std::string& name, std::string_view bytes) {
  int error = 0;
  return Replace_Target(Final_Target(Native_Path(name)), bytes, error);
}

int Replace_Or_Rewrite(const std::string& name, std::string_view bytes) {
  const std::string target = Final_Target(Native_Path(name));
  int error = 0;
  const int code = Replace_Target(target, bytes, error);
  if (code == Dos_Ok || (error != ENOSPC && error != EDQUOT)) return code;
  // The disk has no room for the temporary copy: write over the bytes the file already has.
  int fd = -1;
  if (Open_Native(target, O_WRONLY, fd, Direction::writing) != Dos_Ok) return code;
  struct stat st {};
  int result = code;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) >= bytes.size() &&
      Pwrite_All(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0) &&
      Sys_Ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0)
    result = Dos_Ok;
  if (close(fd) != 0 && result == Dos_Ok) result = Dos_Write_Error;
  return result;
}

int Append_Whole(const std::string& name, std::string_view bytes) {
  std::string native;
  int fd = -1;
  // The file is there as a rule; only a missing one is created, under the name resolved.
  int code = Open_Name(name, O_WRONLY | O_APPEND, fd, native, Direction::writing);
  if (code == Dos_File_Not_Found) code = Open_Native(native, O_WRONLY | O_APPEND | O_CREAT, fd, Direction::writing);
  if (code != Dos_Ok) return code;
  struct stat before {};
  const bool sized = fstat(fd, &before) == 0;
  // One write, so that lines of other nodes appending at the same time never interleave.
  int result = Dos_Ok;
  if (!Write_All(fd, bytes.data(), bytes.size())) {
    const int error = errno;
    if (sized) Cut_Back(fd, before.st_size);
    result = Dos_Error(error, native, Direction::writing);
  }
  if (close(fd) != 0 && result == Dos_Ok) result = Dos_Write_Error;
  return result;
}

int Copy_Whole(const std::string& source, const std::string& destination) {
  std::string bytes;
  int code = Read_Whole(source, bytes);
  if (code != Dos_Ok) return code;
  std::string native = Native_Path(destination);
  if (Lstat_Ok(native)) return Dos_File_Exists;
  Temporary_File temporary;
  int error = 0;
  code = Write_Temporary(native, bytes, temporary, 0, error);
  if (code != Dos_Ok) return code;
  // link() puts the complete copy in place only if no destination has appeared meanwhile.
  if (Sys_Link(temporary.name.c_str(), native.c_str()) == 0) {
    Discard(temporary);
    return Dos_Ok;
  }
  error = errno;
  if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK) {
    // A file system without hard links: the short check-then-rename is the best left.
    if (Lstat_Ok(native)) {
      code = Dos_File_Exists;
    } else if (Sys_Rename(temporary.name.c_str(), native.c_str()) != 0) {
      code = Dos_Error(errno, native, Direction::writing);
    } else {
      Close(temporary.fd);
      return Dos_Ok;
    }
  } else {
    code = Dos_Error(error, native, Direction::writing);
  }
  Discard(temporary);
  return code;
}

int Remove_Orphan_Temporaries(const std::string& directory, std::span<const char* const> targets) {
  const std::string native_dir = directory.empty() ? std::string() : Native_Path(directory);
  std::string prefix = native_dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  int removed = 0;
  for (const std::string& entry : Entries_Of(native_dir)) {
    const auto target = Target_Of_Temporary(entry);
    if (!target) continue;
    if (!targets.empty() &&
        std::none_of(targets.begin(), targets.end(), [&](const char* p) { return Wild_Match(p, *target); }))
      continue;
    const std::string path = prefix + entry;
    int fd = -1;
    if (Open_Native(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, fd, Direction::reading) != Dos_Ok) continue;
    struct stat st {};
    // Its writer still holds it while it fills it; a held lock means a live writer.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && Take_Holder_Lock(fd) && Name_Is_File(path, fd) &&
        Sys_Unlink(path.c_str()) == 0)
      ++removed;
    Close(fd);
  }
  return removed;
}

int Read_Text_Lines(const std::string& name, std::vector<std::string>& lines, size_t max_lines,
                    size_t longest) {
  lines.clear();
  std::string bytes;
  int code = Read_Whole(name, bytes);
  if (code != Dos_Ok) return code;
  lines = Split_Dos_Lines(bytes, max_lines, longest);
  return Dos_Ok;
}

std::string Dos_Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace {

const char* Description_Of(int code) {
  switch (code) {
    case Dos_File_Not_Found: return "file not found";
    case Dos_Path_Not_Found: return "path not found";
    case 4: return "too many open files";
    case Dos_Access_Denied: return "access denied";
    case Dos_File_Exists: return "file exists";
    case Dos_Read_Error: return "disk read error";
    case Dos_Write_Error: return "disk write error";
    default: return "I/O error";
  }
}

void Report_To_Standard_Error(const std::string& message) {
  std::string line = message + (isatty(2) ? "\r\n" : "\n");  // the terminal may be raw
  (void)!write(2, line.data(), line.size());
}

std::string Program_Label() {
  std::string path = Program_Path();
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) base = "drevmoor";
  return Upper_Ascii(base);
}

}  // namespace

void (*Report_File_Error)(const std::string& message) = Report_To_Standard_Error;

int Dos_Code_Of(int error, const std::string& native, bool writing) {
  return Dos_Error(error, native, writing ? Direction::writing : Direction::reading);
}

void Fail_File(int code, const char* operation, const std::string& name) {
  if (code == Dos_Ok) code = Dos_Read_Error;  // a failure must never end with success
  if (operation == nullptr) operation = "using";
  const std::string full_path = Full_Native_Path(name);
  std::string message = Program_Label() + ": error " + std::to_string(code) + " (" + Description_Of(code) +
                        ") " + operation + " " + full_path;
  Log_File_Error_At(code, Description_Of(code), operation, full_path);
  if (Report_File_Error != nullptr) Report_File_Error(message);
  End_Program(code);
}

std::string Program_Path() {
  char buffer[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace platform
