// The Castle Ghost and its eight wishes, and the adoption of a found child.
#pragma once
#include <cstdint>

namespace castle {

void Castle_Ghost_Event();
void Adopt_Child();

// The day counters of the module's record are narrow; a day of many visits must not
// wrap them round to the opposite sign, so additions stop at the field's limits.
int16_t Add_To_Day_Count(int16_t counter, int64_t change);
uint8_t Add_To_Day_Count(uint8_t counter, int64_t change);

}  // namespace castle
