// The DOS result codes the programs report, the one place where a system call's errno
// becomes one of them, and the end of the program on a file error that nothing handles.
#pragma once
#include <string>

namespace platform {

// DOS-style result codes; Dos_Ok is success.
enum Dos_Code : int {
  Dos_Ok = 0,
  Dos_File_Not_Found = 2,
  Dos_Path_Not_Found = 3,
  Dos_Too_Many_Open_Files = 4,
  Dos_Access_Denied = 5,
  Dos_Invalid_Drive = 15,  // a drive letter that DRIVES.CFG does not map
  Dos_File_Exists = 80,  // create-if-absent found the file already there
  Dos_Read_Error = 100,  // also a read past the end
  Dos_Write_Error = 101,
};

// What a failed system call was for: reading, or changing something (writing).
enum class Direction { reading, writing };
// The DOS code for a system call that failed with errno error on the native path; an error
// that names no cause of its own is a read or a write error, as direction says.
int Dos_Error(int error, const std::string& native, Direction direction);

// What the code means, as the file-error line says it ("access denied").
const char* Description_Of(int code);

// A file error that nothing handles: ends the program through its exit steps with a
// one-line message naming the operation and the file (its full native path, the one that
// was tried), and the DOS code as exit code. The message goes where the hooks show file
// errors (Show_File_Error): standard error, or the caller's screen in a door run.
[[noreturn]] void Fail_File(int code, const char* operation, const std::string& name);
// For a file named with a drive letter that is missing or cannot be read (code: the DOS
// error): where it lies on this machine (Drive_Account) in the run log with the code and, with
// at_end, the same on standard error once the run has ended, when that is a terminal, for a
// message that a screen showed and the end cleared. Nothing for a name without a drive
// letter. Fail_File does this for every name it is given.
void Tell_Where_Drive_File_Lies(const std::string& name, int code, bool at_end = true);
// A name whose drive letter cannot be mapped (Drive_Problem says why): ends the program the
// same way, with Dos_Invalid_Drive, before anything is looked up or made under that name.
[[noreturn]] void Fail_Drive(const std::string& problem);

}  // namespace platform
