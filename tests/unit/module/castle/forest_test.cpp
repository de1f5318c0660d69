// The forest event on the way home: each outcome's amounts and bounds at levels 1 and
// 12, the riding and walking lines, what reaches the files, and when the departure
// meets the event at all.
#include <string>
#include <vector>

#include "data/player_db.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/forest.h"
#include "module/castle/menus.h"
#include "module/castle/visit.h"
#include "platform/process/random.h"
#include "support/test_support.h"
#include "unit/module/castle/death_world.h"

namespace {

using namespace death_world;
using test_support::Run_Until_End;

// One row of the table: the player as seated, the outcome to force, and what the records and the
// screen must show afterwards. The expected numbers are written out by hand, not computed from the
// level, so a changed formula in the event shows up here as a failing row.
struct Outcome_Row {
  // Becomes the test's name as well as its printed form, so it must be unique among the rows and
  // keep to letters, digits and underscores, as GoogleTest requires.
  const char* label;
  // Counts from 1, while the random draw counts from 0. No row has 6, the broken neck: it ends the
  // program, and the test body expects the event to return.
  int outcome;
  Seat seat;
  // Expected afterwards.
  int32_t experience, exp_today;
  // Values after the event, not losses. Defense has no floor at zero: a level 12 player with 100
  // loses 20 x 12 = 240 and ends at -140, whereas forest fights stop at 0.
  int forest_fights, hit_points, defense, strength;
  // Each text is searched for on its own, so the order in the vector does not matter. The amount
  // shown can exceed what was really taken: the bath at level 12 says 60 fights although a player
  // with 10 loses just those 10.
  std::vector<std::string> lines;  // visible texts that must be shown
};

// GoogleTest uses this when it prints the parameter of a failing test; without it the row would
// appear as a dump of its raw bytes.
std::ostream& operator<<(std::ostream& out, const Outcome_Row& row) { return out << row.label; }

// The defaults are the values an untouched statistic must still have afterwards, so most rows name
// just what their outcome changes. Anything not set here, such as dead, keeps the default of Seat.
Seat Make_Seat(int level, int hit_points, int32_t experience = 1000, int32_t exp_today = 0,
               int forest_fights = 20, int defense = 100, int strength = 100) {
  Seat s;
  s.level = level;
  s.hit_points = hit_points;
  // High enough that the largest hit points in the table, 10,000, stay below the maximum.
  s.hit_max = 32000;
  s.experience = experience;
  s.exp_today = exp_today;
  s.forest_fights = forest_fights;
  s.defense = defense;
  s.strength = strength;
  return s;
}

// WithParamInterface adds GetParam to a fixture that already has another base class. GoogleTest
// builds a new fixture object for each row.
class Forest_Outcomes : public test_support::Door_Test,
                        public ::testing::WithParamInterface<Outcome_Row> {};

// Seats the row's player, forces the outcome, runs the event to its return, then compares three
// places with the row: the records in memory, the records read back from disk, and the text on the
// screen.
TEST_P(Forest_Outcomes, ChangesTheStatisticsWithinTheirBounds) {
  const Outcome_Row& row = GetParam();
  Seat_Player(row.seat);
  // A copy, taken after seating so that it holds the row's own starting values, Exp_Today
  // included; it is the base for the whole-record comparison below.
  const auto igm_before = data::Player_Db.Igm_Player;
  // The single draw picks the outcome from zero: 0 gives the lesson, 4 the broken left arm.
  platform::Forced_Draws = {static_cast<uint32_t>(row.outcome - 1)};

  // Run_Until_End gives -1 when the called function returns by itself and the exit code when the
  // program ends inside it. ASSERT stops here because the later checks mean nothing if the event
  // did not finish.
  ASSERT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), -1) << "the event returns";

  const auto& p = host::Player_Record.Varn_Player;
  EXPECT_EQ(p.Experience, row.experience);
  EXPECT_EQ(data::Player_Db.Igm_Player.Exp_Today, row.exp_today);
  EXPECT_EQ(p.Forest_Fights, row.forest_fights);
  EXPECT_EQ(p.Hit_Points, row.hit_points);
  EXPECT_EQ(p.Defense, row.defense);
  EXPECT_EQ(p.Strength, row.strength);
  EXPECT_EQ(p.Dead, 0);
  EXPECT_FALSE(castle::Death.Player_Is_Dead);

  // Both records are on disk, and no other day counter moved.
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Experience, row.experience);
  EXPECT_EQ(s.varn.Forest_Fights, row.forest_fights);
  EXPECT_EQ(s.varn.Hit_Points, row.hit_points);
  EXPECT_EQ(s.varn.Defense, row.defense);
  EXPECT_EQ(s.varn.Strength, row.strength);
  EXPECT_EQ(s.igm.Exp_Today, row.exp_today);
  // The starting record with the one permitted change. Comparing the encoded bytes covers each
  // stored field at once, so a day counter that moved by mistake fails even though no line here
  // names it.
  auto igm_expected = igm_before;
  igm_expected.Exp_Today = row.exp_today;
  EXPECT_EQ(data::Encode_Igm_Player(s.igm), data::Encode_Igm_Player(igm_expected));
  EXPECT_EQ(s.news, "") << "no outcome but death writes news";

  const std::string seen = Seen();
  EXPECT_NE(seen.find("Weird Event in the Forest"), std::string::npos);
  for (const std::string& line : row.lines) EXPECT_NE(seen.find(line), std::string::npos) << line;
  EXPECT_EQ(seen.find("MORE"), std::string::npos) << "the departure goes on without a pause";
}

// Rows sit on the edges of the rules. The daily limit is tested before the gain: at exactly
// 100,000,000 the whole 6,250,000 is given, one point later nothing. Wounds go by whole tenths of
// the hit points: ankles take 2 x (105 / 10) = 20, not 21, and a left arm takes 3 x (9 / 10) = 0,
// so low values survive. The level 80 row is there for the cap, as 20 x 80 = 1,600 is cut to
// 1,500.
INSTANTIATE_TEST_SUITE_P(
    AtLevels1And12, Forest_Outcomes,
    ::testing::Values(
        Outcome_Row{"lesson_level1", 1, Make_Seat(1, 50, 12, 0), 14, 2, 20, 50, 100, 100,
                    {"You GAIN 2 Wisdom Points.", "You now have 14 Experience Points."}},
        Outcome_Row{"lesson_capped_and_given_at_exactly_the_daily_limit", 1,
                    Make_Seat(12, 50, 1'000'000'000, 100'000'000), 1'006'250'000, 106'250'000, 20,
                    50, 100, 100, {"You GAIN 6,250,000 Wisdom Points.", "You now have 1,006,250,000"}},
        Outcome_Row{"lesson_nothing_above_the_daily_limit", 1,
                    Make_Seat(12, 50, 1'000'000'000, 100'000'001), 1'000'000'000, 100'000'001, 20,
                    50, 100, 100, {"You GAIN 0 Wisdom Points."}},
        Outcome_Row{"bath_level1", 2, Make_Seat(1, 50), 1000, 0, 15, 50, 100, 100,
                    {"You LOSE 5 Forest Fights cleaning yourself up.", "You now have 15 Forest Fights Left."}},
        Outcome_Row{"bath_level12_costs_60", 2, Make_Seat(12, 50, 1000, 0, 100), 1000, 0, 40, 50,
                    100, 100, {"You LOSE 60 Forest Fights"}},
        Outcome_Row{"bath_level12_never_below_zero", 2, Make_Seat(12, 50, 1000, 0, 10), 1000, 0, 0,
                    50, 100, 100, {"You LOSE 60 Forest Fights", "You now have 0 Forest Fights Left."}},
        Outcome_Row{"right_arm_level1", 3, Make_Seat(1, 50), 1000, 0, 20, 45, 80, 100,
                    {"You LOSE 5 Hit Points!", "Your injuries cost you 20 Defense Points!",
                     "You now have 80 Defense Points.", "You now have 45 Hit-Points."}},
        Outcome_Row{"right_arm_level12_defense_may_go_negative", 3, Make_Seat(12, 9, 1000, 0, 20, 100),
                    1000, 0, 20, 9, -140, 100,
                    {"You LOSE 0 Hit Points!", "Your injuries cost you 240 Defense Points!",
                     "You now have -140 Defense Points."}},
        Outcome_Row{"right_arm_defense_loss_at_most_1500", 3, Make_Seat(80, 100, 1000, 0, 20, 2000),
                    1000, 0, 20, 90, 500, 100, {"Your injuries cost you 1,500 Defense Points!"}},
        Outcome_Row{"ankles_level1", 4, Make_Seat(1, 105), 1000, 0, 20, 85, 100, 100,
                    {"sprain both ankles!", "You LOSE 20 Hit Points!", "You now have 85 Hit-Points."}},
        Outcome_Row{"ankles_one_hit_point_stays", 4, Make_Seat(12, 1), 1000, 0, 20, 1, 100, 100,
                    {"You LOSE 0 Hit Points!"}},
        Outcome_Row{"left_arm_level12", 5, Make_Seat(12, 10000), 1000, 0, 20, 7000, 100, 100,
                    {"break your left arm!", "You LOSE 3,000 Hit Points!", "You now have 7,000 Hit-Points."}},
        Outcome_Row{"left_arm_never_kills", 5, Make_Seat(1, 9), 1000, 0, 20, 9, 100, 100,
                    {"You LOSE 0 Hit Points!"}},
        Outcome_Row{"leg_strength_15_loses_1", 7, Make_Seat(1, 100, 1000, 0, 20, 100, 15), 1000, 0,
                    20, 80, 100, 14,
                    {"You LOSE 1 Strength Points!", "You also LOSE 20 Hit Points -- due to blood loss!",
                     "You now have 14 Strength Points.", "You now have 80 Hit-Points."}},
        Outcome_Row{"leg_strength_loss_at_most_2000", 7, Make_Seat(12, 5, 1000, 0, 20, 100, 20000),
                    1000, 0, 20, 5, 100, 18000, {"You LOSE 2,000 Strength Points!", "You also LOSE 0 Hit"}},
        Outcome_Row{"leg_strength_1000_loses_150", 7, Make_Seat(12, 50, 1000, 0, 20, 100, 1000),
                    1000, 0, 20, 40, 100, 850, {"You LOSE 150 Strength Points!"}}),
    [](const ::testing::TestParamInfo<Outcome_Row>& info) { return std::string(info.param.label); });

struct Horse_Row {
  int outcome;
  const char* riding;
  const char* walking;
};

class Forest_Test : public test_support::Door_Test {};

// Runs each listed outcome twice, with and without a horse, and demands the matching closing line
// and the absence of the other, so printing both would fail too.
TEST_F(Forest_Test, ClosingLinesFollowTheHorse) {
  const std::vector<Horse_Row> rows = {
      {2, "you mount your horse, and ride off into the Forest.",
       "you walk away from the Castle into the Forest."},
      {3, "you struggle to mount your horse, and ride off to find a healer.",
       "you walk away from the Castle looking for a healer."},
      {4, "you struggle to mount your horse, and ride off into the Forest.",
       "you stagger in pain away from the Castle into the Forest."},
      {5, "you painfully mount your horse, and ride off into the Forest.",
       "you cradle your broken arm, and walk in pain into the Forest."},
      {7, "as you painfully mount your horse, and ride into the Forest.",
       "as you use a tree branch crutch to limp off into the Forest."},
  };
  for (const Horse_Row& row : rows) {
    for (bool horse : {true, false}) {
      SCOPED_TRACE("outcome " + std::to_string(row.outcome) + (horse ? " riding" : " walking"));
      // Empties the screen text and the draws of the previous pass. Without it the riding line
      // would still be found in the walking pass. The draw must therefore be set after this call.
      test_support::Install_Fake_Door("");
      Seat_Player(Make_Seat(4, 100));
      // The event learns of the horse from the visit's flag; the seated player is the same in both
      // passes.
      castle::Visit.Horse_Flag = horse;
      platform::Forced_Draws = {static_cast<uint32_t>(row.outcome - 1)};
      ASSERT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), -1);
      const std::string seen = Seen();
      EXPECT_NE(seen.find(horse ? row.riding : row.walking), std::string::npos);
      EXPECT_EQ(seen.find(horse ? row.walking : row.riding), std::string::npos);
    }
  }
}

// Outcome 6, draw 5. Unlike the other outcomes it does not return: the death handling ends the
// program with code 0, which is why 0 and not -1 is expected.
TEST_F(Forest_Test, BrokenNeckKillsAndPassesToTheDeathHandling) {
  Seat seat = Make_Seat(9, 300);
  Seat_Player(seat);
  // Answers the pauses of the death screens; the supply is generous so that the test does not
  // depend on their exact number.
  test_support::Add_Keys(std::string(20, ' '));
  platform::Forced_Draws = {5};
  ASSERT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), 0);
  const std::string seen = Seen();
  EXPECT_NE(seen.find("You land, striking a rock with your head. Your neck breaks!"), std::string::npos);
  EXPECT_NE(seen.find("Your ghost cries out"), std::string::npos);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_EQ(s.varn.Hit_Points, 0);
  EXPECT_TRUE(s.igm.Killed_Today);
}

// A refused visit reaches the departure with the event forced: whatever the one-in-three
// draw says, the player meets it (and may die in it).
TEST_F(Forest_Test, RefusedVisitAlwaysMeetsTheEvent) {
  // Draw 1 would bring the event by itself; 0 and 2 bring it just because of the flag.
  for (uint32_t chance : {0u, 1u, 2u}) {
    SCOPED_TRACE("chance draw " + std::to_string(chance));
    test_support::Install_Fake_Door(std::string(20, ' '));
    Seat_Player(Make_Seat(3, 100));
    castle::Visit.Forced_Forest_Event = true;
    platform::Forced_Draws = {chance, 0};  // outcome 1, the lesson
    EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
    // Exactly one: with draw 1 both the flag and the chance call for the event, and it must still
    // run once.
    EXPECT_EQ(Count(Seen(), "Weird Event in the Forest"), 1);
  }
}

TEST_F(Forest_Test, RefusedVisitCanDieInTheEvent) {
  Seat_Player(Make_Seat(7, 100));
  test_support::Add_Keys(std::string(20, ' '));
  castle::Visit.Forced_Forest_Event = true;
  // The chance draw is consumed even when the event is forced. If it were skipped, the 0 would
  // pick the lesson and the player would live, so this order of draws is part of what is tested.
  platform::Forced_Draws = {0, 5};
  EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
  EXPECT_EQ(castle::Death.Death_Code, 9);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_TRUE(s.igm.Killed_Today);
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  9\r\n"), 1);
}

// Death outranks both ways into the event: the flag in the first pass, a winning chance draw in
// the second. The departure still ends the program normally.
TEST_F(Forest_Test, DeadPlayerNeverMeetsTheEvent) {
  for (bool forced : {true, false}) {
    SCOPED_TRACE(forced ? "forced" : "not forced");
    test_support::Install_Fake_Door(std::string(20, ' '));
    Seat seat = Make_Seat(3, 0);
    // Make_Seat has no parameter for this; 5 is the value the record holds after a death in the
    // event.
    seat.dead = 5;
    Seat_Player(seat);
    castle::Visit.Forced_Forest_Event = forced;
    platform::Forced_Draws = {1, 5};  // would be the event and the broken neck
    EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
    EXPECT_EQ(Seen().find("Weird Event in the Forest"), std::string::npos);
    // The player was dead on arrival, so the departure must not record a new cause of death.
    EXPECT_EQ(castle::Death.Death_Code, 0);
  }
}

}  // namespace
