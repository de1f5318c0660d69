// The entrance menu before the castle, the castle menu inside it with the per-visit
// quotas of the ghost and the two monster fights, and the normal departure with its
// repairs, saves, usage report file and the optional last look at stats and reports.
#include "module/castle/menus.h"

#include <string>

#include "data/config.h"
#include "data/player_db.h"
#include "data/usage_reports.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "host/stat_repair.h"
#include "module/castle/adoption.h"
#include "module/castle/death.h"
#include "module/castle/fights.h"
#include "module/castle/forest.h"
#include "module/castle/ghost.h"
#include "module/castle/grounds.h"
#include "module/castle/stats_screen.h"
#include "module/castle/visit.h"
#include "platform/process/clock.h"
#include "platform/process/random.h"
#include "platform/terminal/door_kit.h"

namespace castle {

namespace {

using display::Blank_Lines;
using display::Print_Line;
using display::Print_Text;

// Applies to each of the three counted events separately. The texts in Run_With_Quota spell out
// the 5, so a new value has to be changed there too.
constexpr int Quota_Per_Visit = 5;

void Show_Entrance_Text() {
  Blank_Lines(1);
  Print_Line("  `$Welcome to the `0Drevmoor Castle, `@" + Visit.Greeting_Name);
  Print_Line("  `@-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
  Blank_Lines(1);
  Print_Line("  `%While wandering through the `0Forest, `%you fight your way through");
  Print_Line("  an overgrown area of hedges.  You find yourself in the courtyard");
  Print_Line("  of a very old-looking, mysterious `2Castle!  `%Sounds of wailing can");
  Print_Line("  be heard coming from inside.  You are trembling a little  `6... ");
  Blank_Lines(1);
  Print_Line("     `%You approach the `@Drevmoor Castle's `%rusted iron gate.");
  Blank_Lines(1);
  Print_Line("   `%What would you like to do?");
  Print_Line("   `@[`$E`@] `%- `!Enter the `@Castle");
  Print_Line("   `@[`$W`@] `%- `!Walk around to the side of the `@Castle");
  Print_Line("   `@[`$V`@] `%- `!View your Stats ");
  Print_Line("   `@[`$L,Q`@] `%- `!Leave this place. Return to `@VARN`%.");
  Blank_Lines(1);
}

void Show_Castle_Options() {
  Print_Line("    `#These are your options inside the Castle:  Pick one.");
  Blank_Lines(1);
  Print_Line("    `%1: `0Visit the Ghost. `%2,V: `0View your Stats. ");
  Print_Line("    `%3: `0View Usage Reports. `%4:  `0Fight an Ogre. ");
  Print_Line("    `%5: `0Fight a Vampire. `%6 or Q: `0Return to `@VARN.");
  Print_Line("    `%X: `#Run back to Town  `0(Skips normal exit stuff) ");
  if (data::Config.Test_Board) Print_Line("    `$8: `%Execute Adopt Child. ");
  Blank_Lines(1);
}

// Runs the event unless this visit has already used it up.
void Run_With_Quota(const std::string& event_name, uint8_t& uses, void (*event)()) {
  Blank_Lines(1);
  // Tested before the count goes up: 0 to 4 earlier uses let the event run, and 5 turns it away
  // with the counter unchanged.
  if (uses >= Quota_Per_Visit) {
    Print_Line("  `!You have used up your quota of `$5 `0" + event_name + " `!event uses ");
    Print_Line("  `!for this visit.  Try something else. Returning to Events Menu.");
    Blank_Lines(1);
    Print_Line("  `!The `0" + event_name + " Event `!was used `$" + display::Int_To_Str(uses) +
               " `!times during this visit.");
    platform::Delay_Ms(2500);
    return;
  }
  Print_Line("  `@NOTICE:  `!Players are allowed to use the `0" + event_name + " ");
  Print_Line("  `!event `$5 `%times per visit. ");
  Blank_Lines(1);
  // Raised before the event starts, so the use is counted even if the event never returns, and the
  // line below numbers uses from 1. The counter is a reference into Visit, so it lasts beyond this
  // call.
  ++uses;
  Print_Line("  `!This will be `0" + event_name + " Event `!usage #`$" + display::Int_To_Str(uses) +
             ".");
  event();
}

// The sysop's (or the test board's) offer of one last screen; Enter answers no.
void Offer_Last_Look(const std::string& question, const std::string& skipped, void (*show)()) {
  Blank_Lines(1);
  Print_Text(question);
  if (host::Yes_No_Key()) {
    Print_Line("`%Yes");
    platform::Delay_Ms(1500);
    // Runs on a yes alone; both answers return to the caller, so a second offer can follow the
    // first.
    show();
  } else {
    Print_Line("`%No");
    Blank_Lines(1);
    Print_Line(skipped);
  }
}

}  // namespace

void Entrance_Menu() {
  // Keeps at most the first 20 characters for the greeting; a shorter or empty name is taken
  // whole.
  Visit.Greeting_Name = host::Player_Record.Varn_Player.Name.substr(0, 20);
  // Taken at the start of the visit, so that Owns_Horse has it when the player walks around the
  // castle.
  Visit.Horse_Flag = host::Player_Record.Varn_Player.Horse == host::Owns_A_Horse;
  // Viewing the stats is the one choice that comes back round to the menu; the others leave the
  // loop through calls that do not return.
  for (;;) {
    Show_Entrance_Text();
    Print_Text("     `%What is your choice?  `0{`$EWVLQ`0} ");
    char key = display::Get_Key_In_Set("EWVLQ");
    host::Echo_Choice(key);
    platform::Delay_Ms(2500);
    switch (key) {
      case 'E':
        // There is no break, so the case depends on Castle_Menu never returning; a return would
        // run on into the walk outside.
        Castle_Menu();  // never returns
      case 'W':
        Explore_Outside();
        // The walk goes straight to the departure without the forking path, which belongs to L and
        // Q. Here too a return would run on into the next case.
        Depart();  // never returns
      case 'V':
        Show_Stats();
        platform::Delay_Ms(1500);
        host::More_Prompt();
        Print_Line("  `Reloading IGM's Main Menu screen.");
        Blank_Lines(1);
        break;
      default:  // L or Q
        // Must come before Depart, which ends the program; the fork's healing and forest fights
        // would otherwise never happen.
        Forking_Path();
        Depart();
    }
  }
}

// The loop has no exit of its own. Choices 6 and Q end in Depart and X in Fast_Exit, while the
// other cases lead back to the options.
void Castle_Menu() {
  Blank_Lines(1);
  Print_Line("  `%You pull open the old, rusted gate, and enter the `#Castle.");
  Blank_Lines(1);
  Print_Line("  `%Sometime recently, the layout of the `#Castle `%has changed.");
  Print_Line("  `%You recall the news that new monsters are moving into it, ");
  Print_Line("  `%you can see at least one new hallway is under construction.");
  Print_Line("  `%Soon you can try fighting the `@Troll `%in his lair. And one ");
  Print_Line("  `%day, perhaps you can challenge the `@Vampire `%in the dungeon.");
  Blank_Lines(1);
  for (;;) {
    Show_Castle_Options();
    Print_Text("  `$What is your choice? `![`01,2,3,4,5,6,8,Q,X`!] ");
    char key = display::Get_Key_In_Set("1234568QVX");
    host::Echo_Choice(key);
    switch (key) {
      case '1':
        // Each counted event passes its own counter in Visit, so using up the ghost leaves both
        // fights open.
        Run_With_Quota("Castle Ghost", Visit.Ghost_Uses, Castle_Ghost_Event);
        break;
      case '2':
      case 'V':
        Show_Stats();
        platform::Delay_Ms(1500);
        host::More_Prompt();
        break;
      case '3':
        data::Show_Usage_Reports();
        platform::Delay_Ms(1500);
        break;
      case '4':
        Run_With_Quota("Ogre Fight", Visit.Ogre_Uses, Ogre_Fight_Event);
        break;
      case '5':
        Run_With_Quota("Vampire Fight", Visit.Vampire_Uses, Vampire_Fight_Event);
        break;
      case '6':
      case 'Q':
        // Without a break, this relies on Depart not returning; otherwise leaving would run on
        // into the adoption below.
        Depart();  // never returns
      case '8':
        Adopt_Child();
        Blank_Lines(1);
        Print_Line("  `0Running the Explore_Outside process in 2.5 seconds.");
        platform::Delay_Ms(2500);
        Explore_Outside();
        Print_Line("  `0Notice: Running Castle Events Menu in 3 seconds.");
        platform::Delay_Ms(3000);
        continue;  // straight back to the options, without the blank line
      default:  // X
        Blank_Lines(1);
        Print_Line("  `!So you want to leave this wondrous `#Castle, `!and in a");
        Print_Line("  `@big hurry, `!huh?  OK-dokey, your wish is granted.  Don't ");
        Print_Line("  `!forget to change your undies if the `#Castle `!denizens ");
        Print_Line("  `!scared you into wetting yourself `%<G>. `#Goodbye. ");
        Blank_Lines(1);
        platform::Delay_Ms(2000);
        // Called in place of Depart, so the forest draw, the repairs and the last looks written
        // there are not run from here.
        Fast_Exit();
    }
    Blank_Lines(1);
  }
}

// Order matters here: the forest event may still change the player, then the statistics are
// repaired, both records are saved, and after that come the optional screens and the end of the
// program.
void Depart() {
  // A dead player gets neither the forest event nor the reassuring text, but is still repaired,
  // saved and reported.
  if (host::Player_Record.Varn_Player.Dead != host::Player_Dead) {
    uint32_t draw = platform::Random(3);
    // One draw in three brings the event; Forced_Forest_Event brings it whatever the draw.
    if (draw == 1 || Visit.Forced_Forest_Event) {
      Weird_Forest_Event();
    } else {
      Blank_Lines(1);
      Print_Line("  `!As you depart the `#Castle Grounds, `!you somehow feel assured ");
      Print_Line("  `!that the dreaded `@Red Dragon's `#Poop `!will not ensare you `3...");
      Blank_Lines(1);
      platform::Delay_Ms(3000);
    }
  }

  Print_Line("  `$= = = = = = = = = = = = = = = = = = = = = = = = = = = = = =");
  Blank_Lines(1);
  Print_Line("  `!Checking your `@VARN `!stats for `#Negative/Over-Range `!values `%...");
  Blank_Lines(1);
  // The repairs stand between the last event and the save, so the stored record holds the
  // corrected values.
  host::Repair_Negative_Stats();
  host::Repair_Over_Range_Stats();
  host::Save_Host_Player();
  // Set ahead of the call below, so the flag is already true while the module's record and the
  // report are written.
  Visit.Departing = true;
  data::Save_Player_Record_And_Report();

  // A refused visit is over the limit and is offered nothing, not even to the sysop.
  bool within_limit = data::Player_Db.Igm_Player.Visits_Today <= data::Config.Igm_Config.Max_Visits;
  // The limit itself still counts as within: with Max_Visits at 3, a Visits_Today of 3 is offered
  // the screens and 4 is not.
  if (within_limit && (data::Config.Test_Board || data::Config.Sysop_Playing)) {
    // Comes after the repairs and saves, so the stats screen shows the final state. The two offers
    // are independent, and a no to this one still leads to the next.
    Offer_Last_Look("  `0Do you wish to see the `!Stats Screen? `%[`!y`%/`!N`%] ",
                    "    `%Skipping display of your final VARN/IGM Stats.", Show_Stats);
    Offer_Last_Look("  `0Do you wish to see the `!IGM Usage Reports? `%[`!y`%/`!N`%] ",
                    "    `%Skipping display of the IGM Usage Reports.", data::Show_Usage_Reports);
  }

  Blank_Lines(1);
  Print_Line("  `!Thanks for using `$The Drevmoor Castle `!VARN IGM today. ");
  Print_Line("  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Blank_Lines(1);
  Print_Line("  `!You find your way back into Town.  You wonder when you ");
  Print_Line("  `!will have the courage to risk exploring the `#Castle `!again. ");
  Blank_Lines(1);
  // Waits for the player before the door closes, so the farewell can be read.
  host::More_Prompt();
  // Both menus count on this call not returning, since their cases that end in Depart have no
  // break behind them.
  door::Door_End(0);
}

}  // namespace castle
