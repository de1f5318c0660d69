// DREVPLAY.DAT, one 100-byte record a player of the day, keyed on the real name, and its
// backup DREVBACK.DAT taken at each visit start. Every transfer is lock, open, transfer,
// close, unlock; a lost file is rebuilt from the backup or, failing that, from scratch.
#include "data/player_db.h"

#include <array>
#include <optional>

#include "data/maintenance.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/process/run_log.h"
#include "platform/terminal/door_kit.h"

namespace data {

Player_Db_State Player_Db;

namespace {

using display::Blank_Lines;
using display::Print_Line;

// DREVPLAY.DAT opened for one operation under its lock; a file error ends the program.
platform::Record_File Open_Database(const std::string& path) {
  platform::Record_File file;
  const int rc = platform::Open_Record_File(path, true, file);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "open", path);
  return file;
}

// The bytes of the whole open file.
std::string Read_Database(const platform::Record_File& file, const std::string& path) {
  std::string bytes;
  const int rc = platform::Read_Whole_File(file, bytes);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  return bytes;
}

// Writes the current record at its place in the open file and remembers it as written; when
// given, the bytes of the file as read are changed with it and then hold what the file holds.
void Write_Current_Record(platform::Record_File& file, const std::string& path, long index,
                          std::string* bytes) {
  const auto record = Encode_Igm_Player(Player_Db.Igm_Player);
  const int rc = platform::Write_Record_At(file, index, record);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
  Player_Db.Igm_Record_No = index;
  Player_Db.Written = record;
  if (bytes == nullptr) return;
  const size_t at = static_cast<size_t>(index) * Igm_Record_Size;
  if (bytes->size() < at + Igm_Record_Size) bytes->resize(at + Igm_Record_Size);
  bytes->replace(at, Igm_Record_Size, reinterpret_cast<const char*>(record.data()), Igm_Record_Size);
}

void Close_Database(platform::Record_File& file, const std::string& path) {
  const int rc = platform::Close_Record_File(file);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
}

// The backup is replaced whole by the database's bytes, which the caller has in hand while it
// holds the lock of DREVPLAY.DAT; never deleted first: there is no moment without a backup,
// and a backup that is a link keeps pointing where it did. A backup that cannot be written
// keeps the one before, and the visit goes on.
void Renew_Backup(std::string_view database_bytes) {
  const std::string backup = host::Backup_Db_Path();
  const int rc = platform::Replace_Whole(backup, database_bytes);
  if (rc != platform::Dos_Ok)
    platform::Log_Event("player database backup not renewed (error " + std::to_string(rc) + "): " + backup);
}

[[noreturn]] void Refuse_Full_Database() {
  platform::Log_Event("visit refused: today's player database is full");
  Blank_Lines(1);
  Print_Line("  `@NOTICE:  `!Today's `0Player Database `!already holds `$" +
             display::Int_To_Str(static_cast<int32_t>(Max_Player_Records)) + " `!players.");
  Print_Line("  `!No more new visitors can be taken in today.  Please come back tomorrow.");
  Blank_Lines(1);
  platform::Delay_Ms(2000);
  door::Door_End(0);
}

}  // namespace

void New_Player_Record() {
  Player_Db.Igm_Player.Real_Name = host::Player_Record.Varn_Player.Real_Name;
  Player_Db.Igm_Player.Varn_Name = host::Player_Record.Varn_Player.Name;
  Player_Db.Igm_Player.Player_Num = static_cast<uint8_t>(host::Node_Info.Player_Record_No);
  Player_Db.Igm_Player.HitMax_Today = 0;
  Player_Db.Igm_Player.Strength_Today = 0;
  Player_Db.Igm_Player.Defense_Today = 0;
  Player_Db.Igm_Player.Charm_Today = 0;
  Player_Db.Igm_Player.Forest_Today = 0;
  Player_Db.Igm_Player.Gems_Today = 0;
  Player_Db.Igm_Player.Adoptions_Today = 0;
  Player_Db.Igm_Player.Gold_Today = 0;
  Player_Db.Igm_Player.Exp_Today = 0;
  Player_Db.Igm_Player.Fairy_Rescue_Today = false;
  Player_Db.Igm_Player.Angel_Rescue_Today = false;
  Player_Db.Igm_Player.Killed_Today = false;
  Player_Db.Igm_Player.Fairy_Granted_Today = false;
}

void Find_Or_Add_Player() {
  // The lock of DREVTIME.DAT is held from the date check to the first write of the
  // player's record: two nodes starting the first visits of a day together would
  // otherwise both rebuild the file and the second rebuild would drop the first record.
  const std::string time_path = host::Time_File_Path();
  platform::Lock_File(time_path);
  Daily_Maintenance();

  Player_Db.Igm_Record_No = 0;
  const std::string path = host::Player_Db_Path();
  bool name_changed = false, number_changed = false, full = false;
  platform::Lock_File(path);
  std::string bytes;  // what DREVPLAY.DAT holds once the player's record is written
  if (Player_Db.Database_Current) {
    platform::Record_File file = Open_Database(path);
    bytes = Read_Database(file, path);
    const long count = static_cast<long>(bytes.size() / Igm_Record_Size);
    std::optional<long> at = Find_Igm_Record(bytes, host::Player_Record.Varn_Player.Real_Name);
    if (at) {
      Player_Db.Igm_Player = Igm_Record_In(bytes, *at);
      Player_Db.Igm_Record_No = *at;
      // Held at 255 rather than wrapping, which would let a refused player in again.
      if (Player_Db.Igm_Player.Visits_Today < 255) ++Player_Db.Igm_Player.Visits_Today;
      if (display::Upper_Str(Player_Db.Igm_Player.Varn_Name) !=
          display::Upper_Str(host::Player_Record.Varn_Player.Name)) {
        Player_Db.Igm_Player.Varn_Name = host::Player_Record.Varn_Player.Name;
        name_changed = true;
      }
      if (Player_Db.Igm_Player.Player_Num != host::Node_Info.Player_Record_No) {
        Player_Db.Igm_Player.Player_Num = static_cast<uint8_t>(host::Node_Info.Player_Record_No);
        number_changed = true;
      }
    } else if (count >= Max_Player_Records) {
      full = true;
    } else {
      New_Player_Record();
      Player_Db.Igm_Player.Visits_Today = 1;
      Player_Db.Igm_Record_No = count;
    }
    if (!full) Write_Current_Record(file, path, Player_Db.Igm_Record_No, &bytes);
    Close_Database(file, path);
  } else {
    // The new day's rebuild has just made the file holding this player's record; another
    // node's departure may have added its own since, so the backup copies what is there.
    if (platform::Read_Whole(path, bytes) != platform::Dos_Ok) bytes.clear();
  }

  // Taken while DREVPLAY.DAT is still locked, so the copy never holds a half-done change.
  if (!bytes.empty()) Renew_Backup(bytes);
  platform::Unlock_File(path);
  platform::Unlock_File(time_path);

  if (full) Refuse_Full_Database();
  // The notices wait for a key, so they come after the locks are given back.
  if (name_changed) {
    Blank_Lines(1);
    Print_Line("  `@NOTICE:  `%Detected change in incoming player's `@VARN `!Name.");
    Print_Line("    `0Reset database record to use current `@VARN `!name: `$" +
               Player_Db.Igm_Player.Varn_Name + "`0.");
    Blank_Lines(1);
    host::More_Prompt();
  }
  if (number_changed) {
    Blank_Lines(1);
    Print_Line("  `@NOTICE:  `%Detected change in player's `@VARN `!Player Number.");
    Print_Line("    `0Reset database record to use your current `!player number: `$" +
               display::Int_To_Str(Player_Db.Igm_Player.Player_Num) + "`0.");
    Blank_Lines(1);
    host::More_Prompt();
  }
  Blank_Lines(1);
  platform::Delay_Ms(2500);
}

Write_Back Write_Back_Held(const std::string& path, std::string* file_bytes) {
  platform::Record_File file;
  // The open tells whether the file is there: no look at the name first.
  const int opened = platform::Open_Record_File(path, true, file);
  if (opened == platform::Dos_File_Not_Found || opened == platform::Dos_Path_Not_Found) return Write_Back::Missing;
  if (opened != platform::Dos_Ok) platform::Fail_File(opened, "open", path);
  // One read serves the look at the kept place, the look-up by name and the caller.
  std::string bytes = Read_Database(file, path);
  const long count = static_cast<long>(bytes.size() / Igm_Record_Size);
  std::optional<long> at;
  // The kept number is trusted only while it still holds this player: another node's
  // rebuild of a new day may have emptied the file or given the place to someone else.
  if (Player_Db.Igm_Record_No >= 0 && Player_Db.Igm_Record_No < count &&
      Igm_Record_In(bytes, Player_Db.Igm_Record_No).Real_Name == Player_Db.Igm_Player.Real_Name)
    at = Player_Db.Igm_Record_No;
  if (!at) at = Find_Igm_Record(bytes, Player_Db.Igm_Player.Real_Name);
  if (!at && count < Max_Player_Records) at = count;  // appended, never past the end
  if (at) Write_Current_Record(file, path, *at, &bytes);
  Close_Database(file, path);
  if (file_bytes != nullptr) *file_bytes = std::move(bytes);
  return at ? Write_Back::Written : Write_Back::Full;
}

void Tell_Database_Full() {
  Blank_Lines(1);
  Print_Line("  `@NOTICE:  `!Today's `0Player Database `!is full; your record could not be updated.");
}

void Save_Player_Record() {
  const std::string path = host::Player_Db_Path();
  platform::Lock_File(path);
  const Write_Back result = Write_Back_Held(path);
  platform::Unlock_File(path);
  if (result == Write_Back::Full) Tell_Database_Full();
  if (result != Write_Back::Missing) return;
  Blank_Lines(1);
  Print_Line("  `@ERROR:  `!Could not locate the Player Database File to update it.");
  Restore_Player_Database();
}

void Write_Player_Record_At_Exit() {
  if (!Player_Db.Written || Encode_Igm_Player(Player_Db.Igm_Player) == *Player_Db.Written) return;
  const std::string path = host::Player_Db_Path();
  platform::Lock_File(path);
  // A lost file is rebuilt by the next visit, which can tell the player so.
  (void)Write_Back_Held(path);
  platform::Unlock_File(path);
}

void Replace_Database_With_Current() {
  const std::string path = host::Player_Db_Path();
  const auto bytes = Encode_Igm_Player(Player_Db.Igm_Player);
  int rc = platform::Replace_Whole(path, std::string(bytes.begin(), bytes.end()));
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "create", path);
  Player_Db.Igm_Record_No = 0;
  Player_Db.Written = bytes;
}

void CREATE_DATABASE_FILE() {
  const std::string path = host::Player_Db_Path();
  Print_Line("  `@ERROR:  `!Could not locate the IGM's `0Player Database file.");
  Print_Line("    `!Searched for:  `$" + path);
  Blank_Lines(1);
  Print_Line("    `!Created new database record.  Please be patient.");
  Blank_Lines(1);

  Player_Db.Igm_Player.Real_Name = host::Player_Record.Varn_Player.Real_Name;
  Player_Db.Igm_Player.Varn_Name = host::Player_Record.Varn_Player.Name;
  Player_Db.Igm_Player.Player_Num = static_cast<uint8_t>(host::Node_Info.Player_Record_No);
  Player_Db.Igm_Player.Visits_Today = 1;

  platform::Lock_File(path);
  Replace_Database_With_Current();
  platform::Unlock_File(path);
  platform::Log_Event("player database recreated with this player's record only: " + path);

  Print_Line("  `!Finished creating a new player database file.");
  Blank_Lines(1);
  Print_Line("  `!Continuing with normal IGM execution in `%3 `!seconds.");
  Blank_Lines(1);
  platform::Delay_Ms(3000);
}

void Restore_Player_Database() {
  const std::string path = host::Player_Db_Path();
  const std::string backup = host::Backup_Db_Path();
  Blank_Lines(1);
  if (!platform::Path_Exists(backup)) {
    Print_Line("  `0IGM could not locate its Database Restoration Backup file.");
    Print_Line("  `0So a brand new `%DREVPLAY.DAT `0file will be created now. ");
    Print_Line("  `0Then a new Database Backup File will be made using it.");
    New_Player_Record();
    CREATE_DATABASE_FILE();
    platform::Lock_File(path);
    platform::Copy_File(path, backup, platform::Destination::kept);
    platform::Unlock_File(path);
    Blank_Lines(1);
    Print_Line("  `!Finished recreating the new IGM Player Database files.");
  } else {
    Print_Line("  `%Restoring Player Database File from IGM Entry using the IGM's ");
    Print_Line("  `!DREVBACK.DAT `%file.  This is intended to protect every one's ");
    Print_Line("  `%IGM usage stats. Some data will still be lost though.");
    Blank_Lines(1);
    // DREVPLAY.DAT first, as everywhere else, so that no backup renewal runs meanwhile.
    platform::Lock_File(path);
    platform::Lock_File(backup);
    platform::Copy_File(backup, path, platform::Destination::kept);
    platform::Unlock_File(backup);
    platform::Unlock_File(path);
    Print_Line("  `!Completed restoration of Player Database File from Backup file.");
    Blank_Lines(1);
    const bool restored = platform::Path_Exists(path);
    platform::Log_Event(restored ? "player database restored from the backup: " + path
                                 : "player database: the restore from the backup failed");
    if (restored) {
      Print_Line("  `!Player Database File Restoration was `$successful.");
      Print_Line("  `!The `0DREVPLAY.DAT `!file was recreated from its backup.");
    } else {
      Print_Line("  `!Player Database File Restoration `@FAILED `!to work.");
      Print_Line("  `!Creating brand new player database file now.");
      Blank_Lines(1);
      CREATE_DATABASE_FILE();
      Print_Line("  `!A new `$DREVPLAY.DAT `!file has been created.");
      Blank_Lines(1);
      Print_Line("  `!All records for other IGM Users were unfortunately `@LOST!");
      Print_Line("  `!The new database file only covers `%YOUR `!current visit's stats.");
    }
  }
  Blank_Lines(1);
  Print_Line("  `%Resuming normal IGM execution process after pause.");
  Blank_Lines(1);
  host::More_Prompt();
  Blank_Lines(1);
}

}  // namespace data
