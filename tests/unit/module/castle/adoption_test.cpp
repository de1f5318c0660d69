// The adoption of one found child: a son or a daughter, the count of the day and the news,
// and the orphanage at the kids limit.
#include "module/castle/adoption.h"

#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "host/player_record.h"
#include "platform/process/random.h"
#include "unit/module/castle/ghost_world.h"

namespace {

using castle_world::Commas;

class Adoption_Test : public castle_world::Castle_Test {};

// Draw 0 gives a son and draw 1 a daughter. The count 1233 rises to 1234, so the message needs its
// thousands separator, and 31999 rises to 32000, the highest count an adoption may still reach.
TEST_F(Adoption_Test, AdoptChildAddsASonOrADaughter) {
  struct Case { int16_t kids; uint32_t draw; const char* line; int16_t after; };
  const Case cases[] = {
      {0, 0, "You have gained a new Child -- a Son!", 1},
      {1233, 1, "You have gained a new Child -- a Daughter!", 1234},
      {31999, 0, "You have gained a new Child -- a Son!", 32000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kids " + std::to_string(c.kids));
    Begin_Case(3);
    host::Player_Record.Varn_Player.Kids = c.kids;
    // Starting from 2 tells an increment apart from a plain store of 1: the counter must read 3
    // afterwards.
    data::Player_Db.Igm_Player.Adoptions_Today = 2;
    Store();
    Draws({c.draw});
    // The expected -1 differs from the 0 that runs ending the program give: an adoption goes back
    // to its caller, and the visit continues.
    ASSERT_EQ(test_support::Run_Until_End(castle::Adopt_Child), -1);
    EXPECT_NE(Seen().find(c.line), std::string::npos);
    EXPECT_NE(Seen().find("You now have " + Commas(c.after) + " Children."), std::string::npos);
    EXPECT_EQ(host::Player_Record.Varn_Player.Kids, c.after);
    EXPECT_EQ(data::Player_Db.Igm_Player.Adoptions_Today, 3);
    EXPECT_NE(News().find("  `@Aldric `!found a `0Child `!while visiting the `@Drevmoor \r\n"
                          "  `@Castle `!today, and the warrior adopted the little orphan.\r\n"),
              std::string::npos);
    EXPECT_TRUE(Files_Untouched());  // the caller saves later
  }
}

TEST_F(Adoption_Test, AdoptChildAtTheLimitGoesToTheOrphanage) {
  // 32000 is exactly the limit and 32002 lies beyond it. Both must come back unchanged, so a count
  // already over the limit is not pulled down to 32000.
  for (int16_t kids : {int16_t{32000}, int16_t{32002}}) {
    Begin_Case(3);
    host::Player_Record.Varn_Player.Kids = kids;
    Store();
    Draws({1});
    ASSERT_EQ(test_support::Run_Until_End(castle::Adopt_Child), -1);
    EXPECT_NE(Seen().find("you escort the orphaned child to the Orphanage."), std::string::npos);
    EXPECT_EQ(host::Player_Record.Varn_Player.Kids, kids);
    EXPECT_EQ(data::Player_Db.Igm_Player.Adoptions_Today, 0);
    // The orphanage branch leaves no trace except on the screen: no kid, no adoption counted for
    // the day and no news entry.
    EXPECT_EQ(News(), "");
    EXPECT_TRUE(platform::Forced_Draws.empty());  // the child was drawn first all the same
  }
}

}  // namespace
