// The player's two-page status screen (VARN's statistics, then the module's day
// counters, this visit's event uses and the once-a-day flags) and the credits screen
// that opens every admitted visit with the ordinal of the visit.
#include "module/castle/stats_screen.h"

#include <cstdint>
#include <string>

#include "data/config.h"
#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "module/castle/visit.h"
#include "module/core/module_identity.h"
#include "platform/process/clock.h"
#include "platform/terminal/door_kit.h"

namespace castle {

namespace {

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Int_To_Str;
using display::Print_Line;
using display::Print_Text;

const char* const Rule_Line =
    "  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
// The DOS character set's small square that opens each credit group.
const std::string Credit_Mark = "  `@\xFE `$";

// One screen row: the left item where the cursor stands, the right item at its column.
void Row(const std::string& left, int column, int row, const std::string& right) {
  // The left item goes wherever the cursor is, while the right one goes to a fixed row. The row
  // passed must therefore be the line the cursor is already on, or the two halves come apart.
  Print_Text(left);
  display::Goto_XY(column, row);
  Print_Line(right);
}

// A class other than the three known ones shows as None.
std::string Class_Title(uint8_t skill_class) {
  switch (skill_class) {
    case host::Class_Death_Knight: return "`0Death Knight ";
    case host::Class_Mystical: return "`0Mystical ";
    case host::Class_Thieving: return "`0Thieving ";
    default: return "`0None ";
  }
}

// Zero takes the gained label. The number is passed on with its sign, so a loss is formatted from
// the negative value.
std::string Gained_Or_Lost(int32_t value, const std::string& lost, const std::string& gained) {
  return (value < 0 ? lost : gained) + Int_To_Comma_Str(value);
}

// Zero and negative values both show as None; commas chooses between the grouped and the plain
// number format.
std::string Positive_Or_None(int32_t value, const std::string& label, bool commas) {
  if (value > 0) return label + "`%" + (commas ? Int_To_Comma_Str(value) : Int_To_Str(value));
  return label + "`0None.";
}

// The 5 is fixed text here, not read from the configuration, so a change of the limit elsewhere
// must be made here too.
std::string Uses_Of_Five(int uses, const std::string& label) {
  if (uses != 0) return label + "`$" + Int_To_Str(uses) + " `%of `@5";
  return label + "`0None.";
}

std::string Flag_Text(bool set) { return set ? "`@YES! " : "`0Nope"; }

// Shows one skill with its uses for today. The None text appears only when neither points nor uses
// are above zero: 0 points with 2 uses still prints the 0. From 40 points on, the skill is marked
// as mastered.
void Skill_Row(int row, const std::string& label, const std::string& none_text, int8_t points,
               int8_t uses, int none_column) {
  int column = 40;
  if (points > 0 || uses > 0) {
    std::string left = label + Int_To_Str(points);
    if (points >= 40) left += " `!(`#MASTERED`!)";
    Print_Text(left);
  } else {
    Print_Text(none_text);
    column = none_column;
  }
  // The absolute column lines up the uses whatever the length of the text before it. The uses are
  // printed in both cases, also after the None text.
  display::Goto_XY(column, row);
  Print_Line("`0Uses Today`%: `$" + Int_To_Str(uses));
}

// The row numbers are absolute and follow the printed lines: the title and the rule take rows 1
// and 2, the paired items rows 3 to 12, a blank line row 13 and the skills rows 14 to 16. A line
// added or removed in between means renumbering the rows below it.
void Stats_Page_One() {
  const host::Varn_Player_Rec& p = host::Player_Record.Varn_Player;
  const data::Igm_Player_Rec& igm = data::Player_Db.Igm_Player;
  std::string date = display::Date_Text();
  std::string time = display::Time_Text();
  door::Door_Clear_Screen();
  Print_Line("  `$  " + p.Name + "'" + "`%s Stats `6...     `!" + date + "     `@" + time);
  Print_Line(Rule_Line);

  Row("  `!Experience   `#: `0" + Int_To_Comma_Str(p.Experience), 36, 3,
      "  `%Adoptions Today`#: `$" + Int_To_Str(igm.Adoptions_Today));
  Row("  `!Game Level   `#: `0" + Int_To_Str(p.Level), 36, 4,
      "  `!Hit Points     `#: `0" + Int_To_Comma_Str(p.Hit_Points) + " `!of `0" +
          Int_To_Comma_Str(p.Hit_Max));
  Row("  `!Forest Fights`#: `0" + Int_To_Comma_Str(p.Forest_Fights), 36, 5,
      "  `!Player Fights  `#: `0" + Int_To_Comma_Str(p.Player_Fights));
  Row("  `%Gold on Hand `#: `0" + Int_To_Comma_Str(p.Gold), 36, 6,
      "  `%Gold in Bank   `#: `0" + Int_To_Comma_Str(p.Bank));
  // The label has one more space for a weapon number below 10, so that [5] and [12] end in the
  // same column; the armour row does the same.
  Row("  `!Strength     `#: `0" + Int_To_Comma_Str(p.Strength) + "         ", 36, 7,
      std::string(p.Weapon_Num < 10 ? "  `!Weapon  `@[`$" : "  `!Weapon `@[`$") +
          Int_To_Str(p.Weapon_Num) + "`@]    `#: `0" + p.Weapon_Name);
  Row("  `!Defense      `#: `0" + Int_To_Comma_Str(p.Defense), 36, 8,
      std::string(p.Armour_Num < 10 ? "  `!Armour  `@[`$" : "  `!Armour `@[`$") +
          Int_To_Str(p.Armour_Num) + "`@]    `#: `0" + p.Armour_Name);
  Row("  `!Charm        `#: `0" + Int_To_Comma_Str(p.Charm), 36, 9,
      "  `!Gems           `#: `0" + Int_To_Comma_Str(p.Gems));
  Row("  `!Kills        `#: `0" + Int_To_Comma_Str(p.Player_Kills), 36, 10,
      "  `!Lays           `#: `0" + Int_To_Comma_Str(p.Lays));
  Row(p.Kids > 0 ? "  `!Children     `#: `0" + Int_To_Comma_Str(p.Kids)
                 : std::string("  `!Children     `#: `0None."),
      36, 11,
      "  `%Visits Today   `#: `$" + Int_To_Str(igm.Visits_Today) + " `%of `!" +
          Int_To_Str(data::Config.Igm_Config.Max_Visits));
  // The lookup must come before Spouse_Name is read. A single space in that field means no spouse,
  // and only that exact value shows as NOT MARRIED.
  host::Find_Spouse_Name();
  std::string spouse = host::Player_Record.Spouse_Name == " " ? std::string("`@NOT MARRIED")
                                                              : host::Player_Record.Spouse_Name;
  Row("`0  Spouse's Name`#: `!" + spouse, 36, 12,
      "  `$Skills Class   `#: " + Class_Title(p.Skill_Class));

  // Fills row 13, so that the cursor stands on row 14 when the first skill row is drawn.
  Blank_Lines(1);
  Skill_Row(14, "  `0Death Knight Skills`%: `$", "  `0Death Knight Skills`%: `!None.",
            p.Skill_Death_Knight, p.Uses_Death_Knight, 40);
  Skill_Row(15, "  `0    Mystical Skills`%: `$", "  `0    Mystical Skills`%: `!None.",
            p.Skill_Mystical, p.Uses_Mystical, 40);
  Skill_Row(16, "  `0    Thieving Skills`%: `$", "  `0    Thieving Skills`%: `!None.",
            p.Skill_Thieving, p.Uses_Thieving, 38);

  Blank_Lines(1);
  // Departing picks between the two horse lines; Prepare_Visit clears it, so the stable line is
  // the one shown until something sets it. A player without a horse gets neither.
  if (p.Horse == host::Owns_A_Horse) {
    if (Visit.Departing)
      Print_Line("  `!You are departing the `$Drevmoor Castle, `!riding your `$Horse.");
    else
      Print_Line("  `!Your `$Horse `!is eating `%Oats `!in the castle's stable.");
  }
  if (host::Node_Info.Has_Fairy) Print_Line("  `0You have a `!Fairy `0sleeping in your pocket.");
  Blank_Lines(1);
  Print_Line("  `!Showing second IGM Stats Screen after Pause prompt.");
  host::More_Prompt();
}

// Mixes two sources: the Today fields come from the module's player record and cover the day,
// while the use counters come from Visit and start at zero with each visit. The title and the rule
// again take rows 1 and 2.
void Stats_Page_Two() {
  const host::Varn_Player_Rec& p = host::Player_Record.Varn_Player;
  const data::Igm_Player_Rec& igm = data::Player_Db.Igm_Player;
  std::string date = display::Date_Text();
  door::Door_Clear_Screen();
  Row("    `%" + p.Name + "'" + "`!s Misc. IGM Stats `6...", 36, 1, "  `0" + date);
  Print_Line(Rule_Line);

  Row(Gained_Or_Lost(igm.HitMax_Today, "  `@HitMax Lost    `#: `%", "  `!HitMax Gained  `#: `%"), 35,
      3,
      Gained_Or_Lost(igm.Strength_Today, "  `@Strength Lost   `#: `%",
                     "  `!Strength Gained `#: `%"));
  Row(Gained_Or_Lost(igm.Defense_Today, "  `@Defense Lost   `#: `%", "  `!Defense Gained `#: `%"),
      35, 4,
      igm.Charm_Today > 0 ? "  `!Charm Gained    `#: `%" + Int_To_Comma_Str(igm.Charm_Today)
                          : std::string("  `!Charm Gain/Loss `#: `0None."));
  // Experience is shown under the name Wisdom on this page.
  Row(Gained_Or_Lost(igm.Exp_Today, "  `@Wisdom Lost    `#: `%", "  `!Wisdom Gained  `#: `%"), 35,
      5, Positive_Or_None(igm.Gems_Today, "  `!Gems Found      `#: ", true));
  Row(Positive_Or_None(igm.Gold_Today, "  `!Gold Found     `#: ", true), 35, 6,
      Positive_Or_None(igm.Forest_Today, "  `!Forest Gained   `#: ", false));
  // These counters belong to this visit alone, so a second visit on the same day starts again from
  // None.
  Row(Uses_Of_Five(Visit.Ghost_Uses, "  `!Ghost Visits   `#: "), 35, 7,
      Uses_Of_Five(Visit.Ogre_Uses, "  `!Ogre Visits     `#: "));
  // Has no partner on the right, so it is printed as a plain line with no cursor move.
  Print_Line(Uses_Of_Five(Visit.Vampire_Uses, "  `!Vampire Visits `#: "));
  Blank_Lines(1);

  // These two extra lines push the rest down without harm, because everything after them is
  // printed in sequence and not at fixed rows.
  if (p.Dead == host::Player_Dead) {
    Print_Line("    `@You were `!KILLED `@while exploring `#The Drevmoor Castle!");
    Blank_Lines(1);
  }
  Print_Line("  `!Granted a Fairy by Ghost Today?   `#: " + Flag_Text(igm.Fairy_Granted_Today));
  Print_Line("  `!Rescued from Death by Angel Today?`#: " + Flag_Text(igm.Angel_Rescue_Today));
  Print_Line("  `!Rescued from Death by Fairy Today?`#: " + Flag_Text(igm.Fairy_Rescue_Today));
  // Reaper_Execution sets this flag in the module's record along with the death.
  Print_Line("  `!Was player killed today?          `#: " + Flag_Text(igm.Killed_Today));
  Blank_Lines(1);
  host::More_Prompt();
}

std::string Visit_Word(int visits) {
  // The table is indexed by visits - 1, so 1 gives the first word and 10 the last. There is no
  // check here: the caller must keep visits within 1 to 10.
  static const char* const words[] = {"first",   "second", "third", "fourth", "fifth",
                                      "sixth",   "seventh", "eigth", "ninth", "tenth"};
  return words[visits - 1];
}

}  // namespace

// Each page ends with its own prompt, so the first stays up until the player has answered.
void Show_Stats() {
  Stats_Page_One();
  Stats_Page_Two();
}

// Start_Visit calls this after the daily limit has let the player in and before the entrance menu.
// By then Prepare_Visit has counted the visit, so the number shown includes this one.
void Show_Credits() {
  // The version text begins with a space, so it can follow the castle's name directly.
  const std::string version = core::Version_Text;
  door::Door_Clear_Screen();
  Blank_Lines(1);
  Print_Line("    `@DOS VARN IGM`%: `$" + std::string("The Drevmoor Castle") + "`0" + version);
  Blank_Lines(1);
  Print_Line("    `!Compile date:  `$" + std::string("November 30, 2007."));
  Print_Line("   `0" + version + "`%: Officially released on:  `!" + "November 30th, 2007.");
  Print_Line("    `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Blank_Lines(1);

  Print_Line(Credit_Mark + "Written by: `0the Drevmoor project team");
  Print_Line("      `!Questions and bug reports: `0ask your sysop to pass them on to the team.");
  Blank_Lines(1);
  Print_Line(Credit_Mark + "Door kit: `0the door kit of the Drevmoor project team,");
  Print_Line("      `0written for this castle and its VARN host game.");
  Print_Line("      `!The adventure's idea: `0the Drevmoor project team.");
  Blank_Lines(1);
  Print_Line(Credit_Mark + "Thanks: `0to the creators of `@VARN`0, whose game this castle joins.");
  Blank_Lines(1);
  Print_Line(Credit_Mark + "Dedicated to: `0every player who braves the castle,");
  Print_Line("      `0and every sysop who keeps a board running.");
  Print_Line("      `!Rights: `0the Drevmoor project team.");
  Blank_Lines(1);
  host::More_Prompt();

  // The record is saved only when the flag really changes; a player already marked costs no write.
  if (host::Player_Record.Varn_Player.On_Now == 0) {
    host::Player_Record.Varn_Player.On_Now = 1;
    host::Save_Host_Player();
  }

  int visits = data::Player_Db.Igm_Player.Visits_Today;
  // This range guards the table in Visit_Word. A 3 gives the worded line with its ordinal, while 0
  // or 12 falls to the line with the plain number.
  if (visits >= 1 && visits <= 10) {
    Print_Line("      `0This is your `$" + Visit_Word(visits) + " `0visit today. ");
    if (visits == 10) Print_Line("      `0No more visits are allowed until tomorrow.");
  } else {
    Print_Line("      `0You have made `$" + Int_To_Str(visits) + " `0Visits `0today. ");
  }
  Blank_Lines(1);
  Print_Line("  `!Clearing screen in 4 seconds.");
  // The wait must match the 4 seconds announced in the line above.
  platform::Delay_Ms(4000);
  door::Door_Clear_Screen();
}

}  // namespace castle
