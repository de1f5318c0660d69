// The two repair passes over VARN's player record, run before a visit and when the player
// leaves: impossible negative values first, then values above the game's ranges, each
// repair announced; and the test board's return of a dead player to life.
#include "host/stat_repair.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "platform/process/clock.h"
#include "platform/process/run_log.h"

namespace host {
namespace {

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Int_To_Str;
using display::Print_Line;

// Corrects the player record in memory in two passes that work alike: each field is tested against
// one bound, replaced when it fails, announced on screen and counted in a Pass. A pass that
// changed something logs the count, saves the record once and shows a summary; one that changed
// nothing returns without saving. The values the negative pass hands out all lie within the limits
// of the over-range pass, so running them in that order never repairs a field twice. The
// test-board restoration changes memory only, so its caller has to save afterwards.
constexpr int32_t Over_Range_Cap = 32000;
// Lies below the int32_t maximum of 2,147,483,647, so a field can still hold a value above the cap
// and be caught: 2,100,000,000 is cut to 2,000,000,000.
constexpr int32_t Two_Billion = 2000000000;

// Counts the repairs of one pass and gives its pauses.
struct Pass {
  // Runs over the whole pass without being reset at a pause, and also decides at the end whether
  // there is anything to save.
  int count = 0;
  void Repaired(const std::string& notice) {
    Print_Line(notice);
    if (count < 255) ++count;
  }
  // Waits once the pass has made a repair, even if none was made since the last pause; a pass
  // without repairs runs through with no delay.
  void Pause() const {
    if (count >= 1) platform::Delay_Ms(1500);
  }
};

// A reset value for a 16-bit field: a very high level would overflow the field, so the
// product is held at the cap the over-range pass enforces.
int16_t Reset_16(int32_t factor, int16_t level) {
  // The product is formed in 32 bits, where even 12 * 32767 = 393,204 fits, and is narrowed only
  // after the cap. Level 5 with factor 10 gives 50; level 4000 would give 40,000 and is held at
  // 32,000.
  return static_cast<int16_t>(std::min<int32_t>(factor * level, Over_Range_Cap));
}

}  // namespace

void Repair_Negative_Stats() {
  Varn_Player_Rec& p = Player_Record.Varn_Player;
  Pass pass;
  // Level comes first because it multiplies the reset values below: a level of -2 would turn 10 *
  // level into -20, another negative. It is also the one field here for which zero counts as
  // invalid.
  if (p.Level < 0) {
    p.Level = 1;
    pass.Repaired("  `@NOTICE:  `!Repaired Negative `0Game Level.  `!RESET to `0Level `$1. ");
  } else if (p.Level == 0) {
    p.Level = 1;
    pass.Repaired("  `@NOTICE:  `!Your `0Game Level `!was set to `%Zero.  `!RESET to `0Level `$1.");
  }
  // At least 1 from here on, but possibly above 12, because the upper limit belongs to the other
  // pass.
  const int16_t level = p.Level;
  // The field is changed through its reference before the notice is built, so the notice shows the
  // new value.
  auto reset_16 = [&](int16_t& field, int32_t factor, const std::string& what) {
    if (field >= 0) return;
    field = Reset_16(factor, level);
    pass.Repaired("  `@NOTICE:  `!Repaired Negative `0" + what + "`!RESET to `$" + Int_To_Str(field) + ". ");
  };
  auto reset_32 = [&](int32_t& field, int32_t factor, const std::string& what, const std::string& unit) {
    if (field >= 0) return;
    // Needs no cap: the largest factor, 200, times the largest int16_t level, 32767, is 6,553,400,
    // well inside int32_t.
    field = factor * level;
    pass.Repaired("  `@NOTICE:  `!Repaired Negative `0" + what + "`!RESET to `$" + Int_To_Comma_Str(field) +
                  " `!" + unit + ". ");
  };
  auto zero_16 = [&](int16_t& field, const std::string& what) {
    if (field >= 0) return;
    field = 0;
    pass.Repaired("  `@NOTICE:  `!RESET Negative `0" + what + " `!to `0Zero.");
  };
  auto zero_8 = [&](int8_t& field, const std::string& what) {
    if (field >= 0) return;
    field = 0;
    pass.Repaired("  `@NOTICE:  `!RESET Negative `0" + what + " `%Skill Points `!to `0Zero.");
  };
  // Only a negative count becomes 1; a count of 0 is valid and stays 0.
  auto one_8 = [&](int8_t& field, const std::string& what) {
    if (field >= 0) return;
    field = 1;
    pass.Repaired("  `@NOTICE:  `!RESET Negative `0" + what + " `%Skill Use Points `!to `$1.");
  };

  // At level 3, hit points of -7 become 30. Hit points of 0 stay 0, and Fast_Exit depends on that
  // to recognise a dead player.
  reset_16(p.Hit_Points, 10, "Hit-Points.  ");
  reset_16(p.Hit_Max, 10, "Max Hit-Points.  ");
  reset_16(p.Strength, 10, "Strength Points.  ");
  reset_16(p.Charm, 10, "Charm Points.  ");
  reset_16(p.Defense, 12, "Defense Points.  ");
  reset_32(p.Gold, 200, "Gold in Hand. ", "Coins");
  reset_32(p.Bank, 200, "Gold in Bank. ", "Coins");
  reset_32(p.Experience, 50, "Exp. Points. ", "Points");
  reset_16(p.Forest_Fights, 4, "Forest Fights. Points. ");
  pass.Pause();
  reset_16(p.Player_Fights, 2, "Player Fights. ");
  zero_16(p.Player_Kills, "Player Kills");
  zero_16(p.Lays, "Lay Points");
  zero_16(p.Kids, "Kids");
  zero_16(p.Games_Won, "Games Won");
  // A fixed 10, not scaled by level like the resets above.
  if (p.Gems < 0) {
    p.Gems = 10;
    pass.Repaired("  `@NOTICE:  `!RESET Negative `0Gems `!to `$10 `0Gems.");
  }
  zero_16(p.Armour_Num, "Armour Number");
  zero_16(p.Weapon_Num, "Weapon Number");
  zero_8(p.Skill_Death_Knight, "Death Knight");
  zero_8(p.Skill_Mystical, "Mystical");
  pass.Pause();
  zero_8(p.Skill_Thieving, "Thieving");
  one_8(p.Uses_Death_Knight, "Death Knight");
  one_8(p.Uses_Mystical, "Mystical");
  one_8(p.Uses_Thieving, "Thieving");

  if (pass.count == 0) return;
  platform::Log_Event("stat repair: " + std::to_string(pass.count) + " negative value" + (pass.count == 1 ? "" : "s") + " reset");
  Save_Host_Player();
  Blank_Lines(1);
  Print_Line("  `0Finished repairing any negative `@VARN `0Stats that you had");
  Print_Line("  `0today.  Fixed `$" + Int_To_Str(pass.count) + " `!invalid Stats.");
  Blank_Lines(1);
  Print_Line("  `0Returning to normal IGM operations in `$3 `0seconds.");
  Blank_Lines(1);
  platform::Delay_Ms(3000);
}

// The fields could be tested in another order here, since each cap is a constant and none depends
// on Level. Negative values pass through untouched.
void Repair_Over_Range_Stats() {
  Varn_Player_Rec& p = Player_Record.Varn_Player;
  Pass pass;
  if (p.Level > 12) {
    p.Level = 12;
    pass.Repaired("  `@NOTICE:  `!Repaired Over-Range `0Game Level. `!RESET to `0Level `$12. ");
  }
  auto cap_32 = [&](int32_t& field, const std::string& what, const std::string& unit) {
    if (field <= Two_Billion) return;
    field = Two_Billion;
    pass.Repaired("  `@NOTICE:  `!Repaired Over-Range `0" + what + " `!RESET to `$Two Billion `!" + unit + ". ");
  };
  auto cap_number = [&](int16_t& field, const std::string& what) {
    if (field <= 15) return;
    field = 15;
    pass.Repaired("  `@NOTICE:  `!RESET Over-Range `0" + what + " `!to `$15.");
  };
  // An int8_t ends at 127, so this catches 101 to 127. The kind changes only the wording, which
  // lets skill points and use points share one limit.
  auto cap_skill = [&](int8_t& field, const std::string& what, const std::string& kind) {
    if (field <= 100) return;
    field = 100;
    pass.Repaired("  `@NOTICE:  `!RESET Over-Range `0" + what + " `%" + kind + " `!to `$100.");
  };
  // An int16_t ends at 32,767, so this catches 32,001 to 32,767 and leaves 767 of headroom below
  // the end of the type.
  auto cap_16 = [&](int16_t& field, const std::string& what) {
    if (field <= Over_Range_Cap) return;
    field = static_cast<int16_t>(Over_Range_Cap);
    pass.Repaired("  `@NOTICE:  `!RESET Over-Range `0" + what + " `!down to `$32,000.");
  };

  cap_32(p.Gold, "Gold in Hand.", "Coins");
  cap_32(p.Bank, "Gold in Bank.", "Coins");
  cap_32(p.Experience, "Exp. Points.", "Points");
  cap_number(p.Armour_Num, "Armour Number");
  cap_number(p.Weapon_Num, "Weapon Number");
  cap_skill(p.Skill_Death_Knight, "Death Knight", "Skill Points");
  cap_skill(p.Skill_Mystical, "Mystical", "Skill Points");
  cap_skill(p.Skill_Thieving, "Thieving", "Skill Points");
  cap_16(p.Hit_Points, "Hit-Points");
  cap_16(p.Hit_Max, "Max Hit-Points");
  pass.Pause();
  cap_16(p.Forest_Fights, "Forest Fights");
  cap_16(p.Player_Fights, "Player Fights");
  cap_16(p.Defense, "Defense Points");
  cap_16(p.Strength, "Strength Points");
  cap_16(p.Charm, "Charm Points");
  cap_16(p.Gems, "Gems");
  cap_16(p.Lays, "Lays");
  cap_16(p.Games_Won, "Games Won");
  cap_16(p.Kids, "Kids");
  cap_16(p.Player_Kills, "Player Kill Points");
  pass.Pause();
  cap_skill(p.Uses_Death_Knight, "Death Knight", "Skill Use Points");
  cap_skill(p.Uses_Mystical, "Mystical", "Skill Use Points");
  cap_skill(p.Uses_Thieving, "Thieving", "Skill Use Points");
  pass.Pause();

  if (pass.count == 0) return;
  platform::Log_Event("stat repair: " + std::to_string(pass.count) + " over-range value" + (pass.count == 1 ? "" : "s") + " capped");
  Save_Host_Player();
  Blank_Lines(1);
  Print_Line("  `0Finished limited repair of any Over-Range `@VARN `0Stats that you ");
  Print_Line("  `0had today.  Fixed `$" + Int_To_Str(pass.count) + " `!invalid Stats.");
  Blank_Lines(1);
  Print_Line("  `%This IGM only repairs these VARN stats if they have invalid values: ");
  Print_Line("    `!Experience, Gold stats, Skill Points stats, Armour Number, ");
  Print_Line("    `!Weapon Number, HitPoints, Max HitPoints, Forest Fights, Player ");
  Print_Line("    `!Fights, Defense Points, Strength Points, Charm Points, Gems, ");
  Print_Line("    `!Lays, Games Won, Kids, Game Level, and Player Kills.");
  Blank_Lines(1);
  Print_Line("  `!Skill Use Points `%fields are not allowed to go over ");
  Print_Line("  `$100 `%points, as of `#Dec. 11, 2006. ");
  Blank_Lines(1);
  Print_Line("  `0Returning to normal IGM operations in `$3 `0seconds.");
  Blank_Lines(1);
  platform::Delay_Ms(3000);
}

// Does not ask whether the player is dead: on a test board a living player is healed to Hit_Max as
// well. The record and the visit's flag change together, or the farewell in Fast_Exit would
// disagree with the saved record. Killed_Today in the module's own record is left as it was.
void Restore_Test_Player(bool test_board, bool& player_is_dead) {
  if (!test_board) return;
  Player_Record.Varn_Player.Hit_Points = Player_Record.Varn_Player.Hit_Max;
  Player_Record.Varn_Player.Dead = Player_Alive;
  player_is_dead = false;
  Blank_Lines(1);
  Print_Line("  `0  Castle Brenhal player is restored to life for igm tests.");
  Print_Line("  `0  Have a nice day, and come back again soon to the Castle.");
  Blank_Lines(1);
  More_Prompt();
}

}  // namespace host
