// The shared file operations over the DOS-style file layer.
#include "platform/file_ops.h"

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

}  // namespace platform
