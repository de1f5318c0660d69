// The file operations both programs call by name, on DOS-style names: what is there (an
// entry of any kind, a file that opens for reading, a directory, one entry under two names),
// deletion, the lines added to a text file, and the append and the create-if-missing made
// under the file's lock.
#pragma once
#include <string>
#include <vector>

namespace platform {

// True when a directory entry of any kind matches (a directory counts); "*" and "?" in the
// last component match like DOS wildcards (letter case ignored).
bool Path_Exists(const std::string& name);
// True when the file can be opened for reading (it is closed again at once); one that
// exists but cannot be opened counts as absent.
bool File_Exists(const std::string& name);
bool Is_Directory(const std::string& name);
// True when both names stand for one entry that exists (a file or a directory, links
// followed), however each is written: "C:\BBS\IGM\" and the directory its drive maps it to
// are one. A name whose drive cannot be mapped stands for none (nothing ends here).
bool Same_Entry(const std::string& a, const std::string& b);

// Deletes the file; a DOS code (Dos_File_Not_Found when there is none).
int Delete_File(const std::string& name);
// Deletes the file when File_Exists finds it; a failed deletion is a file error.
void Delete_If_Exists(const std::string& name);

// The line and CR LF at the end of the file (created when missing; deleted first when
// start_new); a failure is a file error.
void Add_Line_To_File(const std::string& line, const std::string& name, bool start_new);
// The lines, each with CR LF, at the end of the file (created when missing) in one write
// under its lock, so that no other node's lines come between them; a failure is a file
// error.
void Append_Lines(const std::vector<std::string>& lines, const std::string& name);
// Makes the file with the bytes unless an entry of that name exists once its lock is held;
// true when it made it. A failure is a file error.
bool Create_Locked_If_Missing(const std::string& name, const std::string& bytes);

}  // namespace platform
