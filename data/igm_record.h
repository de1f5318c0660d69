// The 100-byte record of DREVPLAY.DAT and DREVBACK.DAT, decoded and encoded at its
// offsets, and the file's records counted, read and written one at a time or read all at
// once: the format both programs share.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

constexpr int Igm_Record_Size = 100;

struct Igm_Player_Rec {
  std::array<uint8_t, Igm_Record_Size> raw{};  // as read; keeps the reserved byte and text tails
  std::string Real_Name;   // text[50] at 0
  std::string Varn_Name;   // text[20] at 51
  uint8_t Player_Num = 0;  // 72
  uint8_t Visits_Today = 0;   // 73
  int16_t HitMax_Today = 0;   // 74
  int16_t Strength_Today = 0; // 76
  int16_t Defense_Today = 0;  // 78
  int16_t Charm_Today = 0;    // 80
  int16_t Forest_Today = 0;   // 82
  int16_t Gems_Today = 0;     // 84
  uint8_t Adoptions_Today = 0;  // 87
  int32_t Gold_Today = 0;       // 88
  int32_t Exp_Today = 0;        // 92
  bool Fairy_Rescue_Today = false;   // 96
  bool Angel_Rescue_Today = false;   // 97
  bool Killed_Today = false;         // 98
  bool Fairy_Granted_Today = false;  // 99
};

Igm_Player_Rec Decode_Igm_Player(const std::array<uint8_t, Igm_Record_Size>& bytes);
std::array<uint8_t, Igm_Record_Size> Encode_Igm_Player(const Igm_Player_Rec& rec);
// The byte a flag was read with: any byte but 0 reads as true.
uint8_t Stored_Flag_Byte(const Igm_Player_Rec& rec, bool Igm_Player_Rec::*flag);

// Whole records of the file (a torn tail is not counted), one record read or written in
// place; a file error ends the program. The caller holds the file's lock.
long Igm_Record_Count(const std::string& path);
Igm_Player_Rec Read_Igm_Record(const std::string& path, long index);
void Write_Igm_Record(const std::string& path, long index, const Igm_Player_Rec& rec);

// The first whole record in the bytes of a file whose real name is exactly real_name (letter
// case counts); only the names are looked at.
std::optional<long> Find_Igm_Record(std::string_view bytes, std::string_view real_name);
// Record index of the bytes of a file, decoded; it must be whole.
Igm_Player_Rec Igm_Record_In(std::string_view bytes, long index);
// Every whole record in the bytes of a file, in file order (a torn tail is not counted).
std::vector<Igm_Player_Rec> Decode_Igm_Records(std::string_view bytes);
// Every whole record of the file, read in one read; a file error ends the program.
std::vector<Igm_Player_Rec> Read_Igm_File(const std::string& path);

}  // namespace data
