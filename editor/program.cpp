// The start runs in the order the sysop sees it: the options (answered before anything is
// drawn), the terminal it needs, the screen and toolkit, the command line, the one-time
// question, the database check; every end of the run, a signal or a hang-up of the
// terminal included, gives the terminal back through the toolkit.
#include "editor/program.h"

#include <optional>
#include <vector>

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "editor/field_commands.h"
#include "editor/record_file.h"
#include "editor/record_screen.h"
#include "editor/reset.h"
#include "editor/search.h"
#include "editor/version.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/drive_table.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/process_identity.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/command_line.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"

namespace editor {

namespace {

constexpr int Longest_Directory = 60;
constexpr char Loop_Keys[] = "1234567890ABCDEFGHQX][*";

// Cancel at the first start's question: no directory is kept, so the next start asks again.
[[noreturn]] void Stop_Unconfigured() {
  dialogs::End_Dialogs();
  platform::Screen_Write_Line("DREVEDIT ended: no directory was chosen, so no DREVEDIT.CFG was written.");
  platform::Screen_Flush();
  platform::End_Program(0);
}

// The answer to the one-time question; one on a drive that DRIVES.CFG does not map is
// refused with the reason and asked for again, before DREVEDIT.CFG is made. Cancel keeps
// no directory.
std::string Asked_Directory() {
  for (;;) {
    const std::optional<std::string> typed =
        dialogs::Ask_Text(0, 0, Longest_Directory, "Enter directory path to DrevMoor IGM", " Installation ", "", false);
    if (!typed) Stop_Unconfigured();
    const std::string directory = Data_Directory_Of(*typed);
    const std::string problem = platform::Drive_Problem(directory);
    if (problem.empty()) return directory;
    dialogs::Message_Box(" DREVEDIT ERROR: ", problem);
  }
}

// The first line of DREVEDIT.CFG, asked for when the file is not there yet.
std::string Configured_Directory() {
  if (!platform::Path_Exists(Config_File_Name))
    platform::Add_Line_To_File(Asked_Directory(), Config_File_Name, true);
  std::vector<std::string> lines;
  const int code = platform::Read_Setting_Lines(Config_File_Name, lines, 1);
  if (code != platform::Dos_Ok) platform::Fail_File(code, "read", Config_File_Name);
  // A line written by hand may lack its separator.
  return Data_Directory_Of(lines.empty() ? std::string() : lines.front());
}

void Page(int step) {
  const long count = Record_Count();
  if (step > 0)
    Editor.Current_Index = Editor.Current_Index + 1 > count - 1 ? 0 : Editor.Current_Index + 1;
  else
    Editor.Current_Index = Editor.Current_Index == 0 ? count - 1 : Editor.Current_Index - 1;
  Read_Current_Record();
  Draw_Record_Screen();
}

void Editor_Loop() {
  Draw_Record_Screen();
  for (;;) {
    const char key = display::Get_Key_In_Set(Loop_Keys);
    switch (key) {
      case 'Q': return;
      case 'A': break;
      case '3':
        Player_Number_Field();
        Draw_Record_Screen();
        break;
      case 'X': Search_By_Name(); break;
      case '*': Reset_Player_Stats(); break;
      case ']': Page(+1); break;
      case '[': Page(-1); break;
      default: Change_Field(key); break;
    }
  }
}

void Show_Credits() {
  dialogs::Message_Box(" Drevmoor Castle Player Database Editor Credits: ",
                       std::string("DREVEDIT.EXE ") + Editor_Version + " by the Drevmoor project team" + " |" +
                           "Dedicated to a fellow sysop, who kept the board up through every storm." + " ||" +
                           "Released officially on:  " + Release_Date + " ||" + "Database Path: " +
                           Editor.Database_Path);
}

// What --help prints: the command line, the files, DRIVES.CFG, the settings and the exit codes.
std::string Help_Text() {
  return std::string("Drevmoor Castle Player Database Editor ") + Editor_Version +
         "\n"
         "\n"
         "Usage:\n"
         "  drevedit            show and change the records of The Drevmoor Castle's\n"
         "                      player database DREVPLAY.DAT one at a time, on this\n"
         "                      terminal (80 x 25 or larger)\n"
         "  drevedit /DEBUG     the same, and a record's VARN player number may change\n"
         "  drevedit --help     this help (also -h, -? and /?)\n"
         "  drevedit --version  the name and version (also -V)\n"
         "\n"
         "Files:\n"
         "  DREVEDIT.CFG  in the directory drevedit is started in: the module directory,\n"
         "                which the first start there asks for; delete the file to be\n"
         "                asked again\n"
         "  DREVPLAY.DAT  in that directory: the player database (its lock DREVPLAY.DAX)\n"
         "  DRIVES.CFG    beside drevedit, for a board moved from DOS: the directory of\n"
         "                each drive letter, one a line: a letter, a colon, blanks, a\n"
         "                Linux directory (\"C: /srv/bbs\"); lines starting with \";\" are\n"
         "                skipped. C:\\BBS\\IGM then stands for /srv/bbs/BBS/IGM, in any\n"
         "                letter case\n"
         "\n"
         "Settings (environment):\n"
         "  DREV_DELAY_SCALE=N     every plain wait times N (0: no waits)\n"
         "  DREV_CHARSET=cp437|utf8\n"
         "                         how characters above 127 are shown (by default UTF-8\n"
         "                         on a UTF-8 terminal)\n"
         "  DREV_FAULT=SWITCH      crash tests only: kill@K, enospc@K, eio@K, count or\n"
         "                         kill-before-rename:NAME\n"
         "  DREV_FAULT_LOG=FILE    crash tests only: each file-changing call, in FILE\n"
         "\n"
         "Exit codes:\n"
         "  0         a normal end, also when the database is missing or empty\n"
         "  1         started without a terminal: nothing was changed\n"
         "  2         an unknown option\n"
         "  2 to 101  a file error, its DOS code: 2 file not found, 3 path not found,\n"
         "            5 access denied, 15 invalid drive, 100 read error, 101 write error\n"
         "  129       the terminal went away\n"
         "  130, 143  Ctrl-C or SIGINT, SIGTERM\n";
}

}  // namespace

std::string Data_Directory_Of(const std::string& typed) { return display::Stored_Directory(typed); }

std::string Database_Path_Of(const std::string& data_dir) {
  return display::Path_Case(data_dir + Database_File_Name);
}

int Drevedit_Main(int argc, char** argv) {
  // Before anything is drawn or written: the help, the version, an unknown option, and a
  // start without a terminal to edit on.
  platform::Answer_Options(argc, argv,
                           {"drevedit", std::string("Drevmoor Castle Player Database Editor ") + Editor_Version,
                            Help_Text()});
  platform::Require_Terminal("drevedit", "the editor");
  platform::Load_Settings();
  platform::Load_Fault_Settings();
  platform::Add_Exit_Step_Back(platform::Release_Held_Locks);
  platform::Place_Drive_Table(platform::Program_Directory());
  // A signal that arrives during a wait ends the run when the wait is over, not at the
  // next key; the terminal going away is a stop too, which the exit code tells.
  platform::Push_Hooks({.after_wait = platform::End_If_Stopped});
  platform::Count_Hang_Up_As_Stop(true);
  dialogs::Start_Dialogs();
  display::Colour_Text.Colour_Codes_On = true;

  Editor = Editor_State{};
  Editor.Debug_Flag = argc > 1 && display::Upper_Str(argv[1]) == "/DEBUG";

  Editor.Data_Dir = Configured_Directory();
  Editor.Database_Path = Database_Path_Of(Editor.Data_Dir);
  // A lock left behind beside the database; one that a node holds while it writes the
  // file now stays.
  const std::string lock = platform::Lock_Name_Of(Database_File_Name);
  const char* const lock_name[] = {lock.c_str()};
  platform::Clear_Stale_Locks(Editor.Data_Dir, lock_name);
  if (!platform::Path_Exists(Editor.Database_Path)) {
    platform::Tell_Where_Drive_File_Lies(Editor.Database_Path, platform::Dos_File_Not_Found);
    Stop_For_Missing_Database(platform::Full_Native_Path(Config_File_Name));
  }

  Read_Current_Record();
  Editor_Loop();
  Show_Credits();
  dialogs::End_Dialogs();
  platform::End_Program(0);
}

}  // namespace editor
