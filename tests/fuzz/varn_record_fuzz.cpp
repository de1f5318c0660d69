// VARN's 236-byte player record: an input is a stored record, then a record whose values are
// written over it. Decoding and encoding a stored record must give every byte back; writing
// new values must change exactly the bytes of the numeric fields the module interprets (its
// texts are only read, and every byte it does not interpret is kept) and decode again as
// the values written.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"
#include "host/player_record.h"

namespace {

using Bytes = std::array<uint8_t, host::Varn_Record_Size>;
using host::Varn_Player_Rec;

// The numeric fields as VARN's file format places them, kept apart from the program's table.
struct Place {
  size_t offset, width;
};
constexpr Place Numeric_Places[] = {
    {72, 2},  {78, 2},  {80, 2},  {105, 2}, {107, 2}, {109, 4}, {113, 4}, {117, 2}, {119, 2},
    {121, 2}, {127, 2}, {152, 2}, {154, 1}, {156, 2}, {158, 4}, {162, 1}, {166, 2}, {170, 1},
    {179, 1}, {180, 2}, {210, 2}, {212, 2}, {214, 1}, {215, 1}, {216, 1}, {217, 1}, {218, 1},
    {219, 1}, {221, 2}, {227, 2},
};

bool Same_Numbers(const Varn_Player_Rec& a, const Varn_Player_Rec& b) {
  return a.Hit_Points == b.Hit_Points && a.Hit_Max == b.Hit_Max && a.Weapon_Num == b.Weapon_Num &&
         a.Forest_Fights == b.Forest_Fights && a.Player_Fights == b.Player_Fights &&
         a.Gold == b.Gold && a.Bank == b.Bank && a.Defense == b.Defense &&
         a.Strength == b.Strength && a.Charm == b.Charm && a.Level == b.Level &&
         a.Armour_Num == b.Armour_Num && a.Dead == b.Dead && a.Gems == b.Gems &&
         a.Experience == b.Experience && a.Sex == b.Sex && a.Lays == b.Lays &&
         a.On_Now == b.On_Now && a.Skill_Class == b.Skill_Class && a.Horse == b.Horse &&
         a.Kids == b.Kids && a.Games_Won == b.Games_Won &&
         a.Skill_Death_Knight == b.Skill_Death_Knight && a.Skill_Mystical == b.Skill_Mystical &&
         a.Skill_Thieving == b.Skill_Thieving && a.Uses_Death_Knight == b.Uses_Death_Knight &&
         a.Uses_Mystical == b.Uses_Mystical && a.Uses_Thieving == b.Uses_Thieving &&
         a.Married_To == b.Married_To && a.Player_Kills == b.Player_Kills;
}

bool Same_Texts(const Varn_Player_Rec& a, const Varn_Player_Rec& b) {
  return a.Name == b.Name && a.Real_Name == b.Real_Name && a.Weapon_Name == b.Weapon_Name &&
         a.Armour_Name == b.Armour_Name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t n = host::Varn_Record_Size;
  const Bytes stored = fuzz::Record_At<n>(data, size, 0);
  const Bytes values = fuzz::Record_At<n>(data, size, n);

  const Varn_Player_Rec read = host::Decode_Varn_Player(stored);
  fuzz::Check(host::Encode_Varn_Player(read) == stored, "a stored record came back changed");
  fuzz::Check(read.Name.size() <= 20 && read.Real_Name.size() <= 50 &&
                  read.Weapon_Name.size() <= 22 && read.Armour_Name.size() <= 20,
              "a text longer than its room");

  Varn_Player_Rec changed = host::Decode_Varn_Player(values);
  changed.raw = stored;
  const Bytes written = host::Encode_Varn_Player(changed);
  Bytes expected = stored;
  for (const Place& p : Numeric_Places)
    std::copy_n(values.begin() + p.offset, p.width, expected.begin() + p.offset);
  fuzz::Check(written == expected, "writing new values changed other bytes than their fields'");

  const Varn_Player_Rec again = host::Decode_Varn_Player(written);
  fuzz::Check(Same_Numbers(again, changed), "the values written decode as other values");
  fuzz::Check(Same_Texts(again, read), "writing changed a text the module only reads");
  return 0;
}
