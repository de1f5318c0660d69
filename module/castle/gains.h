// How far a change of the castle may go: the module record's day counters are narrow, and a
// day of many visits must not wrap them round to the opposite sign, so additions stop at the
// field's limits.
#pragma once
#include <cstdint>

namespace castle {

int16_t Add_To_Day_Count(int16_t counter, int64_t change);
uint8_t Add_To_Day_Count(uint8_t counter, int64_t change);

}  // namespace castle
