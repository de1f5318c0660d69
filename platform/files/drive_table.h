// DOS drive letters on this disk: the table of DRIVES.CFG beside the program (a line "C:
// /srv/bbs" puts drive C: on that directory), read once, when the run first meets a name with
// a drive letter, and the mapping of such a name ("C:\BBS\VARN\") onto its directory.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char Drive_File_Name[] = "DRIVES.CFG";
inline constexpr char Drive_Comment_Mark = ';';

enum class Drive_File_Status {
  Missing,     // no DRIVES.CFG (also: none loaded yet)
  Unreadable,  // there, but it cannot be read: Read_Error
  Bad_Line,    // a line that maps nothing: Bad_Line (and Repeated_Drive)
  Loaded,
};

struct Drive_Table_State {
  std::string Pending_Directory;  // Place_Drive_Table's, until the table is read from there
  std::string File;  // the full path of the DRIVES.CFG looked for (empty: none loaded)
  Drive_File_Status Status = Drive_File_Status::Missing;
  int Read_Error = 0;        // Unreadable: the DOS code
  size_t Bad_Line = 0;       // Bad_Line: its number, counted from 1
  char Repeated_Drive = 0;   // Bad_Line: the drive the line maps a second time, if that is what is wrong
  std::array<std::string, 26> Directories;  // by drive, A: first; a Linux directory, empty when not mapped
  std::array<size_t, 26> Lines{};           // by drive: the line of DRIVES.CFG that maps it, from 1
  std::array<std::string, 26> Line_Texts;   // and that line, without the blanks around it
};
extern Drive_Table_State Drives;

// The table of DRIVES.CFG's text: a drive letter (either case), a colon, blanks and a
// directory that starts with "/" on each line; blank lines and lines starting with ";" are
// skipped, blanks around a line are not counted, nor a byte-order mark at the start. The
// first bad line makes the whole table unusable (Status Bad_Line): a board half mapped must
// not find half its files elsewhere.
Drive_Table_State Parse_Drive_Lines(std::string_view text);
// Drives := the table of directory + "DRIVES.CFG" (directory native, with its separator).
// A missing or bad file costs nothing until a name with a drive letter is met.
void Load_Drive_Table(const std::string& directory);
// The same, put off until a name with a drive letter is first met: a board of Linux paths
// never reads DRIVES.CFG at all (the programs' start).
void Place_Drive_Table(const std::string& directory);

// The drive a name starts with ("C:\VARN", "c:/varn", "C:", "C:VARN.EXE"), upper-cased;
// nothing for a name without one.
std::optional<char> Drive_Of(std::string_view name);
// The name on its drive's directory, the rest as given ("C:\BBS\VARN\" with C: on /srv/dos
// is "/srv/dos/BBS\VARN\"; "C:" alone and "C:\" are the directory itself, "C:VARN.EXE" a file
// in it); a name without a drive letter as it is. Nothing when the table cannot map the drive.
std::optional<std::string> Drive_Mapped(const std::string& name);
// Why the table cannot map the name's drive, naming the name, the drive and the DRIVES.CFG
// looked for (and the bad line); empty when it can, or when the name has no drive letter.
std::string Drive_Problem(const std::string& name);
// Ends the program through Fail_Drive when the table cannot map the name's drive.
void Require_Drive(const std::string& name);

// Where a name with a mapped drive letter lies on this machine, for the sysop looking for a
// file that is missing or cannot be read: its Linux path, and the drive's directory with the
// line of DRIVES.CFG that gave it (and a word when that directory is not there).
struct Drive_Place {
  std::string native;   // "/srv/bbs/VARN/INFO.1"
  std::string mapping;  // "drive C: is /srv/bbs, by line 3 of /srv/bbs/DREVMOOR/DRIVES.CFG (\"C: /srv/bbs\")"
};
// Nothing for a name without a drive letter, or one whose drive the table cannot map.
std::optional<Drive_Place> Place_Of(const std::string& name);
// The place in one text: "C:\VARN\INFO.1 is /srv/bbs/VARN/INFO.1: drive C: is ..."; empty when
// Place_Of gives nothing.
std::string Drive_Account(const std::string& name);

}  // namespace platform
