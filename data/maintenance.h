// DREVTIME.DAT and the daily rebuild of the player database on the first visit of a day.
#pragma once
#include <cstdint>

namespace data {

struct Stored_Date {
  uint16_t year = 0, month = 0, day = 0;
};

void Daily_Maintenance();
void Start_New_Day();

}  // namespace data
