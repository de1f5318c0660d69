// DREVTIME.DAT and the daily rebuild of the player database on the first visit of a day.
#pragma once
#include <cstdint>
#include <string>

namespace data {

struct Stored_Date {
  uint16_t year = 0, month = 0, day = 0;
};

struct Maintenance_State {
  Stored_Date Stored_Day;  // the date DREVTIME.DAT holds, as last read or written
};
extern Maintenance_State Maintenance;

void Daily_Maintenance();
void Start_New_Day();

// The same two steps for a caller that already holds the lock of DREVTIME.DAT, so that
// the date check, the rebuild and the first record of the day form one locked step.
void Daily_Maintenance_Held();
void Start_New_Day_Held();

}  // namespace data
