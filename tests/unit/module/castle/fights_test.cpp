// The ogre and vampire fights: losses and gains by share, their bounds and fixed caps,
// the day counters going below zero, and both records saved.
#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/fights.h"
#include "unit/module/castle/ghost_world.h"

namespace {

using castle_world::Commas;

// Drives the ogre and vampire events with one forced draw each and compares the result in the
// records in memory, in the two files and in the text shown. The fixture method queues the draw
// and a key press, then runs the event; a result of -1 means the event came back to its caller.
// Draws 0 and 1 lead to the escape with its losses, 2 and 3 to the kill with its gains. Tests set
// the statistics in memory and call Store before the fight, so the files start from the same
// values.
class Fights_Test : public castle_world::Castle_Test {
 protected:
  int Fight(void (*event)(), uint32_t draw) {
    Draws({draw});
    test_support::Add_Keys(" ");
    return test_support::Run_Until_End(event);
  }
};

// The wounds take 15 % of the current hit points and 5 % of the maximum, the latter at most 50.
// With 10 of 2,000, 1.5 rounds to 2 and 100 is cut to 50, leaving 8 of 1,950. With 3 of 10, the
// losses are 0 and 1.
TEST_F(Fights_Test, OgreEscapeCostsHitPointsAndPoisonedMaxHitPoints) {
  struct Case {
    uint32_t draw;  // 0 and 1 are the escape
    int16_t hit_points, hit_max;
    int16_t hp_loss, max_loss;
  };
  const Case cases[] = {
      {0, 10, 2000, 2, 50},     // 5 % would be 100
      {1, 1000, 500, 150, 25},
      {0, 0, 100, 0, 5},        // nothing is lost from 0, and the player lives
      {1, 3, 10, 0, 1},         // 0.45 rounds to 0, an exact half up
      {0, 200, 0, 30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("hit points " + std::to_string(c.hit_points) + " of " + std::to_string(c.hit_max));
    Begin_Case(5);
    host::Player_Record.Varn_Player.Hit_Points = c.hit_points;
    host::Player_Record.Varn_Player.Hit_Max = c.hit_max;
    // Starting at 20 rather than 0 shows that the loss is taken off the day's running total: a
    // loss of 50 leaves -30.
    data::Player_Db.Igm_Player.HitMax_Today = 20;
    Store();
    ASSERT_EQ(Fight(castle::Ogre_Fight_Event, c.draw), -1);
    const int16_t hp = static_cast<int16_t>(c.hit_points - c.hp_loss);
    const int16_t hm = static_cast<int16_t>(c.hit_max - c.max_loss);
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Points, hp);
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Max, hm);
    EXPECT_EQ(data::Player_Db.Igm_Player.HitMax_Today, 20 - c.max_loss);
    EXPECT_EQ(host::Player_Record.Varn_Player.Dead, 0);
    EXPECT_TRUE(Shown("You LOST " + Commas(c.hp_loss) + " Hit-points from the wounds!")) << Seen();
    EXPECT_TRUE(Shown("You also LOST " + std::to_string(c.max_loss) + " Max Hit-points!, "));
    EXPECT_TRUE(Shown("You now have " + Commas(hm) + " Max Hit-Points."));
    EXPECT_TRUE(Shown("You now have " + Commas(hp) + " Hit-Points Left."));
    EXPECT_TRUE(Shown("you are attacked by a large Ogre!"));
    // The kill text must be missing, so a draw of 0 or 1 runs the escape alone.
    EXPECT_FALSE(Shown("kill the monster"));
    EXPECT_EQ(Host_File().Hit_Points, hp);
    EXPECT_EQ(Host_File().Hit_Max, hm);
    EXPECT_EQ(Igm_File().HitMax_Today, 20 - c.max_loss);
  }
}

// The gain is 7.5 % of the maximum, at most 200, and then no more than the room left below 32,000.
// At 31,950 the percentage is far above 200, but only 50 fits; at 32,000 the event still reports a
// gain of 0.
TEST_F(Fights_Test, OgreKillGainsMaxHitPointsUpToTheCaps) {
  struct Case {
    uint32_t draw;  // 2 and 3 are the kill
    int16_t hit_max;
    int16_t gain;
  };
  const Case cases[] = {
      {2, 31950, 50},  // 32,000 is the ceiling
      {3, 4000, 200},  // 7.5 % would be 300
      {2, 1000, 75},
      {3, 32000, 0},
      {2, 2666, 200},  // 199.95 rounds to 200
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("max hit points " + std::to_string(c.hit_max));
    Begin_Case(5);
    host::Player_Record.Varn_Player.Hit_Max = c.hit_max;
    Store();
    ASSERT_EQ(Fight(castle::Ogre_Fight_Event, c.draw), -1);
    const int16_t hm = static_cast<int16_t>(c.hit_max + c.gain);
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Max, hm);
    // A kill raises the maximum without healing. No row sets the current hit points or the day
    // counter, so the 100 here and the bare gain below rest on the fixture's starting values.
    EXPECT_EQ(host::Player_Record.Varn_Player.Hit_Points, 100);
    EXPECT_EQ(data::Player_Db.Igm_Player.HitMax_Today, c.gain);
    EXPECT_TRUE(Shown("You GAIN " + std::to_string(c.gain) + " Max Hit-points!")) << Seen();
    EXPECT_TRUE(Shown("You tear down a dirty curtain, and clean your Rusty Sword."));
    EXPECT_TRUE(Shown("You now have " + Commas(hm) + " Max Hit-Points."));
    EXPECT_FALSE(Shown("Hit-Points Left."));
    EXPECT_EQ(Host_File().Hit_Max, hm);
    EXPECT_EQ(Igm_File().HitMax_Today, c.gain);
  }
}

// Both directions use 5 %, but the bounds differ: a loss stops at 150, a gain at 250 and at the
// 32,000 ceiling. So 4,000 loses 150 instead of 200, and 31,990 gains 10 instead of 250.
TEST_F(Fights_Test, VampireTakesOrGivesStrength) {
  struct Case {
    uint32_t draw;
    int16_t strength;
    int16_t change;  // negative for the escape
  };
  const Case cases[] = {
      {0, 1000, -50}, {1, 4000, -150},  // 5 % would be 200
      {0, 0, 0},      {1, 10, -1},      // an exact half rounds up
      {2, 6000, 250},                   // 5 % would be 300
      {3, 1000, 50},  {2, 31990, 10},   {3, 32000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("strength " + std::to_string(c.strength) + " draw " + std::to_string(c.draw));
    Begin_Case(5);
    host::Player_Record.Varn_Player.Strength = c.strength;
    data::Player_Db.Igm_Player.Strength_Today = 0;
    Store();
    ASSERT_EQ(Fight(castle::Vampire_Fight_Event, c.draw), -1);
    const int16_t after = static_cast<int16_t>(c.strength + c.change);
    EXPECT_EQ(host::Player_Record.Varn_Player.Strength, after);
    EXPECT_EQ(data::Player_Db.Igm_Player.Strength_Today, c.change);
    EXPECT_EQ(Host_File().Strength, after);
    EXPECT_EQ(Igm_File().Strength_Today, c.change);
    EXPECT_TRUE(Shown("you are attacked by a Vampire!"));
    if (c.draw <= 1) {
      // The message gives the loss as a positive number, while the table and the day counter hold
      // it as a negative one, hence the sign change.
      EXPECT_TRUE(Shown("You LOSE " + std::to_string(-c.change) + " Strength points!")) << Seen();
      EXPECT_FALSE(Shown("Leather Vest"));
    } else {
      EXPECT_TRUE(Shown("You GAIN " + std::to_string(c.change) + " Strength points!")) << Seen();
      EXPECT_TRUE(Shown("You tear down an old curtain, and clean your Leather Vest."));
    }
    EXPECT_TRUE(Shown("You now have " + Commas(after) + " Strength Points."));
  }
}

// Two fights run on the same records. The vampire takes 5 % of 2,000, which is 100, and the ogre 5
// % of 1,000, which is exactly its limit of 50. The counters must not stop at zero on the way
// down.
TEST_F(Fights_Test, DayCountersGoNegativeWithTheLosses) {
  host::Player_Record.Varn_Player.Strength = 2000;
  data::Player_Db.Igm_Player.Strength_Today = 30;
  host::Player_Record.Varn_Player.Hit_Max = 1000;
  data::Player_Db.Igm_Player.HitMax_Today = 10;
  Store();
  ASSERT_EQ(Fight(castle::Vampire_Fight_Event, 0), -1);
  ASSERT_EQ(Fight(castle::Ogre_Fight_Event, 1), -1);
  EXPECT_EQ(data::Player_Db.Igm_Player.Strength_Today, 30 - 100);
  EXPECT_EQ(data::Player_Db.Igm_Player.HitMax_Today, 10 - 50);
  EXPECT_EQ(Igm_File().Strength_Today, -70);
  EXPECT_EQ(Igm_File().HitMax_Today, -40);
}

// A vampire kill raises strength from 1,000 to 1,050, so only that field, its day counter and the
// On_Now byte may differ on disk. The loops reject changes elsewhere but do not demand one at the
// listed offsets; the amounts are checked in the vampire test above.
TEST_F(Fights_Test, FightsKeepTheRestOfTheRecords) {
  host::Player_Record.Varn_Player.Strength = 1000;
  Store();
  ASSERT_EQ(Fight(castle::Vampire_Fight_Event, 3), -1);
  // Strength at 119-120 and On_Now at 170.
  for (size_t at :
       Changed_Offsets(host_before, test_support::Read_File(host::Paths.Player_Dat_Path))) {
    EXPECT_TRUE(at == 119 || at == 120 || at == 170) << "PLAYER.DAT byte " << at << " changed";
  }
  // Strength_Today at 76-77.
  for (size_t at : Changed_Offsets(igm_before, test_support::Read_File(host::Player_Db_Path()))) {
    EXPECT_TRUE(at == 76 || at == 77) << "DREVPLAY.DAT byte " << at << " changed";
  }
}

}  // namespace
