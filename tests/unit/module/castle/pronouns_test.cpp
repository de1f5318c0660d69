// The player's sex read from VARN's record, and the words chosen by it: only 5 is female.
#include "module/castle/pronouns.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "host/player_record.h"

namespace {

TEST(Pronouns, OnlyFiveIsFemale) {
  struct Case { uint8_t sex; bool female; const char* she; const char* cap; const char* his; const char* him; };
  const Case cases[] = {
      {5, true, "she", "She", "her", "her"},
      {0, false, "he", "He", "his", "him"},
      {1, false, "he", "He", "his", "him"},  // any other code reads as male
  };
  const host::Varn_Player_Rec saved = host::Player_Record.Varn_Player;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sex));
    host::Player_Record.Varn_Player.Sex = c.sex;
    EXPECT_EQ(castle::Is_Female(), c.female);
    EXPECT_EQ(castle::She_He(), c.she);
    EXPECT_EQ(castle::Cap_She_He(), c.cap);
    EXPECT_EQ(castle::Her_His(), c.his);
    EXPECT_EQ(castle::Her_Him(), c.him);
  }
  host::Player_Record.Varn_Player = saved;
}

}  // namespace
