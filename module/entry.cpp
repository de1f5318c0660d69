// DREVMOOR's start-up: the options answered before anything else, where the module's files
// lie, the choice between the usage screen (also for a mistyped word), the sysop command
// words and door mode, and the exit handler that says goodbye on every end of a door run.
#include "module/entry.h"

#include <string>

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/visit.h"
#include "module/core/module_identity.h"
#include "module/help_text.h"
#include "module/sysop/command_words.h"
#include "module/sysop/pager.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/drive_table.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/run_log_file.h"
#include "platform/process/clock.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/process_identity.h"
#include "platform/process/run_log.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/command_line.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"

namespace module {

namespace {

// Colours of the local screen's usage text.
constexpr int Light_Green = 10;
constexpr int Light_Cyan = 11;
constexpr int Light_Red = 12;
constexpr int Yellow = 14;

constexpr size_t Longest_Word_Logged = 60;  // of a mistyped first word

std::string Cut_To(std::string text, size_t most) {
  if (text.size() > most) text.resize(most);
  return text;
}

void Local_Line(int colour, const std::string& text) {
  platform::Screen_Set_Colours(colour, 0);
  platform::Screen_Write_Line(text);
}

// A run of a sysop command or the usage screen: its start goes into the run log, at once or,
// with hold_run_log, when the run gives the log's lines free. A stop signal or Ctrl-C ends it
// at once, in the middle of a wait too, and so does its terminal going away: each a stop
// that the exit code tells.
void Begin_Mode(const std::string& mode, const std::string& details = "", bool hold_run_log = false) {
  platform::Set_Run_Mode(mode);
  if (hold_run_log) platform::Hold_Run_Log();
  platform::Log_Run_Start(details);
  platform::Let_Ctrl_C_Stop(true);
  platform::Count_Hang_Up_As_Stop(true);
  platform::Push_Hooks({.after_wait = platform::End_If_Stopped});
}

// The program as the lines before the start name it: the name it was run by.
std::string Own_Name() {
  const std::string path = platform::Program_Path();
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return name.empty() ? std::string("drevmoor") : name;
}

[[noreturn]] void Show_Usage();

// What every mode starts with: the settings, the stop signals, the display layer, the module's
// directory with its drive letters, the run log, the exit steps and the display name.
void Start_Up() {
  platform::Load_Settings();
  platform::Load_Fault_Settings();
  // Every mode ends through its exit steps on a stop signal, whatever it is doing.
  platform::Install_Signal_Handlers();
  display::Reset_Display();
  display::Colour_Text.Colour_Codes_On = true;
  host::Paths.Igm_Dir = platform::Program_Directory();
  // Before any name from the command line or a file is looked up: DOS drive letters.
  platform::Place_Drive_Table(host::Paths.Igm_Dir);
  platform::Open_Run_Log(host::Run_Log_Path(), platform::Append_Run_Log_Lines);
  platform::Add_Exit_Step_Front(Exit_Handler);
  platform::Add_Exit_Step_Back(platform::Release_Held_Locks);
  core::Entry.Door_Mode = false;
  core::Entry.IGMDisplayName = Cut_To(std::string("`!The Drevmoor Castle`0") + core::Version_Text, 100);
}

}  // namespace

void Drevmoor_Main(int argc, char** argv) {
  // Before anything is read, written or drawn (the run log included): the help, the version,
  // an unknown option, and a command word started without a terminal to answer it on.
  platform::Answer_Options(argc, argv,
                           {Own_Name(), std::string(core::Program_Name) + core::Version_Text, Help_Text()});
  const bool no_word = argc < 2 || argv[1] == nullptr || argv[1][0] == '\0';
  const std::string word = no_word ? std::string() : display::Upper_Str(argv[1]);
  const sysop::Command_Word* command = sysop::Find_Command_Word(word);
  if (command != nullptr) platform::Require_Terminal(Own_Name(), command->Word);

  Start_Up();
  if (no_word) {
    Begin_Mode("usage");
    Show_Usage();
  }
  // VARN always passes the node: a word that is none of the program's, on a command line
  // without it, is the sysop's typing error.
  if (command == nullptr && !door::Door_Node_Given(argc, argv)) {
    Begin_Mode("usage", "\"" + Cut_To(argv[1], Longest_Word_Logged) + "\" is no command word");
    Show_Usage();
  }
  if (command != nullptr) {
    Begin_Mode(command->Log_Name, "", command->Holds_Run_Log);
    command->Handler();
    platform::End_Program(0);
  }

  // Door mode is set before the kit starts, so that a failure inside its start-up
  // still ends through the exit handler.
  core::Entry.Door_Mode = true;
  door::Door_Read_Command_Line(argc, argv);
  platform::Set_Run_Mode("visit", door::Session.Door_Node);
  platform::Hold_Run_Log();  // until the visit start has counted the visit
  host::Register_Host_Exit_Step();
  door::Session.Door_Module_Hook = host::Read_Node_Info;
  door::Door_Start(argc, argv);
  door::Session.Door_Program_Name = Cut_To(std::string(core::Program_Name) + core::Version_Text, 30);
  door::Session.Door_Version = Cut_To(core::Version_Text, 12);
  // The kit drew its status line while starting, before the program had a name.
  door::Door_Show_Status_Line();
  if (door::Session.Door_Local) door::Session.Door_Idle_Limit = 15;
  castle::Start_Visit();
  platform::End_Program(0);
}

namespace {

void Show_Usage() {
  platform::Screen_Clear();
  sysop::Local_Blank_Line();
  Local_Line(Light_Cyan, std::string("  You are using DREVMOOR.EXE") + core::Version_Text + ".");
  sysop::Local_Blank_Line();
  Local_Line(Light_Red, "  DREVMOOR ERROR:  Invalid command line usage!");
  sysop::Local_Blank_Line();
  Local_Line(Light_Green, "    Valid Command Lines: ");
  for (const sysop::Command_Word& command : sysop::Command_Words) Local_Line(Yellow, command.Usage_Line);
  Local_Line(Light_Cyan, "  Note: The IGM will automatically display the report on-screen.");
  sysop::Local_Blank_Line();
  Local_Line(Yellow, "  DREVMOOR.EXE /N(node#) /G(path to VARN.EXE) ");
  Local_Line(Yellow, "  ------------------------------------------- ");
  Local_Line(Light_Cyan, "  -- (IGM Mode - see 3rdParty.dat)");
  sysop::Local_Blank_Line();
  Local_Line(Light_Green, "    Example Usage:");
  Local_Line(Yellow, "  DREVMOOR Install");
  Local_Line(Yellow, "  DREVMOOR.EXE /N1 /GC:\\INTERNET\\VARN");
  sysop::Local_Blank_Line();
  Local_Line(Light_Red, "  WARNING:  Do NOT try to run this IGM outside of a VARN Game!!");
  Local_Line(Light_Cyan, "  You can ONLY do that with commands like INSTALL and REPORT!!");
  sysop::Local_Blank_Line();
  Local_Line(Yellow, "  Press any key to carry onward");
  sysop::Local_Key();
  sysop::Local_Blank_Line();
  platform::Screen_Write_Line("  Returning you to the DOS command line prompt in 3 seconds.");
  sysop::Wait_Ms(3000);
  display::Restore_Screen_Mode();
  platform::End_Program(0);
}

}  // namespace

// Runs in front of the other exit steps; outside door mode nothing is written to the
// host game's files and nothing is said.
void Exit_Handler() {
  if (!core::Entry.Door_Mode) return;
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
  platform::Delay_Ms(1500);
}

}  // namespace module
