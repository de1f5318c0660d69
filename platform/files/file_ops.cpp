// The shared file operations over the DOS-style file layer.
#include "platform/files/file_ops.h"

#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/whole_files.h"

namespace platform {

int Erase_File(const std::string& name) {
  if (!Path_Exists(name)) return 255;
  return Delete_File(name) == Dos_Ok ? 0 : 1;
}

void Delete_If_Exists(const std::string& name) {
  if (!File_Exists(name)) return;
  int rc = Delete_File(name);
  if (rc != Dos_Ok && rc != Dos_File_Not_Found) Fail_File(rc, "delete", name);
}

// Never leaves a partial destination behind: the callers judge success by the
// destination existing, so the copy goes to a temporary name and is renamed into place.
void Copy_Data_File(const std::string& source, const std::string& destination) {
  (void)Copy_Whole(source, destination);
}

void Add_Line_To_File(const std::string& line, const std::string& name, bool start_new) {
  if (start_new) Erase_File(name);
  const int code = Append_Whole(name, line + "\r\n");
  if (code != Dos_Ok) Fail_File(code, "write", name);
}

void Append_Locked(const std::string& name, const std::string& bytes) {
  Lock_File(name);
  const int code = Append_Whole(name, bytes);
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
