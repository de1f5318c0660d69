// The walk around the castle (child, gems, horse) and the forking path home (rose,
// vigor, forest fights, the nymph); neither event saves the records itself.
#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "host/player_record.h"
#include "module/castle/grounds.h"
#include "module/castle/visit.h"
#include "unit/module/castle/ghost_world.h"

namespace {

using castle_world::Commas;

// Both helpers queue the random draws and the keys first and then run one event to its end. A
// result of -1 means that the event returned by itself; a run that stops because its keys are used
// up does not give it.
class Grounds_Test : public castle_world::Castle_Test {
 protected:
  int Explore(std::initializer_list<uint32_t> draws) {
    Draws(draws);
    test_support::Add_Keys(" ");
    return test_support::Run_Until_End(castle::Explore_Outside);
  }
  // The keys start with the letter of the branch, followed by a space for each pause on the way.
  // The tests of the right branch queue no draws.
  int Walk_Home(const std::string& keys, std::initializer_list<uint32_t> draws = {}) {
    Draws(draws);
    test_support::Add_Keys(keys);
    return test_support::Run_Until_End(castle::Forking_Path);
  }
};

TEST_F(Grounds_Test, ChildFoundOutsideIsAdopted) {
  // Both counts start above zero, so an adoption that set them to 1 instead of adding 1 would fail
  // here.
  data::Player_Db.Igm_Player.Adoptions_Today = 1;
  host::Player_Record.Varn_Player.Kids = 7;
  Store();
  // The first draw, 0, picks the child. The second, 1, makes it a daughter; a 0 there makes it a
  // son.
  ASSERT_EQ(Explore({0, 1}), -1);
  EXPECT_TRUE(Shown("  ... a frightened child! "));
  EXPECT_TRUE(Shown("The child is happy to join you, and you welcome the company."));
  EXPECT_TRUE(Shown("You have gained a new Child -- a Daughter!"));
  EXPECT_TRUE(Shown("You now have 8 Children."));
  EXPECT_EQ(host::Player_Record.Varn_Player.Kids, 8);
  EXPECT_EQ(data::Player_Db.Igm_Player.Adoptions_Today, 2);
  EXPECT_NE(News().find("found a `0Child `!while visiting the `@Drevmoor "), std::string::npos);
  EXPECT_TRUE(Files_Untouched());
}

// The find is the level times (3 + draw), cut to 30 and then to the room left below 32000. Level 6
// with draw 1 gives 6 * 4 = 24. Level 12 with draw 0 gives 36, cut to 30, and with 31990 gems
// already held only 10 of those fit.
TEST_F(Grounds_Test, GemsByLevelUpToThirtyAndAFullPouch) {
  struct Case {
    int level;
    uint32_t draw;
    int16_t gems;
    int16_t found;
  };
  const Case cases[] = {
      {1, 0, 20, 3},   {1, 1, 20, 4},    {1, 2, 20, 5},
      {12, 0, 20, 30}, {12, 2, 20, 30},  {6, 0, 20, 18}, {6, 1, 20, 24}, {6, 2, 20, 30},
      {12, 0, 31990, 10}, {12, 1, 32000, 0}, {1, 0, 32000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " draw " + std::to_string(c.draw) + " gems " +
                 std::to_string(c.gems));
    Begin_Case(c.level);
    host::Player_Record.Varn_Player.Gems = c.gems;
    data::Player_Db.Igm_Player.Gems_Today = 5;
    Store();
    // A first draw of 1 picks the gems; the second draw sets the amount per level.
    ASSERT_EQ(Explore({1, c.draw}), -1);
    EXPECT_EQ(host::Player_Record.Varn_Player.Gems, c.gems + c.found);
    // The day's counter grows by what went into the pouch, not by what was rolled: with 31990 gems
    // held it goes from 5 to 15.
    EXPECT_EQ(data::Player_Db.Igm_Player.Gems_Today, 5 + c.found);
    EXPECT_TRUE(Shown(" ...  " + std::to_string(c.found) + " Gems lying on the grass. ")) << Seen();
    EXPECT_EQ(Shown("You gather up the Gems, and return to the Forest."), c.found > 0);
    EXPECT_EQ(Shown("Your Gems pouch was full, so you don't get any Gems."), c.found == 0);
    EXPECT_TRUE(Files_Untouched());
  }
}

TEST_F(Grounds_Test, HorseIsFoundOnlyOnce) {
  for (uint8_t sex : {uint8_t{0}, uint8_t{5}}) {
    SCOPED_TRACE("sex " + std::to_string(sex));
    Begin_Case(4);
    host::Player_Record.Varn_Player.Sex = sex;
    host::Player_Record.Varn_Player.Kids = 2;
    Store();
    // A first draw of 2 picks the horse.
    ASSERT_EQ(Explore({2}), -1);
    EXPECT_TRUE(Shown(sex == 5 ? "  ... a beautiful Horse!  It is a white mare!"
                               : "  ... a beautiful Horse!  It is a black stallion!"));
    EXPECT_FALSE(Shown(sex == 5 ? "stallion" : "mare"));
    EXPECT_TRUE(Shown("It does not seem to have an owner, so you mount up."));
    EXPECT_EQ(host::Player_Record.Varn_Player.Horse, 1);
    // The find must show in two places, the player's record and the flag of the current visit.
    EXPECT_TRUE(castle::Visit.Horse_Flag);
    EXPECT_EQ(host::Player_Record.Varn_Player.Kids, 2);
    EXPECT_EQ(News(), Entry("  `@Aldric `!found a `0Horse `!while exploring the `@Drevmoor ",
                            "  `@Castle `!today, making the footsore warrior very happy."));

    // The same find again: the player now owns a horse, so a child comes instead.
    test_support::Clear_Door_Output();
    // The same first draw now leads to the child, and the second draw decides its sex. The output
    // was cleared before this walk, because the horse text of the first walk would otherwise fail
    // the next check.
    ASSERT_EQ(Explore({2, 0}), -1);
    EXPECT_FALSE(Shown("Horse"));
    EXPECT_TRUE(Shown(" ... a frightened child! "));
    EXPECT_TRUE(Shown("The child seems willing to join you, and you welcome the company."));
    EXPECT_TRUE(Shown("You have gained a new Child -- a Son!"));
    EXPECT_EQ(host::Player_Record.Varn_Player.Horse, 1);
    EXPECT_EQ(host::Player_Record.Varn_Player.Kids, 3);
    EXPECT_EQ(News().find("Horse"), News().rfind("Horse"));  // one horse entry only
    EXPECT_TRUE(Files_Untouched());
  }
}

TEST_F(Grounds_Test, OwnedHorseFromTheRecordGivesAChild) {
  // No find comes first in this test: a horse in the record is enough to turn the draw of 2 into a
  // child.
  host::Player_Record.Varn_Player.Horse = 1;
  Store();
  ASSERT_EQ(Explore({2, 1}), -1);
  EXPECT_FALSE(Shown("beautiful Horse"));
  EXPECT_TRUE(Shown("You have gained a new Child -- a Daughter!"));
  EXPECT_EQ(host::Player_Record.Varn_Player.Kids, 1);
}

TEST_F(Grounds_Test, RightBranchHealsOrAddsVigor) {
  struct Case {
    int16_t hit_points, hit_max, after;
    bool rose;
  };
  // Anyone below the maximum, even at 99 of 100, is healed to it and sees the rose. At or above
  // the maximum 25 points are added instead, the same for 100 and for 130, and the sum stops at
  // 32000, so 31990 gains only 10.
  const Case cases[] = {
      {50, 100, 100, true}, {99, 100, 100, true}, {0, 100, 100, true},
      {100, 100, 125, false}, {130, 100, 155, false},
      {31990, 100, 32000, false}, {32000, 32000, 32000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("hit points " + std::to_string(c.hit_points) + " of " + std::to_string(c.hit_max));
    Begin_Case(3);
    host::Player_Record.Varn_Player.Hit_Points = c.hit_points;
    host::Player_Record.Varn_Player.Hit_Max = c.hit_max;
    Store();
    ASSERT_EQ(Walk_Home("r "), -1);
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Points, c.after);
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Max, c.hit_max);
    EXPECT_TRUE(Shown("What is your choice?  {RL} "));
    EXPECT_TRUE(Shown("You stay on the familiar path, and return to the Forest."));
    EXPECT_EQ(Shown("You find a beautiful, red Rose, and smell it"), c.rose);
    EXPECT_EQ(Shown("You notice some extra vigor in your body now."), !c.rose);
    EXPECT_FALSE(Shown("Path Less Traveled"));
    EXPECT_TRUE(Files_Untouched());
  }
}

// The gain is the level times (4 + draw), limited by a total of 32000. Level 12 with draw 2 gives
// 12 * 6 = 72; with draw 4 it would give 96, but from 31990 only 10 are added. The message and the
// day's counter both use the limited number.
TEST_F(Grounds_Test, LeftBranchAddsForestFights) {
  struct Case {
    int level;
    uint32_t draw;
    int16_t fights_before;
    int16_t added;
  };
  const Case cases[] = {
      {12, 0, 10, 48}, {12, 4, 10, 96}, {12, 2, 10, 72},
      {1, 0, 10, 4},   {1, 4, 10, 8},
      {12, 4, 31990, 10}, {5, 0, 32000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " draw " + std::to_string(c.draw));
    Begin_Case(c.level);
    host::Player_Record.Varn_Player.Forest_Fights = c.fights_before;
    data::Player_Db.Igm_Player.Forest_Today = 3;
    Store();
    // An upper-case L works like the lower-case one used below. The five spaces answer the pauses
    // of a walk without the nymph.
    ASSERT_EQ(Walk_Home("L     ", {c.draw}), -1);
    EXPECT_EQ(host::Player_Record.Varn_Player.Forest_Fights, c.fights_before + c.added);
    EXPECT_EQ(data::Player_Db.Igm_Player.Forest_Today, 3 + c.added);
    EXPECT_TRUE(Shown("On the Path Less Traveled By"));
    EXPECT_TRUE(Shown("You feel like you could fight " + std::to_string(c.added) + " more times in the Forest! "))
        << Seen();
    EXPECT_TRUE(Shown("Taking this path has made all the difference."));
    EXPECT_FALSE(Shown("nymph"));  // full health
    EXPECT_TRUE(Files_Untouched());
  }
}

TEST_F(Grounds_Test, NymphHealsBelowExactlyHalfOfMaxHitPoints) {
  struct Case {
    int16_t hit_points, hit_max;
    bool heals;
  };
  // Half of the maximum is rounded down before the comparison, and the hit points must be below
  // it. For 101 the half is 50, so 49 is healed and 50 is not; for a maximum of 1 the half is 0,
  // so even 0 hit points are not healed.
  const Case cases[] = {
      {49, 101, true}, {50, 101, false}, {49, 100, true}, {50, 100, false}, {0, 2000, true}, {0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("hit points " + std::to_string(c.hit_points) + " of " + std::to_string(c.hit_max));
    Begin_Case(2);
    host::Player_Record.Varn_Player.Hit_Points = c.hit_points;
    host::Player_Record.Varn_Player.Hit_Max = c.hit_max;
    Store();
    // The nymph's scene has a pause of its own, so a healing walk needs a sixth space.
    ASSERT_EQ(Walk_Home("l" + std::string(c.heals ? 6 : 5, ' '), {0}), -1);
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Points, c.heals ? c.hit_max : c.hit_points);
    EXPECT_EQ(Shown("The Oak tree is the home of a beautiful lady nymph."), c.heals);
    if (c.heals) {
      EXPECT_TRUE(Shown("The Nymph's magic healed " + Commas(c.hit_max - c.hit_points) + " Hit-Points."));
    }
    EXPECT_TRUE(Shown("Taking this path has made all the difference."));
  }
}

TEST_F(Grounds_Test, OtherKeysAreIgnoredAtTheFork) {
  // Enter is among the ignored keys, so this prompt has no default branch; the walk goes on only
  // at the R.
  ASSERT_EQ(Walk_Home("xq1\rR "), -1);
  EXPECT_TRUE(Shown("You stay on the familiar path"));
}

}  // namespace
