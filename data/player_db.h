// The module's player database DREVPLAY.DAT and its backup DREVBACK.DAT: finding or
// adding the current player's record, saving it, and rebuilding a lost file.
#pragma once
#include "data/igm_record.h"

namespace data {

struct Player_Db_State {
  Igm_Player_Rec Igm_Player;  // the current player's record
  long Igm_Record_No = 0;
  bool Database_Current = false;
};
extern Player_Db_State Player_Db;

// Records a day's file may hold: the database editor reaches records 0 to 255 only, so a
// new player past that is turned away for the day instead of being written out of reach.
constexpr long Max_Player_Records = 256;

void Find_Or_Add_Player();
void Save_Player_Record();
void CREATE_DATABASE_FILE();
void Restore_Player_Database();
void New_Player_Record();

}  // namespace data
