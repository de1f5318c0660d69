// Files with DOS semantics on a case-sensitive disk: DOS-style names are resolved
// to the entry that matches ignoring letter case, errors come back as DOS codes,
// whole-file writes go through a temporary file and a rename, and a write that fails
// part-way never leaves part of itself behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_text.h"

namespace platform {

// DOS-style result codes; Dos_Ok is success.
enum Dos_Code : int {
  Dos_Ok = 0,
  Dos_File_Not_Found = 2,
  Dos_Path_Not_Found = 3,
  Dos_Access_Denied = 5,
  Dos_File_Exists = 80,  // create-if-absent found the file already there
  Dos_Read_Error = 100,  // also a read past the end
  Dos_Write_Error = 101,
};

// The native path for a DOS-style name: "\" counts as a separator like "/", and a
// component that does not exist as given is matched ignoring letter case. A name that
// matches nothing keeps its last component as given (so a new file gets that name).
std::string Native_Path(const std::string& name);
// Native_Path of each name in one directory (DOS style, ending in its separator), from one
// look at the directory's entries; present, when given, tells for each name whether that
// look found it (an unreadable directory counts every name as present).
std::vector<std::string> Native_Paths_In(const std::string& directory, std::span<const char* const> names,
                                         std::vector<bool>* present = nullptr);
// Native_Path made absolute (from the current directory): the file a name stands for, as a
// message names it.
std::string Full_Native_Path(const std::string& name);

// True when a directory entry of any kind matches; "*" and "?" in the last component
// match like DOS wildcards (letter case ignored).
bool Entry_Exists(const std::string& name);
// True when the file can be opened for reading (it is closed again at once).
bool Can_Read(const std::string& name);
bool Is_Directory(const std::string& name);

int Delete_File(const std::string& name);
// Creates an empty file only if none exists, in one atomic step.
int Create_Exclusive(const std::string& name);

// Identity of a directory entry, to tell one lock file from a later one of the same name.
struct Entry_Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified_ns = 0;
  bool operator==(const Entry_Identity&) const = default;
};
std::optional<Entry_Identity> Identity_Of(const std::string& name);
// Age of the entry from its modification time to now on the disk's own clock (below), in
// milliseconds.
std::optional<int64_t> Age_Ms(const std::string& name);
// The disk's own clock: the modification time (nanoseconds since 1970) that a file made in
// the native directory gets now. Machines sharing one disk may each keep another time; the
// times of the disk's files all come from this one.
std::optional<int64_t> Disk_Time_Ns(const std::string& native_directory);

// Typed record files: record n of size k is one positioned read or write.
int Record_Count(const std::string& name, size_t record_size, long& count);  // whole records only
int Read_Record(const std::string& name, long index, std::span<uint8_t> record);
int Write_Record(const std::string& name, long index, std::span<const uint8_t> record);

// A record file kept open for one operation under its lock: opened once (for reading and
// writing, or for reading), its records read and written in place, closed at the end.
struct Record_File {
  int fd = -1;
  std::string native;
  int64_t size = 0;  // bytes: as found when opened, grown by its writes
};
int Open_Record_File(const std::string& name, bool writing, Record_File& file);
long Whole_Records(const Record_File& file, size_t record_size);
int Read_Record_At(const Record_File& file, long index, std::span<uint8_t> record);
// The whole file, in one read.
int Read_Whole_File(const Record_File& file, std::string& bytes);
// Past the record after the last it is a write error: a gap would read back as records
// nobody wrote.
int Write_Record_At(Record_File& file, long index, std::span<const uint8_t> record);
// A failed close of a file written to is a write error.
int Close_Record_File(Record_File& file);
// Creates the file empty, or empties an existing one.
int Create_Empty(const std::string& name);

int Read_Whole(const std::string& name, std::string& bytes);
// Replaces the file whole: a temporary file beside it, flushed, then renamed into place. A
// name that is a symbolic link keeps its link: the file it names is replaced.
int Replace_Whole(const std::string& name, std::string_view bytes);
// As Replace_Whole; but when the disk has no room for the temporary copy and the bytes fit in
// the length the file has now, the file is rewritten in place instead (a run killed during
// that rewrite may leave it torn: a full disk leaves no safer way).
int Replace_Or_Rewrite(const std::string& name, std::string_view bytes);
// Appends the bytes with a single write; creates the file when it is missing. A write that
// fails part-way is cut back, so the file keeps the length it had.
int Append_Whole(const std::string& name, std::string_view bytes);
// Copies byte for byte into a temporary name beside the destination and renames it into
// place; an existing destination is left untouched (Dos_File_Exists).
int Copy_Whole(const std::string& source, const std::string& destination);
// Removes the temporary files of whole-file writes in the directory whose writer has gone
// (killed before it could put its file in place); one a live writer is still filling is never
// touched. With targets (DOS wildcards), only the temporaries of files they match. Gives their
// number.
int Remove_Orphan_Temporaries(const std::string& directory, std::span<const char* const> targets = {});

// Text files: CR LF or LF line ends read, at most longest characters of a line kept.
int Read_Text_Lines(const std::string& name, std::vector<std::string>& lines,
                    size_t max_lines = SIZE_MAX, size_t longest = Max_Text);
// Each line followed by CR LF.
std::string Dos_Lines(const std::vector<std::string>& lines);

// The DOS code for a system call that failed with errno error on the native path; the one
// place where errno becomes a DOS code (writing: the call was to change something).
int Dos_Code_Of(int error, const std::string& native, bool writing);

// A file error that nothing handles: ends the program through its exit steps with a
// one-line message naming the operation and the file (its full native path, the one that
// was tried), and the DOS code as exit code.
[[noreturn]] void Fail_File(int code, const char* operation, const std::string& name);
// Where that message goes: standard error by default; the door kit sends it to the caller.
extern void (*Report_File_Error)(const std::string& message);

// The full path of the running executable.
std::string Program_Path();

}  // namespace platform
