// The 100-byte record of DREVPLAY.DAT: an input is a stored record, then a record whose
// values are written over it, then (if any bytes remain) a length byte and two names for
// its texts, longer than they hold if the fuzzer likes. Decoding and encoding a stored
// record must give its bytes back; writing new values must change exactly the bytes of
// those fields (the reserved byte and the characters past each text's length kept) and
// decode again as the values written; a flag's stored byte must be the byte read.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "data/igm_record.h"
#include "fuzz_checks.h"

namespace {

using Bytes = std::array<uint8_t, data::Igm_Record_Size>;
using data::Igm_Player_Rec;

// The record's layout as the file format gives it, kept apart from the program's own table.
enum Kind { Number, Flag, Text };
struct Place {
  size_t offset, width;
  Kind kind;
};
constexpr Place Igm_Places[] = {
    {0, 51, Text},   {51, 21, Text},  {72, 1, Number}, {73, 1, Number}, {74, 2, Number},
    {76, 2, Number}, {78, 2, Number}, {80, 2, Number}, {82, 2, Number}, {84, 2, Number},
    {87, 1, Number}, {88, 4, Number}, {92, 4, Number}, {96, 1, Flag},   {97, 1, Flag},
    {98, 1, Flag},   {99, 1, Flag},
};

constexpr std::pair<size_t, bool Igm_Player_Rec::*> Flag_Members[] = {
    {96, &Igm_Player_Rec::Fairy_Rescue_Today},
    {97, &Igm_Player_Rec::Angel_Rescue_Today},
    {98, &Igm_Player_Rec::Killed_Today},
    {99, &Igm_Player_Rec::Fairy_Granted_Today},
};

bool Same_Values(const Igm_Player_Rec& a, const Igm_Player_Rec& b) {
  return a.Real_Name == b.Real_Name && a.Varn_Name == b.Varn_Name &&
         a.Player_Num == b.Player_Num && a.Visits_Today == b.Visits_Today &&
         a.HitMax_Today == b.HitMax_Today && a.Strength_Today == b.Strength_Today &&
         a.Defense_Today == b.Defense_Today && a.Charm_Today == b.Charm_Today &&
         a.Forest_Today == b.Forest_Today && a.Gems_Today == b.Gems_Today &&
         a.Adoptions_Today == b.Adoptions_Today && a.Gold_Today == b.Gold_Today &&
         a.Exp_Today == b.Exp_Today && a.Fairy_Rescue_Today == b.Fairy_Rescue_Today &&
         a.Angel_Rescue_Today == b.Angel_Rescue_Today && a.Killed_Today == b.Killed_Today &&
         a.Fairy_Granted_Today == b.Fairy_Granted_Today;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t n = data::Igm_Record_Size;
  const Bytes stored = fuzz::Record_At<n>(data, size, 0);
  const Bytes values = fuzz::Record_At<n>(data, size, n);

  // A stored record comes back as it was; only a text length beyond its room is cut to it.
  Bytes same = stored;
  for (const Place& p : Igm_Places)
    if (p.kind == Text) same[p.offset] = std::min<uint8_t>(same[p.offset], p.width - 1);
  const Igm_Player_Rec read = data::Decode_Igm_Player(stored);
  fuzz::Check(data::Encode_Igm_Player(read) == same, "a stored record did not come back as read");
  fuzz::Check(Same_Values(data::Decode_Igm_Player(data::Encode_Igm_Player(read)), read),
              "a stored record decodes again as other values");
  for (const auto& [offset, flag] : Flag_Members)
    fuzz::Check(data::Stored_Flag_Byte(read, flag) == stored[offset],
                "a flag's stored byte is not the byte read");

  // New values over the stored record.
  Igm_Player_Rec changed = data::Decode_Igm_Player(values);
  changed.raw = stored;
  const size_t names_at = 2 * data::Igm_Record_Size;
  if (size > names_at) {
    const size_t first = std::min<size_t>(data[names_at], size - names_at - 1);
    const char* names = reinterpret_cast<const char*>(data) + names_at + 1;
    changed.Real_Name.assign(names, first);
    changed.Varn_Name.assign(names + first, size - names_at - 1 - first);
  }
  const Bytes written = data::Encode_Igm_Player(changed);

  Bytes expected = stored;
  for (const Place& p : Igm_Places) {
    const size_t at = p.offset;
    switch (p.kind) {
      case Number: std::copy_n(values.begin() + at, p.width, expected.begin() + at); break;
      case Flag: expected[at] = values[at] == 0 ? 0 : stored[at] != 0 ? stored[at] : 1; break;
      case Text: {
        const std::string& text = at == 0 ? changed.Real_Name : changed.Varn_Name;
        const size_t length = std::min(text.size(), p.width - 1);
        expected[at] = static_cast<uint8_t>(length);
        std::copy_n(text.begin(), length, expected.begin() + at + 1);
        break;
      }
    }
  }
  fuzz::Check(written == expected, "writing new values changed other bytes than their fields'");

  Igm_Player_Rec cut = changed;
  cut.Real_Name.resize(std::min<size_t>(cut.Real_Name.size(), 50));
  cut.Varn_Name.resize(std::min<size_t>(cut.Varn_Name.size(), 20));
  fuzz::Check(Same_Values(data::Decode_Igm_Player(written), cut),
              "the values written decode as other values");
  return 0;
}
