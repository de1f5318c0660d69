// How far a change of the castle may go: a gain stops at its ceiling (the statistic ceiling
// of VARN's record, a purse or a daily limit), and the module record's day counters, which are
// narrow, stop at their fields' limits so that a day of many visits never wraps them round to
// the opposite sign.
#pragma once
#include <cstdint>

namespace castle {

// The most that the castle's events give to Hit_Max, Strength, Defense, Charm, Gems, Hit_Points
// and Forest_Fights.
inline constexpr int32_t Statistic_Ceiling = 32000;

// The amount to add so that value + amount stays within ceiling; never negative, so a value
// already past its ceiling is left alone rather than taken down by a gift.
int64_t Room_Below(int64_t value, int64_t amount, int64_t ceiling);

int16_t Add_To_Day_Count(int16_t counter, int64_t change);
uint8_t Add_To_Day_Count(uint8_t counter, int64_t change);

}  // namespace castle
