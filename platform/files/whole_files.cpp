// A temporary file's name tells the file it was made for and the process that made it; its
// writer holds it (an advisory lock) until it is in place, so that a sweep can tell the
// temporaries of killed writers from those still being filled.
#include "platform/files/whole_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_internal.h"
#include "platform/process/dos_text.h"
#include "platform/process/process_identity.h"

namespace platform {

namespace {

std::atomic<unsigned> temporary_counter{0};

constexpr char Temporary_Suffix[] = ".tmp";

}  // namespace

std::string Temporary_Beside(const std::string& native) {
  Split_Name split = Split_Native(native);
  return split.directory + "." + split.last + "." + std::to_string(Process_Id()) + "." +
         std::to_string(temporary_counter++) + Temporary_Suffix;
}

namespace {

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

// The advisory lock (flock) that a live writer holds on its temporary while it fills it,
// taken without waiting; false while another open of the file (a live process) holds it. The
// system drops it when the process ends however it ends, so a sweep that can take it knows
// that the writer has gone. flock rather than fcntl locks: an fcntl lock belongs to the
// process and goes when any of its descriptors of the file closes, a flock belongs to the
// one open file description.
bool Take_Holder_Lock(int fd) {
  int rc;
  do rc = Sys_Flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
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
  Close_Fd(temporary.fd);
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
    if (held && Still_Linked(temporary.fd)) return Dos_Ok;
    const int error = errno;
    if (!held && error != EWOULDBLOCK) {
      // Not held by a sweep (which removes what it holds) but not held at all: no sweep
      // could ever take it to remove it, so it goes now.
      Discard(temporary);
    } else {
      Close_Fd(temporary.fd);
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
                    mode_t mode, int& error, Durability durability = Durability::Flushed) {
  error = 0;
  int code = Make_Temporary(target, temporary);
  if (code != Dos_Ok) {
    error = errno;
    return code;
  }
  if (mode != 0) fchmod(temporary.fd, mode);
  if (!Write_All(temporary.fd, bytes.data(), bytes.size()) ||
      (durability == Durability::Flushed && fdatasync(temporary.fd) != 0)) {
    error = errno;
    Discard(temporary);
    return Dos_Error(error, target, Direction::writing);
  }
  return Dos_Ok;
}

// The file a DOS-style name finally stands for, and what stands there.
struct Target {
  std::string path;  // empty for a loop of links
  bool exists = false;
  struct stat st {};  // when it exists
};

// Symbolic links are followed (a relative one from the directory of the link), so that a
// whole-file write replaces the file the link names and keeps the link.
Target Final_Target_Of(const std::string& name) {
  Target target{Native_Path(name)};
  for (int hops = 0; hops < 40; ++hops) {
    target.exists = lstat(target.path.c_str(), &target.st) == 0;
    if (!target.exists || !S_ISLNK(target.st.st_mode)) return target;
    char buffer[PATH_MAX + 1];
    ssize_t n = readlink(target.path.c_str(), buffer, PATH_MAX);
    if (n <= 0) {
      // A link that cannot be read: what it names, as the system finds it.
      target.exists = stat(target.path.c_str(), &target.st) == 0;
      return target;
    }
    std::string link(buffer, static_cast<size_t>(n));
    target.path = link[0] == '/' ? link : Split_Native(target.path).directory + link;
  }
  return Target{};
}

// Replace_Whole on the file a name finally stands for; error gets the failed call's errno.
int Replace_Target(const Target& target, std::string_view bytes, int& error,
                   Durability durability = Durability::Flushed) {
  error = 0;
  if (target.path.empty()) {
    error = ELOOP;
    return Dos_Path_Not_Found;
  }
  mode_t mode = 0;
  if (target.exists) {
    if (S_ISDIR(target.st.st_mode)) return Dos_Access_Denied;
    mode = target.st.st_mode & 07777;  // the replacement keeps the file's permissions
  }
  Temporary_File temporary;
  int code = Write_Temporary(target.path, bytes, temporary, mode, error, durability);
  if (code != Dos_Ok) return code;
  if (Sys_Rename(temporary.name.c_str(), target.path.c_str()) != 0) {
    error = errno;
    Discard(temporary);
    return Dos_Error(error, target.path, Direction::writing);
  }
  Close_Fd(temporary.fd);  // renamed: nothing of it is left to discard
  return Dos_Ok;
}

}  // namespace

int Read_Whole(const std::string& name, std::string& bytes) {
  bytes.clear();
  std::string native;
  int fd = -1;
  int code = Open_Name(name, O_RDONLY, fd, native, Direction::reading);
  if (code != Dos_Ok) return code;
  code = Read_All(fd, native, bytes);
  Close_Fd(fd);
  if (code != Dos_Ok) bytes.clear();
  return code;
}

int Replace_Whole(const std::string& name, std::string_view bytes, Durability durability) {
  int error = 0;
  return Replace_Target(Final_Target_Of(name), bytes, error, durability);
}

int Check_Replaceable(const std::string& name) {
  const Target target = Final_Target_Of(name);
  if (target.path.empty()) return Dos_Path_Not_Found;
  Temporary_File temporary;
  const int code = Make_Temporary(target.path, temporary);
  if (code == Dos_Ok) Discard(temporary);
  return code;
}

int Replace_Or_Rewrite(const std::string& name, std::string_view bytes) {
  const Target target = Final_Target_Of(name);
  int error = 0;
  const int code = Replace_Target(target, bytes, error);
  if (code == Dos_Ok || (error != ENOSPC && error != EDQUOT)) return code;
  // The disk has no room for the temporary copy: write over the bytes the file already has.
  int fd = -1;
  if (Open_Native(target.path, O_WRONLY, fd, Direction::writing) != Dos_Ok) return code;
  struct stat st {};
  int result = code;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) >= bytes.size() &&
      Pwrite_All(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0) &&
      Sys_Ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0)
    result = Dos_Ok;
  const int closed = Close_Written(fd, target.path);
  return result == Dos_Ok ? closed : result;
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
  const int closed = Close_Written(fd, native);
  return result == Dos_Ok ? closed : result;
}

int Copy_File(const std::string& source, const std::string& destination, Destination existing) {
  std::string bytes;
  int code = Read_Whole(source, bytes);
  if (code != Dos_Ok) return code;
  if (existing == Destination::replaced) return Replace_Whole(destination, bytes);
  std::string native = Native_Path(destination);
  if (Entry_There(native)) return Dos_File_Exists;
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
    if (Entry_There(native)) {
      code = Dos_File_Exists;
    } else if (Sys_Rename(temporary.name.c_str(), native.c_str()) != 0) {
      code = Dos_Error(errno, native, Direction::writing);
    } else {
      Close_Fd(temporary.fd);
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
  // The run's look at the directory, if a moment old (the lock clearing's, as a rule).
  const std::vector<std::string>* entries = Listing_Of(native_dir, Sweep_Listing_Age_Ms);
  if (entries == nullptr) return 0;
  for (const std::string& entry : *entries) {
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
    Close_Fd(fd);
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

int Read_Setting_Lines(const std::string& name, std::vector<std::string>& lines, size_t max_lines, size_t longest) {
  lines.clear();
  std::string bytes;
  const int code = Read_Whole(name, bytes);
  if (code == Dos_Ok) lines = Split_Setting_Lines(bytes, max_lines, longest);
  return code;
}

std::string Dos_Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace platform
