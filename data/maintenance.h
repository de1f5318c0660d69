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

// Both run while their caller holds the lock of DREVTIME.DAT (Find_Or_Add_Player holds it up to
// the first write of the player's record), so that the date check, the rebuild and the first
// record of the day form one locked step. Daily_Maintenance starts a new day when the date
// calls for one or DREVPLAY.DAT is missing; Start_New_Day rebuilds DREVPLAY.DAT holding only
// the visiting player and stores today's date.
void Daily_Maintenance();
void Start_New_Day();

}  // namespace data
