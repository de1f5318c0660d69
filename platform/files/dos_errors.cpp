// errno becomes a DOS code here and nowhere else; a missing file is told from a missing
// directory by a look at the parent, as DOS tells them apart.
#include "platform/files/dos_errors.h"

#include <unistd.h>

#include <cerrno>

#include "platform/files/dos_names.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_internal.h"
#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/process/process_identity.h"
#include "platform/process/hooks.h"
#include "platform/process/run_log.h"

namespace platform {

// Turns failed file operations into DOS codes, and errors that nothing handles into the end of the
// program. Dos_Error chooses the code from errno, and Description_Of supplies its words for the
// messages below. Fail_File puts code, operation and full path into one message, logs it, adds
// where a name with a drive letter lies, shows it and ends the run with that code. Fail_Drive ends
// the run in a similar way, but from a finished problem text.
int Dos_Error(int error, const std::string& native, Direction direction) {
  switch (error) {
    case ENOENT: {
      std::string parent = Split_Native(native).directory;
      // For "/srv/a.txt" the directory "/srv/" is checked as "/srv"; "/a.txt" keeps its "/", and a
      // bare "a.txt" has an empty parent, checked as ".".
      if (parent.size() > 1 && parent.back() == '/') parent.pop_back();
      return Directory_There(parent.empty() ? "." : parent) ? Dos_File_Not_Found : Dos_Path_Not_Found;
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
      return Dos_Too_Many_Open_Files;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Dos_Write_Error;
    default:
      return direction == Direction::reading ? Dos_Read_Error : Dos_Write_Error;
  }
}

const char* Description_Of(int code) {
  switch (code) {
    case Dos_File_Not_Found: return "file not found";
    case Dos_Path_Not_Found: return "path not found";
    case Dos_Too_Many_Open_Files: return "too many open files";
    case Dos_Access_Denied: return "access denied";
    case Dos_Invalid_Drive: return "invalid drive";
    case Dos_File_Exists: return "file exists";
    case Dos_Read_Error: return "disk read error";
    case Dos_Write_Error: return "disk write error";
    default: return "I/O error";
  }
}

namespace {

std::string Program_Label() {
  std::string path = Program_Path();
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) base = "drevmoor";
  return Upper_Ascii(base);
}

}  // namespace

void Tell_Where_Drive_File_Lies(const std::string& name, int code, bool at_end) {
  const std::string account = Drive_Account(name);
  // Empty for a name without a drive letter or on a drive the table cannot map, so callers may
  // pass any name.
  if (account.empty()) return;
  const std::string line = "error " + std::to_string(code) + " (" + Description_Of(code) + "): " + account;
  Log_Event(line);
  if (at_end) Add_End_Note(End_Note::error, Program_Label() + ": " + line);
}

void Fail_File(int code, const char* operation, const std::string& name) {
  if (code == Dos_Ok) code = Dos_Read_Error;  // a failure must never end with success
  if (operation == nullptr) operation = "using";
  // Resolving the name can itself end the run: a drive the table cannot map leads to Fail_Drive,
  // and the exit code is then Dos_Invalid_Drive instead of code.
  const std::string full_path = Full_Native_Path(name);
  std::string message = Program_Label() + ": error " + std::to_string(code) + " (" + Description_Of(code) +
                        ") " + operation + " " + full_path;
  Log_File_Error(code, Description_Of(code), operation, full_path);
  Tell_Where_Drive_File_Lies(name, code);
  Show_File_Error(message);
  End_Program(code);
}

void Fail_Drive(const std::string& problem) {
  const std::string what = "error " + std::to_string(Dos_Invalid_Drive) + " (" + Description_Of(Dos_Invalid_Drive) + "): ";
  // Works from the problem text alone: resolving the name here would reach Given_Form, which calls
  // this function again for the same drive.
  Note_Run_End(Run_End::File_Error);
  Log_Event("file " + what + problem);
  Show_File_Error(Program_Label() + ": " + what + problem);
  End_Program(Dos_Invalid_Drive);
}

}  // namespace platform
