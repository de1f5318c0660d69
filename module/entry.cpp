// DREVMOOR's start-up: where the module's files lie, the choice between the usage screen
// (also for the usual help words), the version line, the sysop command words and door
// mode, the exit handler that says goodbye on every end of a door run, and the
// local-screen pager of the REPORT mode.
#include "module/entry.h"

#include <vector>

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/report_mode.h"
#include "module/sysop_commands.h"
#include "module/visit.h"
#include "platform/door_kit.h"
#include "platform/dos_file.h"
#include "platform/exit_steps.h"
#include "platform/file_locks.h"
#include "platform/file_ops.h"
#include "platform/local_screen.h"
#include "platform/run_log.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace core {

Entry_State Entry;
const char* const Version_Text = " v2.30";

namespace {

const char* const Program_Name = "The Drevmoor Castle";

// Colours of the local screen's usage text.
constexpr int Light_Green = 10;
constexpr int Light_Cyan = 11;
constexpr int Light_Red = 12;
constexpr int Yellow = 14;

std::string Cut_To(std::string text, size_t most) {
  if (text.size() > most) text.resize(most);
  return text;
}

// The directory that holds the running program, with its separator.
std::string Program_Dir() {
  const std::string path = platform::Program_Path();
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

// An empty line of the local screen is one blank and a line end.
void Local_Blank_Line() { platform::Screen_Write_Line(" "); }

void Local_Line(int colour, const std::string& text) {
  platform::Screen_Set_Colours(colour, 0);
  platform::Screen_Write_Line(text);
}

// One key of the local keyboard, taken as it is pressed. With the keyboard gone (end of
// input or a hang-up signal) nothing more can be shown or answered: the run ends.
void Local_Key() {
  platform::Install_Signal_Handlers();
  platform::Raw_Mode_On();
  platform::Screen_Flush();
  if (platform::Read_Key() == platform::Key_Hang_Up) platform::End_Program(0);
}

// The words a sysop new to the module tries first for help.
bool Is_Help_Word(const std::string& word) {
  return word == "--HELP" || word == "-H" || word == "-?" || word == "/?";
}

// A run of a sysop command or the usage screen: its start goes into the run log. REPORT
// clears the left-over lock files, the log's among them, before its lines are written.
void Begin_Mode(const std::string& mode) {
  platform::Set_Run_Mode(mode);
  if (mode == "REPORT") platform::Hold_Run_Log();
  platform::Log_Run_Start("");
}

bool Is_Developer_Dir() {
  const std::string here = display::Upper_Str(host::Paths.Igm_Dir);
  for (const std::string& dir : platform::Settings.Developer_Dirs) {
    if (dir.empty()) continue;
    if (here == display::Upper_Str(display::Add_Backslash(dir))) return true;
  }
  return false;
}

}  // namespace

int Clear_Left_Over_Locks() {
  const int cleared = platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names);
  platform::Release_Run_Log();
  return cleared;
}

void Start_Up() {
  platform::Load_Settings();
  display::Reset_Display();
  display::Colour_Text.Colour_Codes_On = true;
  host::Paths.Igm_Dir = Program_Dir();
  platform::Open_Run_Log(host::Run_Log_Path());
  platform::Add_Exit_Step_Front(Exit_Handler);
  platform::Add_Exit_Step_Back(platform::Release_Held_Locks);
  Entry.Door_Mode = false;
  Entry.IGMDisplayName = Cut_To(std::string("`!The Drevmoor Castle`0") + Version_Text, 100);
}

int Drevmoor_Main(int argc, char** argv) {
  Start_Up();
  if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0') {
    Begin_Mode("usage");
    Show_Usage();
  }

  const std::string word = display::Upper_Str(argv[1]);
  if (Is_Help_Word(word)) {
    Begin_Mode("usage");
    Show_Usage();
  }
  if (word == "--VERSION") {
    platform::Open_Run_Log("");  // a look at the version is no run worth a line
    platform::Write_Bytes(std::string(Program_Name) + Version_Text + "\n");
    platform::End_Program(0);
  }
  if (word == "INSTALL" || word == "CONFIG" || word == "REMOVE" || word == "REPORT") Begin_Mode(word);
  if (word == "INSTALL" || word == "CONFIG" || word == "REMOVE") {
    sysop::Sysop_Command(word);
    platform::End_Program(0);
  }
  if (word == "REPORT") {
    sysop::Report_Mode();
    platform::End_Program(0);
  }

  // Door mode is set before the kit starts, so that a failure inside its start-up
  // still ends through the exit handler.
  Entry.Door_Mode = true;
  door::Door_Read_Command_Line(argc, argv);
  platform::Set_Run_Mode("visit", door::Session.Door_Node);
  platform::Hold_Run_Log();  // until the visit start has cleared the left-over lock files
  host::Register_Host_Exit_Step();
  door::Session.Door_Module_Hook = host::Read_Node_Info;
  door::Door_Start(argc, argv);
  door::Session.Door_Program_Name = Cut_To(std::string(Program_Name) + Version_Text, 30);
  door::Session.Door_Version = Cut_To(Version_Text, 12);
  // The kit drew its status line while starting, before the program had a name.
  door::Door_Show_Status_Line();
  if (door::Session.Door_Local) door::Session.Door_Idle_Limit = 15;
  Start_Visit();
  platform::End_Program(0);
}

void Show_Usage() {
  platform::Screen_Clear();
  Local_Blank_Line();
  Local_Line(Light_Cyan, std::string("  You are using DREVMOOR.EXE") + Version_Text + ".");
  Local_Blank_Line();
  Local_Line(Light_Red, "  DREVMOOR ERROR:  Invalid command line usage!");
  Local_Blank_Line();
  Local_Line(Light_Green, "    Valid Command Lines: ");
  Local_Line(Yellow, "  DREVMOOR INSTALL - (First time setup/config)");
  Local_Line(Yellow, "  DREVMOOR CONFIG  - (Change Sysop Handle )");
  Local_Line(Yellow, "  DREVMOOR REMOVE  - (Remove/Uninstall program");
  Local_Line(Yellow, "  DREVMOOR REPORT  - (Create/Update Customer Activity Report)");
  Local_Line(Light_Cyan, "  Note: The IGM will automatically display the report on-screen.");
  Local_Blank_Line();
  Local_Line(Yellow, "  DREVMOOR.EXE /N(node#) /G(path to VARN.EXE) ");
  Local_Line(Yellow, "  ------------------------------------------- ");
  Local_Line(Light_Cyan, "  -- (IGM Mode - see 3rdParty.dat)");
  Local_Blank_Line();
  Local_Line(Light_Green, "    Example Usage:");
  Local_Line(Yellow, "  DREVMOOR Install");
  Local_Line(Yellow, "  DREVMOOR.EXE /N1 /GC:\\INTERNET\\VARN");
  Local_Blank_Line();
  Local_Line(Light_Red, "  WARNING:  Do NOT try to run this IGM outside of a VARN Game!!");
  Local_Line(Light_Cyan, "  You can ONLY do that with commands like INSTALL and REPORT!!");
  Local_Blank_Line();
  Local_Line(Yellow, "  Press any key to carry onward");
  Local_Key();
  Local_Blank_Line();
  platform::Screen_Write_Line("  Returning you to the DOS command line prompt in 3 seconds.");
  sysop::Wait_Ms(3000);
  display::Restore_Screen_Mode();
  platform::End_Program(0);
}

void Show_Text_File(const std::string& name) {
  if (platform::Path_Exists(name)) {
    Local_Blank_Line();
    platform::Screen_Write_Line("     Displaying data file in 6 seconds: ");
    platform::Screen_Write_Line("       Name of file:  " + name + " ");
    sysop::Wait_Ms(6000);
    platform::Screen_Clear();
    std::vector<std::string> lines;
    const int code = platform::Read_Text_Lines(name, lines);
    if (code != platform::Dos_Ok) platform::Fail_File(code, "read", name);
    int counter = 0;
    for (const std::string& line : lines) {
      ++counter;
      platform::Screen_Write_Line(" " + display::Plain_Text(line));
      if (counter > 22) {
        counter = 0;
        platform::Screen_Write_Line("  Ready to display next screen of data ...");
        Pause_Screen();
        platform::Screen_Clear();
        platform::Screen_Write_Line("     Displaying remaining data from: ");
        platform::Screen_Write_Line("     " + name + ":");
        Local_Blank_Line();
        counter += 2;
      }
    }
  } else {
    platform::Screen_Write_Line("  Could not locate file " + name + " for display.");
    platform::Screen_Write_Line("  Searched for:  " + name);
  }
  platform::Screen_Write_Line("  ");
  sysop::Wait_Ms(3000);
  if (Is_Developer_Dir()) sysop::Wait_Ms(2000);
}

void Pause_Screen() {
  platform::Screen_Write_Line("     <PAUSE> ");
  Local_Key();
}

// Runs in front of the other exit steps; outside door mode nothing is written to the
// host game's files and nothing is said.
void Exit_Handler() {
  if (!Entry.Door_Mode) return;
  // A lock still held here belongs to the operation that failed; giving it back first
  // keeps the write-back below from waiting out the stale time on our own lock.
  platform::Release_Held_Locks();
  if (host::Player_Record.Host_Record_Read) host::Write_Host_Player();
  // A visit cut short (hang-up, time or idle limit, file error) may have changed the module's
  // record since it was last saved: it goes back too, so that both files tell the same day.
  data::Write_Player_Record_At_Exit();
  if (!door::Door_Started()) return;  // no connection to say goodbye on
  display::Blank_Lines(1);
  display::Print_Centred("   `0Returning to `@VARN.");
  display::Blank_Lines(1);
  display::Print_Centred("   `%Thanks for using `#The Drevmoor Castle `@VARN IGM `%today.");
  display::Blank_Lines(1);
  door::Door_Delay(1500);
}

}  // namespace core
