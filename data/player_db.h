// The module's player database DREVPLAY.DAT and its backup DREVBACK.DAT: finding or
// adding the current player's record, saving it (at the end of a visit cut short too),
// and rebuilding a lost file.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "data/igm_record.h"

namespace data {

struct Player_Db_State {
  Igm_Player_Rec Igm_Player;  // the current player's record
  long Igm_Record_No = 0;
  bool Database_Current = false;
  // The current record as this run last wrote it to DREVPLAY.DAT; nothing until it was found
  // or added. A visit that ends early writes the record once more where it differs.
  std::optional<std::array<uint8_t, Igm_Record_Size>> Written;
};
extern Player_Db_State Player_Db;

// Records a day's file may hold: the database editor reaches records 0 to 255 only, so a
// new player past that is turned away for the day instead of being written out of reach.
constexpr long Max_Player_Records = 256;

void Find_Or_Add_Player();
void Save_Player_Record();
// Writes the current record back where it belongs, the caller holding the lock of
// DREVPLAY.DAT: at its kept number while that still holds this player, else at the player's
// record found by name, else appended. Full when the day's file is full (then
// Tell_Database_Full, once the locks are given back), Missing when there is no file. With
// file_bytes, the whole file as it then stands comes back there.
enum class Write_Back { Written, Full, Missing };
Write_Back Write_Back_Held(const std::string& path, std::string* file_bytes = nullptr);
void Tell_Database_Full();
void CREATE_DATABASE_FILE();
void Restore_Player_Database();
void New_Player_Record();
// DREVPLAY.DAT made anew holding only the current record, as record 0, in one whole-file
// replace; the caller holds its lock.
void Replace_Database_With_Current();
// An exit step of a visit that ends early (hang-up, time or idle limit, file error): the
// current record is written back where it differs from what this run last wrote, so that
// DREVPLAY.DAT agrees with VARN's files. Silent; nothing when DREVPLAY.DAT is gone.
void Write_Player_Record_At_Exit();

}  // namespace data
