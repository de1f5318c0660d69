// The bounds of the castle's changes: the day counters stop at their fields' limits.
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

}  // namespace
