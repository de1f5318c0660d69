// DREVMOOR.DAT: six text lines read at every visit start, repaired when they no longer
// fit this installation and then written back whole (a temporary file renamed into
// place, so a stopped program never leaves an empty configuration).
#include "data/config.h"

#include <vector>

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/run_log.h"
#include "platform/terminal/door_kit.h"

namespace data {

Config_State Config;

namespace {

using display::Blank_Lines;
using display::Print_Line;
using display::Upper_Str;

// A value of the file: its line's first n characters, without the blanks around them (also
// those a cut leaves at its end), so that a value written back reads as the same value.
std::string Field(const std::string& line, size_t n) {
  return std::string(platform::Without_Blanks(platform::Without_Blanks(line).substr(0, n)));
}

[[noreturn]] void Config_Missing(const std::string& path) {
  platform::Log_File_Error(platform::Dos_File_Not_Found, "file not found", "read configuration",
                           platform::Full_Native_Path(path));
  Blank_Lines(1);
  Print_Line("  `0Drevmoor Castle:  `!Read_Config Error: ");
  Blank_Lines(1);
  Print_Line("  `%The IGM was unable to find the `0DREVMOOR.DAT `%IGM config file!");
  Blank_Lines(1);
  Print_Line("    `!Searched for:  `$" + path);
  Blank_Lines(1);
  Print_Line("    `%Please notify your sysop that the IGM needs to be re-installed.");
  Blank_Lines(1);
  Print_Line("  `$Returning you to `@VARN's `$Other Places Menu now.");
  Blank_Lines(1);
  platform::Delay_Ms(2000);
  door::Door_End(0);
}

bool Ends_In_Separator(const std::string& path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/' || path.back() == ':');
}

// The stored directory names the one in use: the same text in any letter case, or, where
// either is written with a drive letter (a board moved from DOS keeps "C:\BBS\IGM\"), the
// same directory through the drive table. One whose drive cannot be mapped names none.
bool Names_Directory_In_Use(const std::string& stored, const std::string& storable) {
  if (Upper_Str(storable) == Upper_Str(stored)) return true;
  if (!platform::Drive_Of(stored) && !platform::Drive_Of(storable)) return false;
  return Ends_In_Separator(stored) && Ends_In_Separator(storable) && platform::Same_Entry(stored, storable);
}

// A stored directory that is not the one in use is replaced, with its notice. The directory in
// use is compared and stored in the form the programs store directories in (never empty nor
// relative: a run started elsewhere reads the file too). The file holds only the first 100
// characters of a directory; a longer one is compared in the form it can be stored in, or its
// repair would be shown at every visit.
void Repair_Directory(const std::string& which, const std::string& in_use, std::string& stored) {
  const std::string in_use_form = display::Stored_Directory(in_use);
  const std::string storable = Field(in_use_form, 100);
  if (Names_Directory_In_Use(stored, storable)) return;
  Blank_Lines(1);
  Print_Line("  `@ERROR:  `!Invalid " + which + " Directory Path detected in `0DREVMOOR.DAT.");
  Print_Line("  `!" + which + " Path reset to:  `$" + in_use_form);
  Print_Line("  `!IGM Config File rewritten to use corrected " + which + " Path.");
  Blank_Lines(1);
  stored = storable;
  Config.Config_Changed = true;
}

}  // namespace

void Read_Config() {
  const std::string path = host::Config_Path();
  Config.Config_Changed = false;
  if (!platform::Path_Exists(path)) Config_Missing(path);

  Config.Igm_Config = Parse_Config_Lines(Read_Config_Lines(path));

  if (Config.Igm_Config.Max_Visits > Max_Visits_Limit) {
    Config.Igm_Config.Max_Visits = Max_Visits_Limit;
    Config.Config_Changed = true;
    Print_Line("  `0NOTICE:  `!Reset Invalid `0Visits/Day Limit `!config value to `$10.");
    platform::Delay_Ms(1500);
  }
  Repair_Directory("IGM", host::Paths.Igm_Dir, Config.Igm_Config.Igm_Path);
  Repair_Directory("VARN", host::Paths.Varn_Dir, Config.Igm_Config.Varn_Path);
  if (Config.Config_Changed) {
    Write_Config();
    Config.Config_Changed = false;
    host::More_Prompt();
  }

  Config.Test_Board = Upper_Str(Config.Igm_Config.Bbs_Name) == "CASTLE BRENHAL";
  Config.Sysop_Playing = display::Plain_Text(Upper_Str(host::Player_Record.Varn_Player.Name)) ==
                  Upper_Str(Config.Igm_Config.Sysop_Varn_Name);
}

void Write_Config() {
  if (Config.Igm_Config.Max_Visits > Max_Visits_Limit)
    Config.Igm_Config.Max_Visits = Max_Visits_Limit;
  Write_Config_File(host::Config_Path(), Config.Igm_Config);
  Config.Config_Changed = false;
}

std::vector<std::string> Read_Config_Lines(const std::string& path) {
  std::vector<std::string> lines;
  platform::Lock_File(path);
  int rc = platform::Read_Setting_Lines(path, lines, Config_Line_Count);
  platform::Unlock_File(path);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  lines.resize(Config_Line_Count);  // lines missing at the end read as empty texts
  return lines;
}

void Write_Config_File(const std::string& path, const Igm_Config_Rec& config) {
  const std::vector<std::string> lines = Config_File_Lines(config);
  platform::Lock_File(path);
  int rc = platform::Replace_Whole(path, platform::Dos_Lines(lines));
  platform::Unlock_File(path);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
}

Igm_Config_Rec Parse_Config_Lines(std::vector<std::string> lines) {
  lines.resize(Config_Line_Count);
  Igm_Config_Rec config;
  config.Varn_Path = Field(lines[Varn_Line], 100);
  config.Igm_Path = Field(lines[Igm_Line], 100);
  config.Sysop_Real_Name = Field(lines[Real_Name_Line], 50);
  config.Sysop_Varn_Name = Field(lines[Varn_Name_Line], 20);
  config.Bbs_Name = Field(lines[Bbs_Line], 50);
  // Only the low 8 bits of the number remain, as in the one byte that holds it.
  config.Max_Visits = static_cast<uint8_t>(display::Str_To_Int(lines[Max_Visits_Line]) & 0xFF);
  return config;
}

std::vector<std::string> Config_File_Lines(const Igm_Config_Rec& config) {
  return {config.Varn_Path,       config.Igm_Path, config.Sysop_Real_Name,
          config.Sysop_Varn_Name, config.Bbs_Name, display::Int_To_Str(config.Max_Visits)};
}

}  // namespace data
