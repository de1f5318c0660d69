// The 100-byte player record of DREVPLAY.DAT and DREVBACK.DAT. Every field sits at a
// fixed little-endian offset; the raw bytes are kept so that the reserved byte and the
// characters past each text's length go back to the file unchanged.
#include "data/igm_record.h"

#include "platform/record_bytes.h"

namespace data {
namespace {

using platform::Get_16;
using platform::Get_32;
using platform::Get_Text;
using platform::Put_16;
using platform::Put_32;
using platform::Put_Text;

constexpr int Real_Name_At = 0, Real_Name_Max = 50;
constexpr int Varn_Name_At = 51, Varn_Name_Max = 20;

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
