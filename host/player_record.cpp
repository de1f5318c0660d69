// VARN's 236-byte player record: decoded at its offsets with every byte kept, read and
// written under PLAYER.DAX, and the spouse look-up (a player or one of VARN's two
// characters through MARRAGE.DAT and MARBARD.DAT).
#include "host/player_record.h"

#include <span>
#include <vector>

#include "data/locks.h"
#include "host/node_info.h"
#include "platform/dos_file.h"
#include "platform/record_bytes.h"

namespace host {

Varn_Player_Rec Varn_Player;
bool Host_Record_Read = false;
std::string Player_Dat_Path;
std::string Spouse_Name = " ";

namespace {

using Bytes = std::array<uint8_t, Varn_Record_Size>;

using platform::Get_16;
using platform::Get_32;
using platform::Get_Text;
using platform::Put_16;
using platform::Put_32;

const std::string& Player_File() {
  if (Player_Dat_Path.empty()) Player_Dat_Path = Varn_Dir + "PLAYER.DAT";
  return Player_Dat_Path;
}

// One record of PLAYER.DAT under its lock; a record past the end is a read error.
int Read_Varn_Record(long index, Bytes& bytes) {
  const std::string& path = Player_File();
  data::Lock_File(path);
  long count = 0;
  int rc = platform::Record_Count(path, Varn_Record_Size, count);
  if (rc == platform::Dos_Ok && (index < 0 || index >= count)) rc = platform::Dos_Read_Error;
  if (rc == platform::Dos_Ok) rc = platform::Read_Record(path, index, bytes);
  data::Unlock_File(path);
  return rc;
}

// The first number of a text line, as a text-file integer read takes it.
bool First_Integer(const std::string& line, long& value) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  size_t first_digit = i;
  long v = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && v < 1000000) v = v * 10 + (line[i++] - '0');
  if (i == first_digit) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace

Varn_Player_Rec Decode_Varn_Player(const Bytes& b) {
  Varn_Player_Rec r;
  r.raw = b;
  r.Name = Get_Text(b, 0, 20);
  r.Real_Name = Get_Text(b, 21, 50);
  r.Hit_Points = Get_16(b, 72);
  r.Hit_Max = Get_16(b, 78);
  r.Weapon_Num = Get_16(b, 80);
  r.Weapon_Name = Get_Text(b, 82, 22);
  r.Forest_Fights = Get_16(b, 105);
  r.Player_Fights = Get_16(b, 107);
  r.Gold = Get_32(b, 109);
  r.Bank = Get_32(b, 113);
  r.Defense = Get_16(b, 117);
  r.Strength = Get_16(b, 119);
  r.Charm = Get_16(b, 121);
  r.Level = Get_16(b, 127);
  r.Armour_Name = Get_Text(b, 131, 20);
  r.Armour_Num = Get_16(b, 152);
  r.Dead = b[154];
  r.Gems = Get_16(b, 156);
  r.Experience = Get_32(b, 158);
  r.Sex = b[162];
  r.Lays = Get_16(b, 166);
  r.On_Now = b[170];
  r.Skill_Class = b[179];
  r.Horse = Get_16(b, 180);
  r.Kids = Get_16(b, 210);
  r.Games_Won = Get_16(b, 212);
  r.Skill_Death_Knight = static_cast<int8_t>(b[214]);
  r.Skill_Mystical = static_cast<int8_t>(b[215]);
  r.Skill_Thieving = static_cast<int8_t>(b[216]);
  r.Uses_Death_Knight = static_cast<int8_t>(b[217]);
  r.Uses_Mystical = static_cast<int8_t>(b[218]);
  r.Uses_Thieving = static_cast<int8_t>(b[219]);
  r.Married_To = Get_16(b, 221);
  r.Player_Kills = Get_16(b, 227);
  return r;
}

Bytes Encode_Varn_Player(const Varn_Player_Rec& r) {
  Bytes b = r.raw;
  Put_16(b, 72, r.Hit_Points);
  Put_16(b, 78, r.Hit_Max);
  Put_16(b, 80, r.Weapon_Num);
  Put_16(b, 105, r.Forest_Fights);
  Put_16(b, 107, r.Player_Fights);
  Put_32(b, 109, r.Gold);
  Put_32(b, 113, r.Bank);
  Put_16(b, 117, r.Defense);
  Put_16(b, 119, r.Strength);
  Put_16(b, 121, r.Charm);
  Put_16(b, 127, r.Level);
  Put_16(b, 152, r.Armour_Num);
  b[154] = r.Dead;
  Put_16(b, 156, r.Gems);
  Put_32(b, 158, r.Experience);
  b[162] = r.Sex;
  Put_16(b, 166, r.Lays);
  b[170] = r.On_Now;
  b[179] = r.Skill_Class;
  Put_16(b, 180, r.Horse);
  Put_16(b, 210, r.Kids);
  Put_16(b, 212, r.Games_Won);
  b[214] = static_cast<uint8_t>(r.Skill_Death_Knight);
  b[215] = static_cast<uint8_t>(r.Skill_Mystical);
  b[216] = static_cast<uint8_t>(r.Skill_Thieving);
  b[217] = static_cast<uint8_t>(r.Uses_Death_Knight);
  b[218] = static_cast<uint8_t>(r.Uses_Mystical);
  b[219] = static_cast<uint8_t>(r.Uses_Thieving);
  Put_16(b, 221, r.Married_To);
  Put_16(b, 227, r.Player_Kills);
  return b;
}

void Read_Host_Player() {
  Bytes bytes{};
  int rc = Read_Varn_Record(Player_Record_No, bytes);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", Player_File());
  Varn_Player = Decode_Varn_Player(bytes);
  Host_Record_Read = true;
}

void Write_Host_Player() {
  // A record never read would overwrite the player's stored one with blanks.
  if (!Host_Record_Read) return;
  const Bytes bytes = Encode_Varn_Player(Varn_Player);
  const std::string& path = Player_File();
  data::Lock_File(path);
  int rc = platform::Write_Record(path, Player_Record_No, bytes);
  data::Unlock_File(path);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
}

void Save_Host_Player() {
  if (!Host_Record_Read) Read_Host_Player();
  Varn_Player.On_Now = 1;
  Write_Host_Player();
}

void Find_Spouse_Name() {
  Spouse_Name = " ";
  if (Varn_Player.Married_To >= 0) {
    Bytes spouse{};
    int rc = Read_Varn_Record(Varn_Player.Married_To, spouse);
    // A spouse number past the end of the file names nobody.
    if (rc == platform::Dos_Read_Error) return;
    if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", Player_File());
    Spouse_Name = Get_Text(spouse, 0, 20);
    return;
  }

  std::string file, character;
  if (Varn_Player.Sex == 0) {
    file = "MARRAGE.DAT";
    character = "Violet";
  } else if (Varn_Player.Sex == 5) {
    file = "MARBARD.DAT";
    character = "Orin Vell";
  } else {
    return;
  }
  const std::string path = Varn_Dir + file;
  if (!data::File_Exists(path)) return;
  std::vector<std::string> lines;
  data::Lock_File(path);
  int rc = platform::Read_Text_Lines(path, lines, 1);
  data::Unlock_File(path);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  long married = 0;
  if (!lines.empty() && First_Integer(lines[0], married) && married == Player_Record_No)
    Spouse_Name = character;
}

}  // namespace host
