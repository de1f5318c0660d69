// The bounds of the castle's changes: a gain stops at its ceiling and never takes a value down,
// and the day counters stop at their fields' limits.
#include "module/castle/gains.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Day_Count, AdditionsStopAtTheFieldLimits) {
  EXPECT_EQ(castle::Add_To_Day_Count(int16_t{32000}, 1000), 32767);
  EXPECT_EQ(castle::Add_To_Day_Count(int16_t{-32000}, -1000), -32768);
  EXPECT_EQ(castle::Add_To_Day_Count(int16_t{-5}, 10), 5);
  EXPECT_EQ(castle::Add_To_Day_Count(uint8_t{254}, 3), 255);
  EXPECT_EQ(castle::Add_To_Day_Count(uint8_t{4}, 3), 7);
}

TEST(Room_Below, AGainStopsAtItsCeilingAndNeverTakesAValueDown) {
  struct Case { int64_t value, amount, ceiling, result; };
  const Case cases[] = {
      {100, 25, 32000, 25},                       // room enough
      {31990, 25, 32000, 10},                     // cut to the ceiling
      {32000, 25, 32000, 0},                      // at the ceiling
      {32100, 25, 32000, 0},                      // past it: left alone, not taken down
      {1999999000, 12500000, 2000000000, 1000},   // the purse ceiling
  };
  for (const Case& c : cases)
    EXPECT_EQ(castle::Room_Below(c.value, c.amount, c.ceiling), c.result) << c.value << " + " << c.amount;
}

}  // namespace
