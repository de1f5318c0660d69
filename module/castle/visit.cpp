// The start of a door-mode visit: VARN's record, the configuration, left-over locks, the
// stat repairs, the daily maintenance and the player's own record, in that order; then
// the daily visit limit lets the player in or sends the player home.
#include "module/castle/visit.h"

#include "data/config.h"
#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "host/stat_repair.h"
#include "module/castle/menus.h"
#include "module/castle/stats_screen.h"
#include "module/castle/visit_log.h"
#include "module/core/left_over_locks.h"
#include "module/core/module_identity.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/process/run_log.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"

namespace castle {

Visit_State Visit;

namespace {

using display::Blank_Lines;
using display::Print_Line;

const char* const Default_Author = "the Drevmoor project team";

}  // namespace

void Prepare_Visit() {
  // The door kit's start read the record a moment ago, and nothing can have changed it since:
  // the player is on this node, and VARN waits for the module to end.
  if (!host::Player_Record.Host_Record_Read) host::Read_Host_Player();
  // Igm_Dir keeps the native directory found at start-up: on this system the path of the
  // program is case-sensitive, so it is neither rebuilt from DOS separators nor upper-cased.

  Print_Line(" ");
  Print_Line("   `!You are running `$The Drevmoor Castle `@VARN `!IGM. ");
  // The caller sees the opening screen at once, before the files are read and written, also
  // when the wait after it is scaled to nothing.
  door::Door_Flush();
  platform::Delay_Ms(1500);

  host::Set_Varn_File_Paths();

  // The kit's cap of 180 minutes does not apply inside the module.
  if (door::Session.Door_Time_Limit < host::Node_Info.Info_Minutes)
    door::Session.Door_Time_Limit = host::Node_Info.Info_Minutes;
  Log_Visit_Start();

  door::Session.Door_Author = platform::Settings.Author_Setting.empty()
                                  ? Default_Author
                                  : platform::Settings.Author_Setting;
  if (door::Session.Door_Author.size() > 30) door::Session.Door_Author.resize(30);

  data::Read_Config();

  const int cleared = core::Clear_Left_Over_Locks();
  if (cleared > 0) {
    Blank_Lines(1);
    Print_Line("  `0Deleted `$" + display::Int_To_Str(cleared) + " `%temporary IGM data files. `%3 seconds delay. ");
    platform::Delay_Ms(3000);
  }
  // Temporary copies of whole-file writes left by nodes killed before they put them in place.
  platform::Remove_Orphan_Temporaries(host::Paths.Igm_Dir);
  platform::Remove_Orphan_Temporaries(host::Paths.Varn_Dir, host::Varn_Replaced_Names);

  Blank_Lines(1);
  host::Repair_Negative_Stats();
  host::Repair_Over_Range_Stats();
  door::Door_Clear_Screen();
  Blank_Lines(1);

  Print_Line("  `0You begin your trip to `!The Drevmoor Castle `0in the Forest `@...");
  Blank_Lines(1);
  Print_Line("  `0Running Daily Maintenance process.  Stand by `%... ");
  data::Find_Or_Add_Player();
  Log_Visit_Count();
  // The start, the count and what came between reach the log in one append.
  platform::Release_Run_Log();

  Visit.Departing = false;
  host::More_Prompt();

  Visit.Forced_Forest_Event = false;
  Visit.Ghost_Uses = Visit.Ogre_Uses = Visit.Vampire_Uses = 0;
}

bool Over_Daily_Limit() {
  return data::Player_Db.Igm_Player.Visits_Today > data::Config.Igm_Config.Max_Visits;
}

void Show_Visit_Refusal() {
  Print_Line("   `!Sorry, this IGM limits users to `$" +
             display::Int_To_Str(data::Config.Igm_Config.Max_Visits) + " `0Visits per Day.");
  Print_Line("   `!You have visited here `$" +
             display::Int_To_Str(data::Player_Db.Igm_Player.Visits_Today) +
             " `0times today, `!so it is ");
  Print_Line("   `!time for you to visit some different IGMs now.");
  Blank_Lines(1);
  Print_Line("    `#You're too tired to visit `!The Drevmoor Castle `#again today.");
  Print_Line("      `%Skee-daddle on home, and get some `!shut-eye, pardner.");
  Blank_Lines(1);
  platform::Delay_Ms(2000);
}

void Start_Visit() {
  Prepare_Visit();
  if (Over_Daily_Limit()) {
    Show_Visit_Refusal();
    Visit.Forced_Forest_Event = true;
    Depart();
  }
  Show_Credits();
  Entrance_Menu();
}

}  // namespace castle
