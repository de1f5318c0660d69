// The ghost's punishment of a second fairy wish and the reaper's execution: the losses,
// the three variants' news with their death codes, the fairy's fate, and that a second
// fairy wish the same day never grants a fairy.
#include <string>
#include <vector>

#include "data/config.h"
#include "data/player_db.h"
#include "host/news.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/ghost.h"
#include "module/castle/punishment.h"
#include "module/castle/visit.h"
#include "platform/process/random.h"
#include "support/test_support.h"
#include "unit/module/castle/death_world.h"

namespace {

using namespace death_world;
using test_support::Run_Until_End;

// More spaces than the scenes have pauses, so that a run gets to its real ending and is not cut
// off for want of a key.
const std::string Many_Keys(40, ' ');

class Punishment_Test : public test_support::Door_Test {};

// The numbers are for comparing the stored record, and the strings for the screen, where thousands
// are separated: 31680 is stored while 31,680 is shown.
struct Loss_Row {
  int hit_max, hit_points;
  int max_loss, loss;
  const char *max_loss_shown, *loss_shown;
};

TEST_F(Punishment_Test, LightningTakesMaxHitPointsAndNearlyAllHitPoints) {
  // The maximum loses 3 for every full hundred: 250 has two hundreds and loses 6, and 99 has none
  // and loses nothing. The hit points lose 99 percent: 200 loses 198, and a single point gives
  // 0.99, which becomes 1. That player ends with 0 hit points and must still not be marked dead.
  const std::vector<Loss_Row> rows = {
      {250, 200, 6, 198, "6", "198"},
      {99, 1, 0, 1, "0", "1"},
      {32000, 32000, 960, 31680, "960", "31,680"},
      {1000, 101, 30, 100, "30", "100"},  // 99.99 rounds up
      {1000, 0, 30, 0, "30", "0"},
  };
  for (const Loss_Row& row : rows) {
    SCOPED_TRACE("Hit_Max " + std::to_string(row.hit_max) + ", Hit_Points " +
                 std::to_string(row.hit_points));
    // Each row needs its own output and an empty news file, as the screen searches and the entry
    // count below would otherwise include the rows before it.
    test_support::Install_Fake_Door(Many_Keys);
    test_support::Write_File(host::Paths.News_Path, "");
    Seat seat;
    seat.hit_max = row.hit_max;
    seat.hit_points = row.hit_points;
    seat.fairy = true;
    // A fairy already granted today is what makes the wish a second one; carrying it as well lets
    // the test see that it is not taken away.
    seat.fairy_granted = true;
    Seat_Player(seat);
    // Remembered before the run, because the punishment must leave the daily total alone although
    // it lowers the maximum itself.
    const int16_t hit_max_today = data::Player_Db.Igm_Player.HitMax_Today;
    // The survivor leaves by the normal departure, which makes a draw for the forest event; 0
    // keeps that event from changing the numbers under test.
    platform::Forced_Draws = {0};  // the departure's chance draw: no forest event

    ASSERT_EQ(Run_Until_End([] { castle::Ghost_Punishment(); }), 0);

    const Stored s = Read_Back();
    EXPECT_EQ(s.varn.Hit_Max, row.hit_max - row.max_loss);
    EXPECT_EQ(s.varn.Hit_Points, row.hit_points - row.loss);
    EXPECT_EQ(s.varn.Dead, 0);
    EXPECT_FALSE(s.igm.Killed_Today);
    EXPECT_EQ(s.igm.HitMax_Today, hit_max_today);
    EXPECT_TRUE(s.igm.Fairy_Granted_Today);
    EXPECT_EQ(Fairy_Line(s.info), "FAIRY YES") << "the punished player keeps the fairy";
    const std::string seen = Seen();
    EXPECT_NE(seen.find(std::string("You LOSE ") + row.max_loss_shown + " Max Hit-Points!!"),
              std::string::npos);
    EXPECT_NE(seen.find(std::string("injuries result in a loss of ") + row.loss_shown + " Hit-Points!!"),
              std::string::npos);
    EXPECT_NE(seen.find("You find your way back into Town."), std::string::npos);
    EXPECT_EQ(News_Entries(s.news), 1);
    EXPECT_NE(s.news.find("  `@Torvald `!was punished by the `@Drevmoor Castle's `#Ghost.\r\n"
                          "  `%The `#Ghost `%was merciful, and allowed `0him `%to leave alive!\r\n"),
              std::string::npos);
    // The code line is for deaths only, so a survivor's news entry must not have one.
    EXPECT_EQ(Count(s.news, "Death_Code"), 0);
  }
}

// One execution with the values that make its texts differ. The lines in first_entry carry no line
// ends, since the test adds them, but their trailing blanks count in the comparison.
struct Execution_Row {
  const char* label;
  int variant;
  bool female;
  int skill_class;
  bool fairy;
  int code;
  std::vector<std::string> first_entry;  // its lines 2 to 4
};

// GoogleTest uses this operator to print the parameter, so a failure shows the label instead of
// the raw bytes.
std::ostream& operator<<(std::ostream& out, const Execution_Row& row) { return out << row.label; }

class Execution_Variants : public test_support::Door_Test,
                           public ::testing::WithParamInterface<Execution_Row> {};

TEST_P(Execution_Variants, KillsTheFairyGoesAndBothEntriesCarryTheCode) {
  const Execution_Row& row = GetParam();
  Seat seat;
  seat.female = row.female;
  seat.skill_class = row.skill_class;
  seat.fairy = row.fairy;
  // Variants 1 and 2 punish a second wish after a grant, while variant 3 is for a player who
  // carries a fairy without having been granted one today.
  seat.fairy_granted = row.variant != 3;
  seat.hit_points = 1234;
  seat.hit_max = 2000;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);

  // Copied to a local so that the lambda can capture the plain number by value.
  const int variant = row.variant;
  ASSERT_EQ(
      Run_Until_End([variant] { castle::Reaper_Execution(castle::Execution_Variant(variant)); }),
      0);

  // The codes follow the variants in order: 1 gives 10, 2 gives 11 and 3 gives 12.
  EXPECT_EQ(castle::Death.Death_Code, row.code);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_EQ(s.varn.Hit_Points, 0);
  EXPECT_TRUE(s.igm.Killed_Today);
  // An execution is final: neither the angel nor the fairy may save the player, even when a fairy
  // is being carried.
  EXPECT_FALSE(s.igm.Angel_Rescue_Today) << "no rescue is consulted";
  EXPECT_FALSE(s.igm.Fairy_Rescue_Today);
  EXPECT_TRUE(castle::Death.Player_Is_Dead);
  // The fairy must be gone both from the running state and from the information file, whether or
  // not the player had one at the start.
  EXPECT_FALSE(host::Node_Info.Has_Fairy);
  EXPECT_EQ(Fairy_Line(s.info), "FAIRY NO");
  EXPECT_TRUE(s.usage_report);

  const std::string name = row.female ? "Brenna" : "Torvald";
  // The first line is common to the variants apart from the name. The three lines from the row and
  // the code line complete the entry.
  std::string first = "  `@" + name + " `!was KILLED by the `@Drevmoor Castle's `#Ghost `!today`!! \r\n";
  for (const std::string& line : row.first_entry) first += line + "\r\n";
  const std::string code_line = "**** Death_Code value is:  " + std::to_string(row.code) + "\r\n";
  // The leading blank line is part of the search, so the entry has to begin on a line of its own
  // after a separator.
  EXPECT_NE(s.news.find(" \r\n" + first + code_line), std::string::npos) << s.news;
  const std::string poss = row.female ? "her" : "his";
  // The second entry is worded alike for the three variants; only the name, the pronouns and the
  // code at its end change.
  const std::string second =
      "  `@" + name + " `!tried to elude `#DEATH `!at the `@Drevmoor Castle`%!! \r\n"
      "  `!The warrior's soul was taken away by the `@Grim Reaper, `!who refused \r\n"
      "  `!to allow `6" + poss + " `0Fairy `!to resurrect `2" + (row.female ? "her" : "him") +
      " `!again today.  The `0Fairy \r\n"
      "  `!was granted its freedom inside the `#Castle Ghost's Lair. \r\n" + code_line;
  EXPECT_NE(s.news.find(second), std::string::npos) << s.news;
  EXPECT_EQ(News_Entries(s.news), 2);
  // Two entries and two code lines: together with the two searches above, this rules out an entry
  // without its code or a third one that repeats it.
  EXPECT_EQ(Count(s.news, code_line), 2);

  const std::string seen = Seen();
  // All the points are lost, so the number on the screen is the 1234 seated above, shown with its
  // separator.
  EXPECT_NE(seen.find("You LOSE ALL of your Hit-Points -- 1,234 points!"), std::string::npos);
  EXPECT_NE(seen.find(std::string("remove ") + (row.female ? "HER" : "HIM") + " from my presence"),
            std::string::npos);
  // The scene of the fairy leaving the pocket is played only if there was one to leave, so its
  // presence must equal the row's flag.
  EXPECT_EQ(seen.find("Your Fairy comes out of your pocket") != std::string::npos, row.fairy);
  EXPECT_NE(seen.find("Running IGM exit process for dead warrior."), std::string::npos);
  EXPECT_NE(seen.find("Your ghost makes its way towards the VARN Cemetery"), std::string::npos);
}

// The rows cover both sexes and the three classes, where 1 is the knight, 2 the wizard and 3 the
// thief. Variant 3 appears twice to show that the pronouns and the class word change
// independently, while the colour code before the class word stays that of the variant.
INSTANTIATE_TEST_SUITE_P(
    ThreeVariants, Execution_Variants,
    ::testing::Values(
        Execution_Row{"variant1_male_knight_with_fairy", 1, false, 1, true, 10,
                      {"  `!The warrior was executed by the `@Grim Reaper `!in the castle.",
                       "  `!The dumb `%man `!asked for a `0Fairy, `!and already had one`@!",
                       "  `!The idiot `0knight `!forgot about the `@Ghost's `$1 `0Fairy/Day `!Rule`@! "}},
        Execution_Row{"variant2_female_wizard_fairy_spent", 2, true, 2, false, 11,
                      {"  `!The warrior was executed by the `@Grim Reaper `!in the castle`#! ",
                       "  `!The foolish `%woman `!violated the `@Ghost's `01 `%Fairy/Day `!Rule`#! ",
                       "  `!The `0wizard `!forgot that `%she `!had already made that wish today. "}},
        Execution_Row{"variant3_male_thief", 3, false, 3, true, 12,
                      {"  `!The fool asked for a `0Fairy `%-- `!with one asleep in `%his `!pocket`#! ",
                       "  `!The `6thief `!forgot that `2he `!had one already.  A huge mistake`#! ",
                       "  `!The `@Ghost `!ordered the `@Grim Reaper `!to execute the greedy warrior`#! "}},
        Execution_Row{"variant3_female_wizard", 3, true, 2, true, 12,
                      {"  `!The fool asked for a `0Fairy `%-- `!with one asleep in `%her `!pocket`#! ",
                       "  `!The `6wizard `!forgot that `2she `!had one already.  A huge mistake`#! ",
                       "  `!The `@Ghost `!ordered the `@Grim Reaper `!to execute the greedy warrior`#! "}}),
    [](const ::testing::TestParamInfo<Execution_Row>& info) { return std::string(info.param.label); });

TEST_F(Punishment_Test, ExecutionOnTheTestBoardLeavesThePlayerAlive) {
  // The flag changes only the outcome for the player: the scene, the news and the loss of the
  // fairy still happen.
  data::Config.Test_Board = true;
  Seat seat;
  seat.fairy = true;
  seat.hit_max = 150;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);
  ASSERT_EQ(Run_Until_End([] { castle::Reaper_Execution(castle::Wish_While_Carrying); }), 0);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 0);
  // The player leaves with hit points equal to the maximum seated above, not with the 0 that an
  // execution leaves on another board.
  EXPECT_EQ(s.varn.Hit_Points, 150);
  EXPECT_FALSE(castle::Death.Player_Is_Dead);
  EXPECT_EQ(Fairy_Line(s.info), "FAIRY NO") << "the reaper still sent the fairy away";
  // Both news entries are written with code 12, the one for a wish made while carrying a fairy,
  // although nobody died.
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  12\r\n"), 2);
  EXPECT_NE(Seen().find("You find your way back into Town."), std::string::npos);
}

// VARN keeps the class within 1 to 3; a record outside it keeps the word of the run's
// last execution rather than showing something made up.
TEST_F(Punishment_Test, ClassOutsideTheThreeKeepsTheLastClassWord) {
  // The order matters: class 3 first sets the word to "thief", and class 0, which has no word of
  // its own, must then still show it. The word survives because both runs share one process and
  // nothing in the loop resets it.
  for (int skill_class : {3, 0}) {
    SCOPED_TRACE("class " + std::to_string(skill_class));
    test_support::Install_Fake_Door(Many_Keys);
    test_support::Write_File(host::Paths.News_Path, "");
    Seat seat;
    seat.skill_class = skill_class;
    seat.fairy_granted = true;
    Seat_Player(seat);
    ASSERT_EQ(Run_Until_End([] { castle::Reaper_Execution(castle::Greedy_Wish_Fairy_Gone); }), 0);
    EXPECT_NE(Read_Back().news.find("  `!The `0thief `!forgot that `%he `!had already made that wish today. "),
              std::string::npos);
  }
}

// The ghost's fairy wish after a fairy was already granted today: whichever way the
// ghost's pick falls, no fairy is granted and the visit ends.
TEST_F(Punishment_Test, SecondFairyWishTheSameDayNeverGrantsAFairy) {
  // The three picks are combined with a fairy carried or already spent, six runs in all. Picks 0
  // and 1 lead to the punishment and pick 2 to the execution.
  for (uint32_t pick : {0u, 1u, 2u}) {
    for (bool carrying : {true, false}) {
      SCOPED_TRACE("pick " + std::to_string(pick + 1) + (carrying ? ", carrying" : ", spent"));
      // The space passes the pause before the ghost's offer and A chooses the fairy; the remaining
      // spaces answer whatever pauses the outcome brings.
      test_support::Install_Fake_Door(" A" + Many_Keys);
      test_support::Write_File(host::Paths.News_Path, "");
      // The code is global and outlasts a run, so it is cleared here; otherwise a value left by an
      // earlier pass could be taken for the result of this one.
      castle::Death.Death_Code = 0;
      Seat seat;
      seat.fairy = carrying;
      seat.fairy_granted = true;
      Seat_Player(seat);
      // The first draw is the ghost's pick and the second the departure's, where 0 means no forest
      // event. A dead player does not make the second draw, so the list is assigned anew in each
      // pass.
      platform::Forced_Draws = {pick, 0};

      EXPECT_EQ(Run_Until_End([] { castle::Castle_Ghost_Event(); }), 0);

      const Stored s = Read_Back();
      const std::string seen = Seen();
      EXPECT_EQ(seen.find("Suddenly, a blue Fairy appears before you."), std::string::npos);
      EXPECT_EQ(s.news.find("was granted a `0Fairy"), std::string::npos);
      EXPECT_TRUE(s.igm.Fairy_Granted_Today);
      // A punished player keeps the fairy state of before, alive and without a death code. An
      // executed one gets code 10 when carrying a fairy and 11 when it is already spent, and has
      // no fairy afterwards in either case.
      if (pick < 2) {
        EXPECT_NE(seen.find("You LOSE"), std::string::npos);
        EXPECT_EQ(s.varn.Dead, 0);
        EXPECT_EQ(Fairy_Line(s.info), carrying ? "FAIRY YES" : "FAIRY NO");
        EXPECT_EQ(castle::Death.Death_Code, 0);
      } else {
        EXPECT_EQ(castle::Death.Death_Code, carrying ? 10 : 11);
        EXPECT_EQ(s.varn.Dead, 5);
        EXPECT_EQ(Fairy_Line(s.info), "FAIRY NO");
      }
    }
  }
}

TEST_F(Punishment_Test, FairyWishWhileCarryingOneCallsTheReaperWithVariant3) {
  Seat seat;
  seat.fairy = true;
  Seat_Player(seat);
  test_support::Add_Keys(" A" + Many_Keys);
  // In the test above a first draw of 0 meant the milder punishment. Here the execution with code
  // 12 must follow all the same, because the player carries a fairy and no grant was seated for
  // today.
  platform::Forced_Draws = {0};
  EXPECT_EQ(Run_Until_End([] { castle::Castle_Ghost_Event(); }), 0);
  EXPECT_EQ(castle::Death.Death_Code, 12);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_EQ(Fairy_Line(s.info), "FAIRY NO");
}

}  // namespace
