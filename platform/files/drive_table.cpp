// The one parser of DRIVES.CFG and the one place a drive letter becomes a directory; the
// name resolution of dos_names takes every DOS-style name through Drive_Mapped first.
#include "platform/files/drive_table.h"

#include <cstdint>
#include <vector>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_internal.h"
#include "platform/files/whole_files.h"
#include "platform/process/dos_text.h"

namespace platform {

// Keeps one table of drive letters for the whole run and rewrites names through it.
// Place_Drive_Table only notes a directory; the first name with a drive letter makes Drive_Mapped
// read the file from there, and Parse_Drive_Lines builds the table. Drive_Mapped gives nothing
// unless the status is Loaded and the letter has a directory, and Drive_Problem then words the
// reason from the same state. Place_Of and Drive_Account describe a mapping that worked.
Drive_Table_State Drives;

namespace {

bool Is_Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Either case gives the same slot, 'c' and 'C' both 2. The caller must have checked Is_Letter,
// since another character would index outside the 26 entries.
size_t Index_Of(char drive) { return static_cast<size_t>(Upper_Char(drive) - 'A'); }

std::string Drive_Text(char drive) { return std::string(1, drive) + ":"; }

std::string File_Named() { return Drives.File.empty() ? std::string(Drive_File_Name) : Drives.File; }

// The table placed at the start, read now that a name with a drive letter needs it.
void Read_If_Pending() {
  if (Drives.Pending_Directory.empty()) return;
  // A copy, because the next line empties the member and Load_Drive_Table replaces all of Drives
  // while it still uses its argument. Clearing comes before loading because the load resolves the
  // directory through Drive_Mapped, which can come back here.
  const std::string directory = Drives.Pending_Directory;
  Drives.Pending_Directory.clear();  // read once, whatever it holds
  Load_Drive_Table(directory);
}

}  // namespace

Drive_Table_State Parse_Drive_Lines(std::string_view text) {
  Drive_Table_State table;
  table.Status = Drive_File_Status::Loaded;
  const std::vector<std::string> lines = Split_Setting_Lines(text, SIZE_MAX, SIZE_MAX);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty() || line.front() == Drive_Comment_Mark) continue;
    // The choice of start keeps substr within the line: a lone "C" gives an empty directory
    // instead of an exception.
    const std::string_view directory = Without_Blanks(line.substr(line.size() >= 2 ? 2 : line.size()));
    // The shortest line that passes is "C: /", four characters.
    const bool well_formed = line.size() >= 4 && Is_Letter(line[0]) && line[1] == ':' && Is_Blank(line[2]) &&
                             !directory.empty() && directory.front() == '/';
    std::string* slot = well_formed ? &table.Directories[Index_Of(line[0])] : nullptr;
    // A slot already filled means a second line for the same drive, which is refused even when it
    // names the same directory.
    if (slot == nullptr || !slot->empty()) {
      table.Status = Drive_File_Status::Bad_Line;
      table.Bad_Line = i + 1;
      table.Repeated_Drive = slot != nullptr ? Upper_Char(line[0]) : 0;
      table.Directories = {};
      return table;
    }
    // Stored without trailing separators, so "/srv/bbs//" becomes "/srv/bbs" while "/" stays;
    // Drive_Mapped relies on this when it adds its own.
    std::string kept(directory);
    while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
    *slot = kept;
    table.Lines[Index_Of(line[0])] = i + 1;
    table.Line_Texts[Index_Of(line[0])] = lines[i];
  }
  return table;
}

void Place_Drive_Table(const std::string& directory) {
  Drives = Drive_Table_State{};
  // An empty Pending_Directory means nothing is waiting to be read, so the current directory has
  // to be written as "./".
  Drives.Pending_Directory = directory.empty() ? "./" : directory;
}

void Load_Drive_Table(const std::string& directory) {
  // One look at the directory, which becomes the run's listing of it (the module's lock names
  // are looked up there too): a board without the file pays no more for it.
  constexpr const char* names[] = {Drive_File_Name};
  std::vector<bool> present;
  const std::string name = Native_Paths_In(directory, names, &present)[0];
  std::string bytes;
  // An unreadable directory still counts the name as present, so the read is tried and its own
  // error decides the status.
  const int code = present[0] ? Read_Whole(name, bytes) : Dos_File_Not_Found;
  if (code == Dos_Ok) {
    Drives = Parse_Drive_Lines(bytes);
  } else {
    Drives = Drive_Table_State{};
    if (code != Dos_File_Not_Found && code != Dos_Path_Not_Found) {
      Drives.Status = Drive_File_Status::Unreadable;
      Drives.Read_Error = code;
    }
  }
  // Set last, since both branches above replace the whole of Drives.
  Drives.File = Full_Native_Path(name, Name_Form::native);
}

std::optional<char> Drive_Of(std::string_view name) {
  if (name.size() < 2 || !Is_Letter(name[0]) || name[1] != ':') return std::nullopt;
  return Upper_Char(name[0]);
}

std::optional<std::string> Drive_Mapped(const std::string& name) {
  const std::optional<char> drive = Drive_Of(name);
  // Returns before the table is touched, so names without a drive letter never cause the read.
  if (!drive) return name;
  Read_If_Pending();
  if (Drives.Status != Drive_File_Status::Loaded) return std::nullopt;
  const std::string& directory = Drives.Directories[Index_Of(*drive)];
  if (directory.empty()) return std::nullopt;
  size_t rest = 2;
  while (rest < name.size() && (name[rest] == '\\' || name[rest] == '/')) ++rest;
  // With C: on "/", "C:\X" becomes "/X" and not "//X".
  return (directory == "/" ? directory : directory + "/") + name.substr(rest);
}

std::string Drive_Problem(const std::string& name) {
  const std::optional<char> drive = Drive_Of(name);
  // The Drive_Mapped call also reads a table still pending, so the status examined below is the
  // final one.
  if (!drive || Drive_Mapped(name)) return std::string();
  const std::string on = name + " is on drive " + Drive_Text(*drive);
  switch (Drives.Status) {
    case Drive_File_Status::Missing:
      return on + ", but there is no " + File_Named() + " to map it";
    case Drive_File_Status::Unreadable:
      return on + ", but " + File_Named() + " cannot be read (error " + std::to_string(Drives.Read_Error) + ", " +
             Description_Of(Drives.Read_Error) + ")";
    case Drive_File_Status::Bad_Line: {
      const std::string line = ", but line " + std::to_string(Drives.Bad_Line) + " of " + File_Named();
      if (Drives.Repeated_Drive != 0) return on + line + " maps drive " + Drive_Text(Drives.Repeated_Drive) + " a second time";
      return on + line + " is not a drive letter, a colon, blanks and a directory starting with \"/\"";
    }
    case Drive_File_Status::Loaded:
      break;
  }
  return on + ", which no line of " + File_Named() + " maps";
}

void Require_Drive(const std::string& name) {
  const std::string problem = Drive_Problem(name);
  if (!problem.empty()) Fail_Drive(problem);
}

std::optional<Drive_Place> Place_Of(const std::string& name) {
  const std::optional<char> drive = Drive_Of(name);
  // The mapping is checked first because Full_Native_Path below would end the program for a drive
  // that cannot be mapped.
  if (!drive || !Drive_Mapped(name)) return std::nullopt;
  const size_t at = Index_Of(*drive);
  const std::string& directory = Drives.Directories[at];
  Drive_Place place;
  place.native = Full_Native_Path(name);
  place.mapping = "drive " + Drive_Text(*drive) + " is " + directory + ", by line " + std::to_string(Drives.Lines[at]) +
                  " of " + File_Named() + " (\"" + Drives.Line_Texts[at] + "\")";
  if (!Directory_There(directory)) place.mapping += ", a directory that does not exist";
  return place;
}

std::string Drive_Account(const std::string& name) {
  const std::optional<Drive_Place> place = Place_Of(name);
  return place ? name + " is " + place->native + ": " + place->mapping : std::string();
}

}  // namespace platform
