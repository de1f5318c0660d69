// The 100-byte player record of DREVPLAY.DAT and DREVBACK.DAT. Every field sits at a
// fixed little-endian offset; the raw bytes are kept so that the reserved byte and the
// characters past each text's length go back to the file unchanged.
#include "data/igm_record.h"

#include <algorithm>

namespace data {
namespace {

constexpr int Real_Name_At = 0, Real_Name_Max = 50;
constexpr int Varn_Name_At = 51, Varn_Name_Max = 20;

std::string Get_Text(const std::array<uint8_t, Igm_Record_Size>& b, int at, int max) {
  int length = std::min<int>(b[at], max);  // a length byte beyond the room counts as full
  return std::string(reinterpret_cast<const char*>(&b[at + 1]), static_cast<size_t>(length));
}

void Put_Text(std::array<uint8_t, Igm_Record_Size>& b, int at, int max, const std::string& text) {
  size_t length = std::min<size_t>(text.size(), static_cast<size_t>(max));
  b[at] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) b[at + 1 + i] = static_cast<uint8_t>(text[i]);
}

int16_t Get_16(const std::array<uint8_t, Igm_Record_Size>& b, int at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

int32_t Get_32(const std::array<uint8_t, Igm_Record_Size>& b, int at) {
  uint32_t v = static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
               (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
  return static_cast<int32_t>(v);
}

void Put_16(std::array<uint8_t, Igm_Record_Size>& b, int at, int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put_32(std::array<uint8_t, Igm_Record_Size>& b, int at, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

}  // namespace

Igm_Player_Rec Decode_Igm_Player(const std::array<uint8_t, Igm_Record_Size>& bytes) {
  Igm_Player_Rec r;
  r.raw = bytes;
  r.Real_Name = Get_Text(bytes, Real_Name_At, Real_Name_Max);
  r.Varn_Name = Get_Text(bytes, Varn_Name_At, Varn_Name_Max);
  r.Player_Num = bytes[72];
  r.Visits_Today = bytes[73];
  r.HitMax_Today = Get_16(bytes, 74);
  r.Strength_Today = Get_16(bytes, 76);
  r.Defense_Today = Get_16(bytes, 78);
  r.Charm_Today = Get_16(bytes, 80);
  r.Forest_Today = Get_16(bytes, 82);
  r.Gems_Today = Get_16(bytes, 84);
  r.Adoptions_Today = bytes[87];
  r.Gold_Today = Get_32(bytes, 88);
  r.Exp_Today = Get_32(bytes, 92);
  // Any non-zero byte counts as true, as a Pascal boolean test would take it.
  r.Fairy_Rescue_Today = bytes[96] != 0;
  r.Angel_Rescue_Today = bytes[97] != 0;
  r.Killed_Today = bytes[98] != 0;
  r.Fairy_Granted_Today = bytes[99] != 0;
  return r;
}

std::array<uint8_t, Igm_Record_Size> Encode_Igm_Player(const Igm_Player_Rec& rec) {
  std::array<uint8_t, Igm_Record_Size> b = rec.raw;
  Put_Text(b, Real_Name_At, Real_Name_Max, rec.Real_Name);
  Put_Text(b, Varn_Name_At, Varn_Name_Max, rec.Varn_Name);
  b[72] = rec.Player_Num;
  b[73] = rec.Visits_Today;
  Put_16(b, 74, rec.HitMax_Today);
  Put_16(b, 76, rec.Strength_Today);
  Put_16(b, 78, rec.Defense_Today);
  Put_16(b, 80, rec.Charm_Today);
  Put_16(b, 82, rec.Forest_Today);
  Put_16(b, 84, rec.Gems_Today);
  b[87] = rec.Adoptions_Today;
  Put_32(b, 88, rec.Gold_Today);
  Put_32(b, 92, rec.Exp_Today);
  // A flag that was stored as some other non-zero byte and is still set keeps that byte.
  auto put_flag = [&b](int at, bool value) {
    if (!value) b[at] = 0;
    else if (b[at] == 0) b[at] = 1;
  };
  put_flag(96, rec.Fairy_Rescue_Today);
  put_flag(97, rec.Angel_Rescue_Today);
  put_flag(98, rec.Killed_Today);
  put_flag(99, rec.Fairy_Granted_Today);
  return b;
}

}  // namespace data
