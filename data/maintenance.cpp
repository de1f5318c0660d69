// The day stamp DREVTIME.DAT and the start of a new day: the first visit after the stored
// date rebuilds DREVPLAY.DAT holding only its own player, so every player begins the day
// with a fresh record. The date check and the rebuild run under the lock of DREVTIME.DAT
// as one step.
#include "data/maintenance.h"

#include <array>

#include "data/igm_record.h"
#include "data/player_db.h"
#include "host/paths.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/record_bytes.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"

namespace data {

Maintenance_State Maintenance;

namespace {

constexpr size_t Date_Record_Size = 6;

Stored_Date Today() {
  platform::Date_Time now = platform::Now();
  return Stored_Date{static_cast<uint16_t>(now.year), static_cast<uint16_t>(now.month),
                     static_cast<uint16_t>(now.day)};
}

// The whole record at once, so that a program stopped half-way never leaves a short file.
void Write_Date(const Stored_Date& date) {
  std::array<uint8_t, Date_Record_Size> b{};
  platform::Put_16(b, 0, static_cast<int16_t>(date.year));
  platform::Put_16(b, 2, static_cast<int16_t>(date.month));
  platform::Put_16(b, 4, static_cast<int16_t>(date.day));
  const std::string path = host::Time_File_Path();
  int rc = platform::Replace_Whole(path, std::string(b.begin(), b.end()));
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
}

Stored_Date Read_Date() {
  const std::string path = host::Time_File_Path();
  std::array<uint8_t, Date_Record_Size> b{};
  int rc = platform::Read_Record(path, 0, b);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  return Stored_Date{static_cast<uint16_t>(platform::Get_16(b, 0)), static_cast<uint16_t>(platform::Get_16(b, 2)),
                     static_cast<uint16_t>(platform::Get_16(b, 4))};
}

}  // namespace

void Daily_Maintenance() {
  const Stored_Date today = Today();
  if (!platform::Path_Exists(host::Time_File_Path())) Write_Date(today);
  Maintenance.Stored_Day = Read_Date();

  if (platform::Path_Exists(host::Player_Db_Path())) Player_Db.Database_Current = true;
  else Start_New_Day();

  // Number by number, not as one date: any number above the stored one starts a new day,
  // so a clock set back to an earlier day with a higher day number starts one too.
  if (today.day > Maintenance.Stored_Day.day) Start_New_Day();
  if (today.month > Maintenance.Stored_Day.month) Start_New_Day();
  if (today.year > Maintenance.Stored_Day.year) Start_New_Day();
}

void Start_New_Day() {
  Maintenance.Stored_Day = Today();

  // The new day's file holds the visiting player's own record from the start, put in place
  // by one whole-file replace of yesterday's: whenever a node is killed, the file holds
  // yesterday's records or today's, never a record that names nobody.
  New_Player_Record();
  Player_Db.Igm_Player.Visits_Today = 1;
  const std::string db_path = host::Player_Db_Path();
  platform::Lock_File(db_path);
  Replace_Database_With_Current();
  platform::Unlock_File(db_path);

  Write_Date(Maintenance.Stored_Day);
  Player_Db.Database_Current = false;
}

}  // namespace data
