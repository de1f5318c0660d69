// VARN's player record: the 236-byte record of PLAYER.DAT kept as read, the fields the
// module uses decoded at their offsets, reading and writing under the file's lock, and
// the look-up of the spouse's name.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

constexpr int Varn_Record_Size = 236;

struct Varn_Player_Rec {
  std::array<uint8_t, Varn_Record_Size> raw{};  // every byte as read
  std::string Name;         // text[20] at 0
  std::string Real_Name;    // text[50] at 21
  int16_t Hit_Points = 0;   // 72
  int16_t Hit_Max = 0;      // 78
  int16_t Weapon_Num = 0;   // 80
  std::string Weapon_Name;  // 82, read only
  int16_t Forest_Fights = 0;  // 105
  int16_t Player_Fights = 0;  // 107
  int32_t Gold = 0;           // 109
  int32_t Bank = 0;           // 113
  int16_t Defense = 0;        // 117
  int16_t Strength = 0;       // 119
  int16_t Charm = 0;          // 121
  int16_t Level = 0;          // 127
  std::string Armour_Name;    // text[20] at 131, read only
  int16_t Armour_Num = 0;     // 152
  uint8_t Dead = 0;           // 154
  int16_t Gems = 0;           // 156
  int32_t Experience = 0;     // 158
  uint8_t Sex = 0;            // 162
  int16_t Lays = 0;           // 166
  uint8_t On_Now = 0;         // 170
  uint8_t Skill_Class = 0;    // 179
  int16_t Horse = 0;          // 180
  int16_t Kids = 0;           // 210
  int16_t Games_Won = 0;      // 212
  int8_t Skill_Death_Knight = 0;  // 214
  int8_t Skill_Mystical = 0;      // 215
  int8_t Skill_Thieving = 0;      // 216
  int8_t Uses_Death_Knight = 0;   // 217
  int8_t Uses_Mystical = 0;       // 218
  int8_t Uses_Thieving = 0;       // 219
  int16_t Married_To = 0;         // 221
  int16_t Player_Kills = 0;       // 227
};

// The codes of the record's fields as the module writes and tests them.
enum Dead_Code : uint8_t { Player_Alive = 0, Player_Dead = 5 };
// 5 is female; 0 (male) matters only to the spouse look-up.
enum Sex_Code : uint8_t { Sex_Male = 0, Sex_Female = 5 };
enum Skill_Class_Code : uint8_t { Class_Death_Knight = 1, Class_Mystical = 2, Class_Thieving = 3 };
constexpr int16_t Owns_A_Horse = 1;  // the Horse field

// Decoding keeps the bytes; encoding writes the interpreted numeric fields back into a
// copy of them (the texts are only read) and leaves every other byte as it was.
Varn_Player_Rec Decode_Varn_Player(const std::array<uint8_t, Varn_Record_Size>& bytes);
std::array<uint8_t, Varn_Record_Size> Encode_Varn_Player(const Varn_Player_Rec& rec);

struct Player_Record_State {
  Varn_Player_Rec Varn_Player;
  bool Host_Record_Read = false;
  std::string Spouse_Name = " ";  // one blank: no spouse
  std::optional<std::array<uint8_t, Varn_Record_Size>> Stored;  // as this run last read or wrote it
};
extern Player_Record_State Player_Record;

void Read_Host_Player();
void Write_Host_Player();
void Save_Host_Player();
void Find_Spouse_Name();

}  // namespace host
