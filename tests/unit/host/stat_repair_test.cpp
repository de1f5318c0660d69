// The two repair passes: a table of records and the notices, counts, pauses and saves
// they lead to; and the test board's restoration of a dead player.
#include "host/stat_repair.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/config.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "platform/process/settings.h"
#include "support/test_support.h"

namespace {

using host::Varn_Player_Rec;
using test_support::Door_Output;
using test_support::Read_File;
using test_support::Strip_Ansi;

// A sound level-3 player: nothing in it is out of range.
Varn_Player_Rec Sound_Player() {
  // The tests start from this record and break just the fields they are about, so a notice for a
  // field they did not touch is an error. The level of 3 matters too, because several expected
  // resets are worked out from it.
  Varn_Player_Rec p;
  p.Name = "Knight";
  p.Real_Name = "Jane Doe";
  p.Level = 3;
  p.Hit_Points = 30;
  p.Hit_Max = 30;
  p.Strength = 20;
  p.Charm = 5;
  p.Defense = 15;
  p.Gold = 100;
  p.Bank = 1000;
  p.Experience = 500;
  p.Forest_Fights = 10;
  p.Player_Fights = 3;
  p.Gems = 2;
  p.Armour_Num = 3;
  p.Weapon_Num = 3;
  p.Skill_Death_Knight = 10;
  p.Uses_Death_Knight = 1;
  return p;
}

// Fixture that gives the repair passes a file to save into. The tests fill the player record in
// memory themselves, run a pass, and then compare memory, door output and the second record of
// PLAYER.DAT.
class Stat_Repair : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    player_dat = host::Paths.Player_Dat_Path;
    // Record numbers count from 0, so player 1 owns the second record and the file needs room for
    // two. The zero bytes also make a save visible, since a sound player does not encode to zeros.
    test_support::Write_File(player_dat, std::string(2 * host::Varn_Record_Size, '\0'));
    host::Node_Info.Player_Record_No = 1;
    // No test here reads the record from the file, so the flag is set by hand to say that one is
    // loaded.
    host::Player_Record.Host_Record_Read = true;
  }
  // Cuts out the second record, the one Player_Record_No names. A file shorter than one record
  // makes substr throw, which fails the test.
  std::string Saved_Record() { return Read_File(player_dat).substr(host::Varn_Record_Size, host::Varn_Record_Size); }
  std::string player_dat;
};

// One row of the table: set breaks a sound player, both passes run, and check looks at the outcome
// twice, first in memory and then in the record decoded from disk.
struct Repair_Case {
  const char* what;
  // Runs on a level 3 player. Unless it changes the level, amounts that depend on the level are
  // reset for 3: gold and bank at 200 a level give 600. Experience goes by 50 a level, so level 12
  // gives 12 * 50 = 600.
  std::function<void(Varn_Player_Rec&)> set;
  std::function<void(const Varn_Player_Rec&)> check;
  std::vector<std::string> notices;  // in order, plain text
  // In each row the two counts add up to the number of notices, because a repaired field writes
  // one line and adds one to its pass.
  int negative_count;                // repairs of the first pass
  int over_count;                    // of the second
};

TEST_F(Stat_Repair, TableOfRecords) {
  // The level is repaired before the amounts that use it: level 0 with gold -5 becomes level 1
  // with 200 coins, not 0. A skill byte of 200 reads as 200 - 256 = -56 in an int8_t, so it is
  // negative rather than over 100. In the last row the first pass still sees level 5000: gold
  // becomes 200 * 5000 = 1,000,000, while the hit points, too large for their field, stop at
  // 32,000. The second pass then lowers the level to 12.
  const std::vector<Repair_Case> cases = {
      {"level 0 and gold -5",
       [](Varn_Player_Rec& p) { p.Level = 0; p.Gold = -5; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Level, 1); EXPECT_EQ(p.Gold, 200); },
       {"  NOTICE:  Your Game Level was set to Zero.  RESET to Level 1.",
        "  NOTICE:  Repaired Negative Gold in Hand. RESET to 200 Coins. "},
       2, 0},
      {"negative level",
       [](Varn_Player_Rec& p) { p.Level = -4; p.Hit_Points = -1; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Level, 1); EXPECT_EQ(p.Hit_Points, 10); },
       {"  NOTICE:  Repaired Negative Game Level.  RESET to Level 1. ",
        "  NOTICE:  Repaired Negative Hit-Points.  RESET to 10. "},
       2, 0},
      {"level 3 and bank -1",
       [](Varn_Player_Rec& p) { p.Bank = -1; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Bank, 600); },
       {"  NOTICE:  Repaired Negative Gold in Bank. RESET to 600 Coins. "}, 1, 0},
      {"experience -1 at level 12",
       [](Varn_Player_Rec& p) { p.Level = 12; p.Experience = -1; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Experience, 600); },
       {"  NOTICE:  Repaired Negative Exp. Points. RESET to 600 Points. "}, 1, 0},
      {"comma value", [](Varn_Player_Rec& p) { p.Level = 10; p.Gold = -1; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Gold, 2000); },
       {"  NOTICE:  Repaired Negative Gold in Hand. RESET to 2,000 Coins. "}, 1, 0},
      {"sixteen-bit resets",
       [](Varn_Player_Rec& p) {
         // Six repairs in one pass at level 3. Hit_Points is not broken here, so it must give no
         // notice even though its maximum does.
         p.Hit_Max = -1; p.Strength = -2; p.Charm = -3; p.Defense = -4; p.Forest_Fights = -5; p.Player_Fights = -6;
       },
       [](const Varn_Player_Rec& p) {
         EXPECT_EQ(p.Hit_Max, 30); EXPECT_EQ(p.Strength, 30); EXPECT_EQ(p.Charm, 30);
         EXPECT_EQ(p.Defense, 36); EXPECT_EQ(p.Forest_Fights, 12); EXPECT_EQ(p.Player_Fights, 6);
       },
       {"  NOTICE:  Repaired Negative Max Hit-Points.  RESET to 30. ",
        "  NOTICE:  Repaired Negative Strength Points.  RESET to 30. ",
        "  NOTICE:  Repaired Negative Charm Points.  RESET to 30. ",
        "  NOTICE:  Repaired Negative Defense Points.  RESET to 36. ",
        "  NOTICE:  Repaired Negative Forest Fights. Points. RESET to 12. ",
        "  NOTICE:  Repaired Negative Player Fights. RESET to 6. "},
       6, 0},
      {"gems -3 become 10",
       [](Varn_Player_Rec& p) { p.Gems = -3; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Gems, 10); },
       {"  NOTICE:  RESET Negative Gems to 10 Gems."}, 1, 0},
      {"counts to zero",
       [](Varn_Player_Rec& p) { p.Player_Kills = -1; p.Lays = -1; p.Kids = -1; p.Games_Won = -1; p.Armour_Num = -1; p.Weapon_Num = -1; },
       [](const Varn_Player_Rec& p) {
         // These fall back to zero even though the level is 3, unlike the gold, hit points and
         // fights above.
         EXPECT_EQ(p.Player_Kills, 0); EXPECT_EQ(p.Lays, 0); EXPECT_EQ(p.Kids, 0);
         EXPECT_EQ(p.Games_Won, 0); EXPECT_EQ(p.Armour_Num, 0); EXPECT_EQ(p.Weapon_Num, 0);
       },
       {"  NOTICE:  RESET Negative Player Kills to Zero.", "  NOTICE:  RESET Negative Lay Points to Zero.",
        "  NOTICE:  RESET Negative Kids to Zero.", "  NOTICE:  RESET Negative Games Won to Zero.",
        "  NOTICE:  RESET Negative Armour Number to Zero.", "  NOTICE:  RESET Negative Weapon Number to Zero."},
       6, 0},
      {"stored skill 200 is negative, 120 is over range",
       [](Varn_Player_Rec& p) { p.Skill_Mystical = static_cast<int8_t>(200); p.Skill_Thieving = 120; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Skill_Mystical, 0); EXPECT_EQ(p.Skill_Thieving, 100); },
       {"  NOTICE:  RESET Negative Mystical Skill Points to Zero.",
        "  NOTICE:  RESET Over-Range Thieving Skill Points to 100."},
       1, 1},
      {"skill uses",
       [](Varn_Player_Rec& p) { p.Uses_Death_Knight = -1; p.Uses_Mystical = 101; p.Uses_Thieving = -128; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Uses_Death_Knight, 1); EXPECT_EQ(p.Uses_Mystical, 100); EXPECT_EQ(p.Uses_Thieving, 1); },
       {"  NOTICE:  RESET Negative Death Knight Skill Use Points to 1.",
        "  NOTICE:  RESET Negative Thieving Skill Use Points to 1.",
        "  NOTICE:  RESET Over-Range Mystical Skill Use Points to 100."},
       2, 1},
      {"hit points 32,001 and 32,000",
       [](Varn_Player_Rec& p) { p.Hit_Points = 32001; p.Hit_Max = 32000; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Hit_Points, 32000); EXPECT_EQ(p.Hit_Max, 32000); },
       {"  NOTICE:  RESET Over-Range Hit-Points down to 32,000."}, 0, 1},
      {"level 13 is left by the first pass, capped by the second",
       [](Varn_Player_Rec& p) { p.Level = 13; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Level, 12); },
       {"  NOTICE:  Repaired Over-Range Game Level. RESET to Level 12. "}, 0, 1},
      {"two billion caps",
       [](Varn_Player_Rec& p) { p.Gold = 2000000001; p.Bank = 2147483647; p.Experience = 2000000000; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Gold, 2000000000); EXPECT_EQ(p.Bank, 2000000000); EXPECT_EQ(p.Experience, 2000000000); },
       {"  NOTICE:  Repaired Over-Range Gold in Hand. RESET to Two Billion Coins. ",
        "  NOTICE:  Repaired Over-Range Gold in Bank. RESET to Two Billion Coins. "},
       0, 2},
      {"item numbers over 15",
       [](Varn_Player_Rec& p) { p.Armour_Num = 16; p.Weapon_Num = 15; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Armour_Num, 15); EXPECT_EQ(p.Weapon_Num, 15); },
       {"  NOTICE:  RESET Over-Range Armour Number to 15."}, 0, 1},
      {"the 32,000 caps",
       [](Varn_Player_Rec& p) {
         // 32001 is the first value over the cap and 32767 the largest an int16_t holds. The check
         // reads two of the ten fields; the ten notices and the count of 10 cover the others.
         p.Forest_Fights = 32001; p.Player_Fights = 32001; p.Defense = 32001; p.Strength = 32001; p.Charm = 32001;
         p.Gems = 32001; p.Lays = 32001; p.Games_Won = 32001; p.Kids = 32001; p.Player_Kills = 32767;
       },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Player_Kills, 32000); EXPECT_EQ(p.Gems, 32000); },
       {"  NOTICE:  RESET Over-Range Forest Fights down to 32,000.", "  NOTICE:  RESET Over-Range Player Fights down to 32,000.",
        "  NOTICE:  RESET Over-Range Defense Points down to 32,000.", "  NOTICE:  RESET Over-Range Strength Points down to 32,000.",
        "  NOTICE:  RESET Over-Range Charm Points down to 32,000.", "  NOTICE:  RESET Over-Range Gems down to 32,000.",
        "  NOTICE:  RESET Over-Range Lays down to 32,000.", "  NOTICE:  RESET Over-Range Games Won down to 32,000.",
        "  NOTICE:  RESET Over-Range Kids down to 32,000.", "  NOTICE:  RESET Over-Range Player Kill Points down to 32,000."},
       0, 10},
      {"a reset that would overflow its field is held at 32,000",
       [](Varn_Player_Rec& p) { p.Level = 5000; p.Hit_Points = -1; p.Gold = -1; },
       [](const Varn_Player_Rec& p) { EXPECT_EQ(p.Hit_Points, 32000); EXPECT_EQ(p.Gold, 1000000); EXPECT_EQ(p.Level, 12); },
       {"  NOTICE:  Repaired Negative Hit-Points.  RESET to 32000. ",
        "  NOTICE:  Repaired Negative Gold in Hand. RESET to 1,000,000 Coins. ",
        "  NOTICE:  Repaired Over-Range Game Level. RESET to Level 12. "},
       2, 1},
  };
  // The rows share the global player record, the file and the door output, so all three are set
  // afresh before a row runs.
  for (const Repair_Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Blanking the file keeps the disk check below from passing on a record that an earlier row
    // saved.
    test_support::Write_File(player_dat, std::string(2 * host::Varn_Record_Size, '\0'));
    test_support::Clear_Door_Output();
    host::Player_Record.Varn_Player = Sound_Player();
    c.set(host::Player_Record.Varn_Player);
    host::Repair_Negative_Stats();
    // The output is copied between the passes so that the text of the second can be cut off by
    // length further down.
    std::string after_first = Strip_Ansi(Door_Output());
    // The second pass works on what the first left, so the order matters: it must see the reset
    // values, not the negative ones.
    host::Repair_Over_Range_Stats();
    c.check(host::Player_Record.Varn_Player);
    std::string text = Strip_Ansi(Door_Output());
    // The search moves forward from the last match, which makes the order of the notices part of
    // the test. It resumes at the match itself, not behind it, which is enough because no row
    // lists the same notice twice.
    size_t last = 0;
    for (const std::string& notice : c.notices) {
      size_t at = text.find(notice + "\r\n", last);
      ASSERT_NE(at, std::string::npos) << notice;
      last = at;
    }
    // The loop above finds the expected notices; this count rejects extra ones.
    EXPECT_EQ(test_support::Count(text, "NOTICE:"), c.notices.size());
    // Reads the number that follows the given words. A pass that repaired nothing prints no
    // summary, so a missing heading counts as 0; stoi stops at the space before "invalid".
    auto summary_count = [&](const std::string& t, const std::string& head) -> int {
      size_t at = t.find(head);
      if (at == std::string::npos) return 0;
      return std::stoi(t.substr(at + head.size()));
    };
    // "today.  Fixed " is also part of the second pass's wording, so this search must stay within
    // the first pass's output.
    EXPECT_EQ(summary_count(after_first, "today.  Fixed "), c.negative_count);
    EXPECT_EQ(summary_count(text.substr(after_first.size()), "had today.  Fixed "), c.over_count);
    // A pass that repaired something saved the record, with On_Now set.
    if (c.negative_count + c.over_count > 0) {
      // The decoder takes an array of exactly one record, so the bytes of the string are copied
      // into one first.
      auto saved = host::Decode_Varn_Player([&] {
        std::array<uint8_t, host::Varn_Record_Size> b{};
        std::string s = Saved_Record();
        std::copy(s.begin(), s.end(), b.begin());
        return b;
      }());
      // The test does not set On_Now itself, so the 1 comes from the pass that saved.
      EXPECT_EQ(saved.On_Now, 1);
      // The same check on the decoded bytes shows that the save came after the repairs, not before
      // them.
      c.check(saved);
    }
  }
}

TEST_F(Stat_Repair, ASoundRecordGivesNoLineAndNoSave) {
  host::Player_Record.Varn_Player = Sound_Player();
  // The file still holds zeros while the player in memory does not, so even a save of the
  // unchanged record would alter these bytes.
  std::string before = Read_File(player_dat);
  host::Repair_Negative_Stats();
  host::Repair_Over_Range_Stats();
  EXPECT_EQ(Door_Output(), "");
  EXPECT_EQ(Read_File(player_dat), before);
}

TEST_F(Stat_Repair, SummariesOfBothPasses) {
  host::Player_Record.Varn_Player = Sound_Player();
  // Level and gold belong to the first pass and Kids to the second, which gives the counts 2 and 1
  // in the lines below.
  host::Player_Record.Varn_Player.Level = 0;
  host::Player_Record.Varn_Player.Gold = -5;
  host::Player_Record.Varn_Player.Kids = 32001;
  host::Repair_Negative_Stats();
  host::Repair_Over_Range_Stats();
  std::string text = Strip_Ansi(Door_Output());
  // The line about returning in 3 seconds stands here twice, once for each pass. An empty result
  // means that the lines were found in this order.
  const char* lines[] = {
      "  Finished repairing any negative VARN Stats that you had\r\n",
      "  today.  Fixed 2 invalid Stats.\r\n",
      "  Returning to normal IGM operations in 3 seconds.\r\n",
      "  Finished limited repair of any Over-Range VARN Stats that you \r\n",
      "  had today.  Fixed 1 invalid Stats.\r\n",
      "  This IGM only repairs these VARN stats if they have invalid values: \r\n",
      "    Experience, Gold stats, Skill Points stats, Armour Number, \r\n",
      "    Weapon Number, HitPoints, Max HitPoints, Forest Fights, Player \r\n",
      "    Fights, Defense Points, Strength Points, Charm Points, Gems, \r\n",
      "    Lays, Games Won, Kids, Game Level, and Player Kills.\r\n",
      "  Skill Use Points fields are not allowed to go over \r\n",
      "  100 points, as of Dec. 11, 2006. \r\n",
      "  Returning to normal IGM operations in 3 seconds.\r\n",
  };
  EXPECT_EQ(test_support::First_Out_Of_Order(text, lines), "");
}

// Waits are plain waits on the fake clock: with the scale at 1 they move it by their length.
TEST_F(Stat_Repair, PausesComeOnlyOnceSomethingWasRepaired) {
  struct Case {
    const char* what;
    std::function<void(Varn_Player_Rec&)> set;
    // Expected fake time spent in each pass. A pause of 1500 counts only if something was repaired
    // before it, so an early repair collects more of them: level 0 gives 1500 + 1500 + 3000 =
    // 6000, negative gems 4500, and a negative skill use, checked last, just the closing 3000. A
    // pass with no repairs must not wait at all.
    uint64_t negative_ms, over_ms;
  };
  const Case cases[] = {
      {"nothing", [](Varn_Player_Rec&) {}, 0, 0},
      {"first check", [](Varn_Player_Rec& p) { p.Level = 0; }, 1500 + 1500 + 3000, 0},
      {"after the first pause", [](Varn_Player_Rec& p) { p.Gems = -1; }, 1500 + 3000, 0},
      {"only the last check", [](Varn_Player_Rec& p) { p.Uses_Thieving = -1; }, 3000, 0},
      {"over range, first part", [](Varn_Player_Rec& p) { p.Level = 20; }, 0, 3 * 1500 + 3000},
      {"over range, last part", [](Varn_Player_Rec& p) { p.Uses_Mystical = 120; }, 0, 1500 + 3000},
  };
  platform::Settings.Delay_Scale = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::Player_Record.Varn_Player = Sound_Player();
    c.set(host::Player_Record.Varn_Player);
    // Three readings of the clock split the time between the two passes, so a pause in the wrong
    // one is noticed even if the sum is right.
    uint64_t start = test_support::Fake_Monotonic_Ms();
    host::Repair_Negative_Stats();
    uint64_t middle = test_support::Fake_Monotonic_Ms();
    host::Repair_Over_Range_Stats();
    EXPECT_EQ(middle - start, c.negative_ms);
    EXPECT_EQ(test_support::Fake_Monotonic_Ms() - middle, c.over_ms);
  }
  // The scale is a global setting, so it goes back to 0 for the tests that follow. The checks
  // above are EXPECTs, which do not return early, so a failed one still reaches this line.
  platform::Settings.Delay_Scale = 0;
}

TEST_F(Stat_Repair, TestBoardRestoresADeadPlayer) {
  host::Player_Record.Varn_Player = Sound_Player();
  host::Player_Record.Varn_Player.Hit_Points = 0;
  host::Player_Record.Varn_Player.Dead = 5;
  castle::Death.Player_Is_Dead = true;
  // With the test board off the call must change nothing and print nothing. The second half then
  // uses the same dead player, so the setting alone makes the difference.
  data::Config.Test_Board = false;
  host::Restore_Test_Player(data::Config.Test_Board, castle::Death.Player_Is_Dead);
  EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Points, 0);
  EXPECT_TRUE(castle::Death.Player_Is_Dead);
  EXPECT_EQ(Door_Output(), "");

  data::Config.Test_Board = true;
  // The restoration ends in a MORE prompt, which needs a key. The first call shows no prompt, so
  // the key is added only now.
  test_support::Add_Keys("x");
  host::Restore_Test_Player(data::Config.Test_Board, castle::Death.Player_Is_Dead);
  // The hit points come back to Hit_Max, 30 for the sound player. The mark in the record and the
  // castle's own flag must both be cleared, or the two would disagree about whether the player
  // lives.
  EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Points, 30);
  EXPECT_EQ(host::Player_Record.Varn_Player.Dead, 0);
  EXPECT_FALSE(castle::Death.Player_Is_Dead);
  std::string text = Strip_Ansi(Door_Output());
  EXPECT_NE(text.find("    Castle Brenhal player is restored to life for igm tests.\r\n"), std::string::npos);
  EXPECT_NE(text.find("    Have a nice day, and come back again soon to the Castle.\r\n"), std::string::npos);
  EXPECT_NE(text.find("MORE"), std::string::npos);
}

}  // namespace
