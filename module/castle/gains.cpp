/*
 * Trims a gift to the room left under a ceiling and pins the narrow day counters at their field
 * limits, doing the sums in 64 bits.
 */
#include "module/castle/gains.h"

#include <algorithm>
#include <limits>

namespace castle {

int64_t Room_Below(int64_t value, int64_t amount, int64_t ceiling) {
  // Value 31990, amount 25 and ceiling 32000 give 10; value 32100 gives -100, which the next line
  // raises to 0.
  if (value + amount > ceiling) amount = ceiling - value;
  return std::max<int64_t>(amount, 0);
}

int16_t Add_To_Day_Count(int16_t counter, int64_t change) {
  const int64_t sum = static_cast<int64_t>(counter) + change;
  return static_cast<int16_t>(std::clamp<int64_t>(sum, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

uint8_t Add_To_Day_Count(uint8_t counter, int64_t change) {
  const int64_t sum = static_cast<int64_t>(counter) + change;
  return static_cast<uint8_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<uint8_t>::max()));
}

}  // namespace castle
