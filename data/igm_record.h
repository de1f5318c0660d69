// The 100-byte record of DREVPLAY.DAT and DREVBACK.DAT, decoded and encoded at its
// offsets; the format both programs share.
#pragma once
#include <array>
#include <cstdint>
#include <string>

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

}  // namespace data
