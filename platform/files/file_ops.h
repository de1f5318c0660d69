// The small file operations both programs share, under the names the rest of the system
// knows them by: the two kinds of existence (an entry of any kind, a file that opens for
// reading), deletion, the copy of a data file, the line appended to a text file, and the
// append and the create-if-missing made under the file's lock.
#pragma once
#include <string>

#include "platform/files/dos_names.h"

namespace platform {

// A directory entry of any kind (a directory counts); wildcards match.
inline bool Path_Exists(const std::string& name) { return Entry_Exists(name); }
// A file that can be opened for reading; one that exists but cannot be opened counts as absent.
inline bool File_Exists(const std::string& name) { return Can_Read(name); }

int Erase_File(const std::string& name);  // 255 no such file, 0 deleted, 1 failed
// Deletes the file when File_Exists finds it; a failed deletion is a file error.
void Delete_If_Exists(const std::string& name);
// Never overwrites: an existing destination stays as it is, and a failure copies nothing.
void Copy_Data_File(const std::string& source, const std::string& destination);
// The line and CR LF at the end of the file (created when missing; emptied first when
// start_new); a failure is a file error.
void Add_Line_To_File(const std::string& line, const std::string& name, bool start_new);
// The bytes at the end of the file (created when missing) in one write under its lock; a
// failure is a file error.
void Append_Locked(const std::string& name, const std::string& bytes);
// Makes the file with the bytes unless an entry of that name exists once its lock is held;
// true when it made it. A failure is a file error.
bool Create_Locked_If_Missing(const std::string& name, const std::string& bytes);

}  // namespace platform
