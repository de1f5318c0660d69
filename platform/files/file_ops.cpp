// The named file operations over the DOS-style file layer. A test of a name tries the name as
// given first: only when that fails is it looked for in other letter cases, so that a name
// that is there as given costs one call.
#include "platform/files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/drive_table.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_internal.h"
#include "platform/files/file_locks.h"
#include "platform/files/whole_files.h"

namespace platform {

namespace {

bool Test_Name(const std::string& name, bool (*test)(const std::string& native)) {
  const std::string as_given = Native_Path(name, Last_Part::as_given);
  if (test(as_given)) return true;
  const std::string matched = Native_Path(name);
  return matched != as_given && test(matched);
}

struct Entry_Id {
  dev_t device;
  ino_t inode;
  bool operator==(const Entry_Id&) const = default;
};

std::optional<Entry_Id> Entry_Id_Of(const std::string& name) {
  const std::optional<std::string> mapped = Drive_Mapped(name);
  struct stat st {};
  if (!mapped || mapped->empty() || stat(Native_Path(*mapped).c_str(), &st) != 0) return std::nullopt;
  return Entry_Id{st.st_dev, st.st_ino};
}

}  // namespace

bool Path_Exists(const std::string& name) {
  std::string given = Given_Form(name);
  Split_Name split = Split_Native(given);
  if (split.last.find_first_of("*?") == std::string::npos) return Test_Name(given, Entry_There);
  std::string directory = split.directory.empty() ? "" : Native_Path(split.directory);
  const std::vector<std::string>* entries = Listing_Of(directory, 0);
  if (entries == nullptr) return false;
  for (const std::string& entry : *entries)
    if (Wild_Match(split.last, entry)) return true;
  return false;
}

bool File_Exists(const std::string& name) {
  int fd = -1;
  std::string native;
  if (Open_Name(name, O_RDONLY | O_NONBLOCK, fd, native, Direction::reading) != Dos_Ok) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  Close_Fd(fd);
  return ok;
}

bool Is_Directory(const std::string& name) { return Test_Name(name, Directory_There); }

bool Same_Entry(const std::string& a, const std::string& b) {
  const std::optional<Entry_Id> first = Entry_Id_Of(a);
  return first && first == Entry_Id_Of(b);
}

int Delete_File(const std::string& name) {
  std::string native = Native_Path(name);
  if (Sys_Unlink(native.c_str()) == 0) return Dos_Ok;
  return Dos_Error(errno, native, Direction::writing);
}

void Delete_If_Exists(const std::string& name) {
  if (!File_Exists(name)) return;
  int rc = Delete_File(name);
  if (rc != Dos_Ok && rc != Dos_File_Not_Found) Fail_File(rc, "delete", name);
}

void Add_Line_To_File(const std::string& line, const std::string& name, bool start_new) {
  if (start_new && Path_Exists(name)) (void)Delete_File(name);
  const int code = Append_Whole(name, line + "\r\n");
  if (code != Dos_Ok) Fail_File(code, "write", name);
}

void Append_Lines(const std::vector<std::string>& lines, const std::string& name) {
  Lock_File(name);
  const int code = Append_Whole(name, Dos_Lines(lines));
  Unlock_File(name);
  if (code != Dos_Ok) Fail_File(code, "append", name);
}

// Another program may have made the file since the caller found it missing. Any entry of
// the name counts, one that cannot be read too: replacing that would lose what it holds.
bool Create_Locked_If_Missing(const std::string& name, const std::string& bytes) {
  Lock_File(name);
  if (Path_Exists(name)) {
    Unlock_File(name);
    return false;
  }
  const int code = Replace_Whole(name, bytes);
  Unlock_File(name);
  if (code != Dos_Ok) Fail_File(code, "create", name);
  return true;
}

}  // namespace platform
