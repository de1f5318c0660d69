// The Castle Ghost's wishes: amounts by level, the daily and purse limits, potion
// bounds, the fairy and children wishes with their news; what PLAYER.DAT and DREVPLAY.DAT
// hold after a wish.
#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/ghost.h"
#include "module/core/module_identity.h"
#include "module/entry.h"
#include "platform/process/exit_steps.h"
#include "platform/process/random.h"
#include "unit/module/castle/ghost_world.h"

namespace {

using castle_world::Commas;
using test_support::Read_File;

// The base fixture's SetUp already begins a level 1 case, so a test that wants that player can
// make its wish at once. Tests that loop over cases call Begin_Case themselves to drop the
// records, files, keys and draws of the pass before.
class Ghost_Test : public castle_world::Castle_Test {
 protected:
  // One visit to the ghost: a key for the MORE on the way, the wish, a key for the last MORE.
  int Wish(char key, std::initializer_list<uint32_t> draws = {}) {
    // Appended to the queue, not replacing it, so draws left over from an earlier wish would be
    // used first.
    Draws(draws);
    test_support::Add_Keys(std::string(" ") + key + " ");
    // -1 means that the event returned to its caller, any other value that the program ended
    // inside it.
    return test_support::Run_Until_End(castle::Castle_Ghost_Event);
  }
};

// From level 5 the amount is 3,000 x level cubed: 3,000 x 125 = 375,000 at level 5 and 3,000 x
// 1,728 = 5,184,000 at level 12. Levels 1, 2 and 4 get a flat 750, so the step from 4 to 5 is a
// rule to keep, not a rounding effect.
TEST_F(Ghost_Test, GoldAndExperienceGrowWithTheCubeOfTheLevel) {
  struct Case { int level; int32_t amount; const char* shown; };
  const Case cases[] = {
      {1, 750, "750"}, {2, 750, "750"}, {4, 750, "750"},
      {5, 375000, "375,000"}, {6, 648000, "648,000"}, {12, 5184000, "5,184,000"},
  };
  for (const Case& c : cases) {
    for (char key : {'G', 'W'}) {
      SCOPED_TRACE(std::string("level ") + std::to_string(c.level) + " wish " + key);
      // A new player for each key as well as each level; otherwise the day's totals and the
      // balances would carry over and the fixed starting values of 1,000 gold and 5,000 experience
      // would not hold.
      Begin_Case(c.level);
      ASSERT_EQ(Wish(key), -1);
      if (key == 'G') {
        EXPECT_EQ(host::Player_Record.Varn_Player.Gold, 1000 + c.amount);
        EXPECT_EQ(data::Player_Db.Igm_Player.Gold_Today, c.amount);
        EXPECT_NE(Seen().find(std::string("You've gained ") + c.shown + " Gold Coins!"), std::string::npos);
        EXPECT_EQ(Host_File().Gold, 1000 + c.amount);
        EXPECT_EQ(Igm_File().Gold_Today, c.amount);
      } else {
        EXPECT_EQ(host::Player_Record.Varn_Player.Experience, 5000 + c.amount);
        EXPECT_EQ(data::Player_Db.Igm_Player.Exp_Today, c.amount);
        EXPECT_NE(Seen().find(std::string("You've gained ") + c.shown + " Experience Points!"), std::string::npos);
        EXPECT_EQ(Host_File().Experience, 5000 + c.amount);
        EXPECT_EQ(Igm_File().Exp_Today, c.amount);
      }
      // Even the largest wish here stays far below the 100 million of the day, so the note about
      // the limit must be absent.
      EXPECT_EQ(Seen().find("Note:"), std::string::npos);
    }
  }
}

// Compares both files byte by byte with their state before the wish. The fixture fills the
// uninterpreted bytes with a pattern, so a save that blanked or shifted them would show up as
// changed offsets.
TEST_F(Ghost_Test, GoldWishChangesOnlyGoldAndGoldTodayInTheFiles) {
  Begin_Case(12);
  ASSERT_EQ(Wish('G'), -1);
  const std::string host_after = Read_File(host::Paths.Player_Dat_Path);
  const std::string igm_after = Read_File(host::Player_Db_Path());
  // Sizes come first: a record that grew or shrank would otherwise be reported as a long list of
  // changed bytes, and offset 170 is read directly below.
  ASSERT_EQ(host_after.size(), host_before.size());
  ASSERT_EQ(igm_after.size(), igm_before.size());
  // Gold lies at 109-112 and On_Now at 170; nothing else of the host record moves.
  for (size_t at : Changed_Offsets(host_before, host_after)) {
    EXPECT_TRUE((at >= 109 && at <= 112) || at == 170) << "PLAYER.DAT byte " << at << " changed";
  }
  EXPECT_EQ(static_cast<uint8_t>(host_after[170]), 1);
  // Gold_Today lies at 88-91.
  for (size_t at : Changed_Offsets(igm_before, igm_after)) {
    EXPECT_TRUE(at >= 88 && at <= 91) << "DREVPLAY.DAT byte " << at << " changed";
  }
  // Ties the two files together: what the player gained in one is what the day counter holds in
  // the other. The next line fixes the amount, since two unchanged files would not reveal a
  // missing wish by their offsets.
  EXPECT_EQ(Host_File().Gold - 1000, Igm_File().Gold_Today);
  EXPECT_EQ(Igm_File().Gold_Today, 5184000);
}

// Two ceilings cut the level 12 wish of 5,184,000: 100,000,000 for the day and 2,000,000,000 for
// the total. With 99,999,000 already gained today 1,000 is left; with a total of 1,999,999,500
// just 500 fits.
TEST_F(Ghost_Test, DailyLimitAndPurseCeilingCutTheWish) {
  struct Case {
    char key;
    int32_t total, today;  // before the wish, level 12
    int32_t gained;
    // Follows the day's total after the wish, not whether the wish was cut: 94,816,000 + 5,184,000
    // reaches the limit exactly and shows the note with the full amount given, one less does not.
    // A cut by the total ceiling shows none.
    bool note;
  };
  const Case cases[] = {
      {'G', 1000, 99999000, 1000, true},
      {'G', 1000, 100000000, 0, true},
      {'G', 1999999500, 0, 500, false},
      {'G', 2000000000, 0, 0, false},
      {'G', 1000, 94816000, 5184000, true},  // reaches the limit exactly
      {'G', 1000, 94815999, 5184000, false},
      {'W', 5000, 99999000, 1000, true},
      {'W', 1999999500, 0, 500, false},
      {'W', 5000, 100000000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " total " + std::to_string(c.total) + " today " + std::to_string(c.today));
    Begin_Case(12);
    // References into the live records: they set the starting values here and, after the wish,
    // read the results.
    int32_t& total = c.key == 'G' ? host::Player_Record.Varn_Player.Gold
                                  : host::Player_Record.Varn_Player.Experience;
    int32_t& today =
        c.key == 'G' ? data::Player_Db.Igm_Player.Gold_Today : data::Player_Db.Igm_Player.Exp_Today;
    total = c.total;
    today = c.today;
    // Needed after each change made by hand, so that the files and the copy of the stored bytes
    // agree with memory before the wish is saved.
    Store();
    ASSERT_EQ(Wish(c.key), -1);
    EXPECT_EQ(total, c.total + c.gained);
    EXPECT_EQ(today, c.today + c.gained);
    const std::string word = c.key == 'G' ? " Gold Coins!" : " Experience Points!";
    EXPECT_NE(Seen().find("You've gained " + Commas(c.gained) + word), std::string::npos) << Seen();
    const std::string note = c.key == 'G' ? "limited to 100 Million Gold overall each Day."
                                          : "limited to 100 Million Points overall each Day.";
    // Compares found with expected, so the check works in both directions: a missing note and an
    // unwanted one both fail.
    EXPECT_EQ(Seen().find(note) != std::string::npos, c.note);
    EXPECT_EQ(Seen().find("Note: ") != std::string::npos, c.note);
  }
}

// The draw picks a factor of 5, 6 or 8, multiplied by the level squared: draw 2 at level 12 gives
// 8 x 144 = 1,152. The ceiling is 32,000, so at level 6 the 5 x 36 = 180 is cut to 10 when the
// player has 31,990, and to 0 at the ceiling.
TEST_F(Ghost_Test, LeaveQuietlyGivesHiddenMaxHitPoints) {
  struct Case { int level; uint32_t draw; int16_t hit_max; int16_t gained; };
  const Case cases[] = {
      {1, 0, 100, 5}, {1, 1, 100, 6}, {1, 2, 100, 8},
      {12, 2, 100, 1152}, {6, 0, 31990, 10}, {6, 0, 32000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " draw " + std::to_string(c.draw));
    Begin_Case(c.level);
    host::Player_Record.Varn_Player.Hit_Max = c.hit_max;
    // Starts above zero to show that the gain is added to the day's count and does not replace it.
    data::Player_Db.Igm_Player.HitMax_Today = 3;
    Store();
    ASSERT_EQ(Wish('F', {c.draw}), -1);
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Max, c.hit_max + c.gained);
    EXPECT_EQ(data::Player_Db.Igm_Player.HitMax_Today, 3 + c.gained);
    EXPECT_EQ(Host_File().Hit_Max, c.hit_max + c.gained);
    EXPECT_EQ(Igm_File().HitMax_Today, 3 + c.gained);
    EXPECT_NE(Seen().find("You've gained " + Commas(c.gained) + " Max Hit-Points!"), std::string::npos);
  }
}

// Strength and charm give 4 x level squared x (draw + 1), defense 6 x the same. Strength is raised
// to at least 12 and defense to at least 15, charm has no such floor; the upper bounds are 125,
// 150 and 125. The ceiling of 32,000 comes last: charm at level 12 with draw 5 is 3,456, bounded
// to 125, then cut to 100 because the player has 31,900.
TEST_F(Ghost_Test, PotionsStayWithinTheirBounds) {
  struct Case {
    char key;
    int level;
    uint32_t draw;
    int16_t before;
    int16_t gained;
  };
  const Case cases[] = {
      {'S', 1, 0, 50, 12},  {'S', 1, 2, 50, 12}, {'S', 1, 3, 50, 16}, {'S', 1, 11, 50, 48},
      {'D', 1, 0, 50, 15},  {'D', 1, 2, 50, 18}, {'D', 1, 9, 50, 60},
      {'C', 1, 0, 50, 4},   {'C', 1, 5, 50, 24},
      {'S', 12, 0, 50, 125}, {'D', 12, 0, 50, 150}, {'C', 12, 0, 50, 125},
      {'S', 2, 11, 50, 125},  // 192 before the upper bound
      {'S', 12, 0, 31990, 10}, {'D', 12, 0, 32000, 0}, {'C', 12, 5, 31900, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " level " + std::to_string(c.level) + " draw " + std::to_string(c.draw));
    Begin_Case(c.level);
    auto& p = host::Player_Record.Varn_Player;
    auto& r = data::Player_Db.Igm_Player;
    // All three fields are int16_t, so the conditional yields the field itself and the reference
    // follows the record; mixed types would produce a temporary that cannot be bound here.
    int16_t& stat = c.key == 'S' ? p.Strength : c.key == 'D' ? p.Defense : p.Charm;
    int16_t& today = c.key == 'S' ? r.Strength_Today : c.key == 'D' ? r.Defense_Today : r.Charm_Today;
    stat = c.before;
    Store();
    ASSERT_EQ(Wish(c.key, {c.draw}), -1);
    EXPECT_EQ(stat, c.before + c.gained);
    // The day counters start at zero in a new case, so the counter equals the gain itself.
    EXPECT_EQ(today, c.gained);
    const std::string suffix = c.key == 'S' ? " Strength Points!" : c.key == 'D' ? " Defense Points!" : " Charm Points!";
    EXPECT_NE(Seen().find("You GAIN " + Commas(c.gained) + suffix), std::string::npos) << Seen();
    const auto file = Host_File();
    EXPECT_EQ(c.key == 'S' ? file.Strength : c.key == 'D' ? file.Defense : file.Charm, c.before + c.gained);
  }
}

// Sex 5 gets the line about men, 0 the line about women.
TEST_F(Ghost_Test, CharmLineNamesTheOtherSex) {
  for (uint8_t sex : {uint8_t{5}, uint8_t{0}}) {
    SCOPED_TRACE("sex " + std::to_string(sex));
    Begin_Case(3);
    host::Player_Record.Varn_Player.Sex = sex;
    Store();
    ASSERT_EQ(Wish('c', {0}), -1);  // lower case works too
    const std::string expected = sex == 5 ? "power over men has been enhanced," : "power over women has been enhanced,";
    EXPECT_NE(Seen().find("Your Sex Appeal " + expected), std::string::npos) << Seen();
    EXPECT_EQ(host::Player_Record.Varn_Player.Charm, 50 + 36);  // 9 x 4 x 1
  }
}

// Uses the level 1 player from SetUp and checks the shared bottle and leaving texts, so the charm
// line is shown to be an addition to them and not a replacement.
TEST_F(Ghost_Test, PotionsOtherThanCharmHaveNoSexAppealLine) {
  ASSERT_EQ(Wish('S', {0}), -1);
  EXPECT_EQ(Seen().find("Sex Appeal"), std::string::npos);
  EXPECT_NE(Seen().find("Magically, a Blue bottle appears in your hand."), std::string::npos);
  EXPECT_NE(Seen().find("After drinking the potion, you leave quickly."), std::string::npos);
}

// The draw plus one is the number of children. The limit is tested before the wish and does not
// cut it: a player with 31,999 may still receive 3 and end at 32,002, beyond the 32,000 from which
// the next wish is refused.
TEST_F(Ghost_Test, ChildrenWishUpToTheKidsLimit) {
  struct Case {
    int16_t kids;
    uint32_t draw;
    // Picks the word in the second news line: 1 warrior, 2 magician, 3 thief.
    uint8_t skill_class;
    int16_t after;
    const char* news_1;
    const char* news_2;
  };
  const Case cases[] = {
      {31999, 2, 1, 32002, "  `0Aldric `%found `$3 `!orphans `%at the `@Drevmoor Castle `%today.",
       "  `!The `@Ghost `!granted the `#warrior `$THREE `%Orphan Children!"},
      {31999, 0, 1, 32000, "  `0Aldric `%found `$1 `!orphans `%at the `@Drevmoor Castle `%today.",
       "  `!The `@Ghost `!granted the `#warrior `$ONE `%Orphan Child!"},
      {10, 1, 2, 12, "  `0Aldric `%found `$2 `!orphans `%at the `@Drevmoor Castle `%today.",
       "  `!The `@Ghost `!granted the `#magician `$TWO `%Orphan Children!"},
      {0, 0, 3, 1, "  `0Aldric `%found `$1 `!orphans `%at the `@Drevmoor Castle `%today.",
       "  `!The `@Ghost `!granted the `#thief `$ONE `%Orphan Child!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kids " + std::to_string(c.kids) + " draw " + std::to_string(c.draw));
    Begin_Case(5);
    host::Player_Record.Varn_Player.Kids = c.kids;
    host::Player_Record.Varn_Player.Skill_Class = c.skill_class;
    data::Player_Db.Igm_Player.Adoptions_Today = 4;
    Store();
    ASSERT_EQ(Wish('K', {c.draw}), -1);
    EXPECT_NE(Seen().find("[K] - I want some Children!"), std::string::npos);
    EXPECT_NE(Seen().find("What is your request?  [GWFACDSK] "), std::string::npos);
    EXPECT_EQ(host::Player_Record.Varn_Player.Kids, c.after);
    // The counter starts at 4 in each case, so 4 + 3 = 7 after a draw of 2 shows that the wish
    // adds to the day's adoptions.
    EXPECT_EQ(data::Player_Db.Igm_Player.Adoptions_Today, 4 + (c.after - c.kids));
    EXPECT_EQ(Host_File().Kids, c.after);
    EXPECT_EQ(Igm_File().Adoptions_Today, 4 + (c.after - c.kids));
    EXPECT_NE(Seen().find("The Ghost granted you " + std::to_string(c.after - c.kids) + " children!!"),
              std::string::npos);
    // The whole text added to the news file is compared, so a second entry or a stray line fails
    // as well. One child and several differ in wording: ONE Orphan Child, THREE Orphan Children.
    EXPECT_EQ(News(), Entry(c.news_1, c.news_2));
  }
}

// Hiding the menu line does not disable the key: K is still accepted and answered with a refusal.
// The second value, 32,002, is one the children wish itself can produce, so the test must be at or
// above the limit, not equal to it.
TEST_F(Ghost_Test, AtTheKidsLimitTheLineIsHiddenButKIsRefused) {
  for (int16_t kids : {int16_t{32000}, int16_t{32002}}) {
    SCOPED_TRACE("kids " + std::to_string(kids));
    Begin_Case(5);
    host::Player_Record.Varn_Player.Kids = kids;
    Store();
    ASSERT_EQ(Wish('K', {2}), -1);
    EXPECT_EQ(Seen().find("[K]"), std::string::npos);
    EXPECT_NE(Seen().find("What is your request?  [GWFACDS] "), std::string::npos);
    EXPECT_NE(Seen().find("NOT allowed to make this wish.  You already have 32,000"), std::string::npos);
    EXPECT_NE(Seen().find("Children, Aldric. Request denied."), std::string::npos);
    EXPECT_EQ(host::Player_Record.Varn_Player.Kids, kids);
    EXPECT_EQ(data::Player_Db.Igm_Player.Adoptions_Today, 0);
    EXPECT_EQ(News(), "");
    // Begin_Case emptied the queue and Wish added one draw, so one left means that the refusal
    // came before the number of children was drawn.
    EXPECT_EQ(platform::Forced_Draws.size(), 1u);  // nothing drawn
  }
}

TEST_F(Ghost_Test, OtherKeysAreIgnoredAtTheWishMenu) {
  platform::Forced_Draws.push_back(0);
  // The first space answers the MORE; x, Z, 9 and Enter must do nothing; s is taken in lower case
  // and echoed as S; the last space answers the closing MORE. Had an ignored key counted as a
  // choice, strength would not end at 50 + 12.
  test_support::Add_Keys(" xZ9\rs ");
  ASSERT_EQ(test_support::Run_Until_End(castle::Castle_Ghost_Event), -1);
  EXPECT_EQ(host::Player_Record.Varn_Player.Strength, 50 + 12);
  EXPECT_NE(Seen().find("  S\r\n"), std::string::npos);  // the echoed choice
}

TEST_F(Ghost_Test, FirstFairyOfTheDayIsGrantedWithNews) {
  ASSERT_EQ(Wish('A', {1}), -1);
  EXPECT_TRUE(host::Node_Info.Has_Fairy);
  // The daily mark is kept apart from the fairy itself, and it must reach the file, since it is
  // what makes a second wish on the same day a greedy one.
  EXPECT_TRUE(data::Player_Db.Igm_Player.Fairy_Granted_Today);
  EXPECT_TRUE(Igm_File().Fairy_Granted_Today);
  EXPECT_NE(Seen().find("You put the Fairy in your pocket, and leave."), std::string::npos);
  EXPECT_EQ(News(), Entry("  `@Aldric `!was granted a `0Fairy `!by the `@Drevmoor Castle's",
                           "  `#Ghost, `!during the warrior's visit today to the `#Castle."));
}

// A caller who hangs up at the MORE right after a wish, before the event saves, keeps the gain
// in VARN's files; the exit steps write the module's record too, so that the day's limits
// (one fairy a day, the gold of the day) count it.
TEST_F(Ghost_Test, AHangUpBeforeTheWishIsSavedStillCountsItInBothFiles) {
  // One wish for each file's sake: the fairy leaves its daily mark in the module's record, the
  // gold changes both records.
  for (char key : {'A', 'G'}) {
    SCOPED_TRACE(std::string("wish ") + key);
    Begin_Case(1);
    // Marks the record as one this run has found. The exit step compares it with the record in
    // memory and saves when they differ; without it the step would leave the file alone.
    data::Player_Db.Written = data::Encode_Igm_Player(data::Player_Db.Igm_Player);  // found at the start
    core::Entry.Door_Mode = true;
    // Keeps the handler of the previous pass, or of another test, from running along with this
    // one.
    platform::Clear_Exit_Steps_For_Test();
    platform::Add_Exit_Step_Front(module::Exit_Handler);
    Draws({1});
    test_support::Add_Keys(std::string(" ") + key);  // the next MORE finds the line dead

    // 0 and not -1: with no key left the wait at MORE ends the program, so what the files hold now
    // was written on the way out.
    EXPECT_EQ(test_support::Run_Until_End(castle::Castle_Ghost_Event), 0);
    if (key == 'A') {
      EXPECT_TRUE(host::Node_Info.Has_Fairy);
      EXPECT_TRUE(Igm_File().Fairy_Granted_Today);
    } else {
      EXPECT_EQ(Host_File().Gold, 1000 + 750);
      EXPECT_EQ(Igm_File().Gold_Today, 750);
    }
    EXPECT_FALSE(test_support::File_There(test_support::Scratch_Module_Dir() + "DREVPLAY.DAX"));
  }
}

// The exit steps leave a record alone that this run never found or added (a day's file that was
// full, or a run that ended before it got so far), and one that is already saved as it is.
TEST_F(Ghost_Test, TheExitStepsWriteOnlyARecordOfThisRunThatChanged) {
  core::Entry.Door_Mode = true;
  platform::Clear_Exit_Steps_For_Test();
  platform::Add_Exit_Step_Front(module::Exit_Handler);
  // A change in memory that must stay there: this run has not marked the record as found, so the
  // file has to remain as it was.
  data::Player_Db.Igm_Player.Gold_Today = 99;
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(Read_File(host::Player_Db_Path()), igm_before);

  test_support::Write_File(host::Player_Db_Path(), "");  // a change would show as a record here
  // Now the record is marked, but it equals what is in memory, 99 gold included, so there is
  // nothing to save. The emptied file makes an unneeded write visible.
  data::Player_Db.Written = data::Encode_Igm_Player(data::Player_Db.Igm_Player);
  platform::Add_Exit_Step_Front(module::Exit_Handler);
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(Read_File(host::Player_Db_Path()), "");
}

// A fairy already granted today lets the draw decide: 0 and 1 lead to the ghost's punishment, 2 to
// death, with code 10 if the player still has the fairy and 11 if not. A player who has one that
// was not granted today gets code 12 with either draw tried.
TEST_F(Ghost_Test, GreedyFairyWishesEndTheVisit) {
  struct Case {
    bool granted_today;
    bool has_fairy;
    uint32_t draw;
    int death_code;  // 0: the ghost's punishment
  };
  const Case cases[] = {
      {true, false, 0, 0}, {true, true, 1, 0}, {true, true, 2, 10}, {true, false, 2, 11},
      {false, true, 0, 12}, {false, true, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("granted " + std::to_string(c.granted_today) + " fairy " + std::to_string(c.has_fairy) +
                 " draw " + std::to_string(c.draw));
    Begin_Case(5);
    data::Player_Db.Igm_Player.Fairy_Granted_Today = c.granted_today;
    host::Node_Info.Has_Fairy = c.has_fairy;
    // Saves the daily mark; whether the player has a fairy is not in these two records and stays
    // in memory.
    Store();
    // The first draw picks the fate; the zeros supply whatever the punishment or death draws
    // afterwards.
    Draws({c.draw, 0, 0, 0, 0});
    test_support::Add_Keys(" A" + std::string(30, ' '));
    // Whichever fate is met, the event must not return to the castle, so any exit code will do.
    EXPECT_NE(test_support::Run_Until_End(castle::Castle_Ghost_Event), -1);
    EXPECT_EQ(Seen().find("appears before you."), std::string::npos);
    EXPECT_EQ(Seen().find("Oops!") != std::string::npos, c.granted_today);
    EXPECT_EQ(castle::Death.Death_Code, c.death_code);
    if (c.death_code == 0) {
      EXPECT_NE(Seen().find("who looks ANGRY"), std::string::npos);
    }
  }
}

}  // namespace
