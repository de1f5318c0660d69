// A small castle for the event tests: one player in PLAYER.DAT and DREVPLAY.DAT whose
// uninterpreted bytes carry a pattern, an empty news file, and readers for what the
// files hold afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/igm_record.h"
#include "data/player_db.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/visit.h"
#include "platform/process/random.h"
#include "support/test_support.h"

namespace castle_world {

inline const std::string News_Header = "`2  The Daily Happenings....\r\n";
inline const std::string News_Rule =
    "     `@-`2=`@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=     `@-`2=`@-`2=`@-`2=";

// A number as the screens show it with thousands separators.
inline std::string Commas(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}

class Castle_Test : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    Begin_Case(1);
  }

  // A fresh player of the given level, a male warrior named Aldric with modest stats.
  void Begin_Case(int level) {
    std::array<uint8_t, host::Varn_Record_Size> raw{};
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 37 + 11);
    Put_Text(raw, 0, "Aldric");
    Put_Text(raw, 82, "Rusty Sword");
    Put_Text(raw, 131, "Leather Vest");
    host::Player_Record.Varn_Player = host::Decode_Varn_Player(raw);
    auto& p = host::Player_Record.Varn_Player;
    p.Level = static_cast<int16_t>(level);
    p.Gold = 1000;
    p.Experience = 5000;
    p.Hit_Points = 100;
    p.Hit_Max = 100;
    p.Strength = 50;
    p.Defense = 50;
    p.Charm = 50;
    p.Kids = 0;
    p.Gems = 20;
    p.Forest_Fights = 10;
    p.Horse = 0;
    p.Sex = 0;
    p.Skill_Class = 1;
    p.Dead = 0;

    std::array<uint8_t, data::Igm_Record_Size> igm_raw{};
    for (size_t i = 0; i < igm_raw.size(); ++i) igm_raw[i] = static_cast<uint8_t>(i * 53 + 7);
    igm_raw[0] = 0;
    igm_raw[51] = 0;
    data::Player_Db.Igm_Player = data::Decode_Igm_Player(igm_raw);
    auto& r = data::Player_Db.Igm_Player;
    r.HitMax_Today = r.Strength_Today = r.Defense_Today = r.Charm_Today = 0;
    r.Forest_Today = r.Gems_Today = 0;
    r.Adoptions_Today = 0;
    r.Gold_Today = r.Exp_Today = 0;
    r.Fairy_Granted_Today = false;
    data::Player_Db.Igm_Record_No = 0;
    host::Node_Info.Player_Record_No = 0;
    host::Player_Record.Host_Record_Read = true;
    host::Node_Info.Has_Fairy = false;
    castle::Death.Death_Code = 0;
    castle::Death.Player_Is_Dead = false;
    castle::Visit.Horse_Flag = false;
    test_support::Write_File(News_File(), News_Header);
    test_support::Install_Fake_Door("");  // no keys, draws or output left from a previous case
    Store();
  }

  // Writes the records as they are in memory, as the files' starting state.
  void Store() {
    const auto host_bytes = host::Encode_Varn_Player(host::Player_Record.Varn_Player);
    test_support::Write_File(host::Paths.Player_Dat_Path,
                             std::string(host_bytes.begin(), host_bytes.end()));
    host::Player_Record.Stored = host_bytes;  // as if read from the file
    const auto igm_bytes = data::Encode_Igm_Player(data::Player_Db.Igm_Player);
    test_support::Write_File(host::Player_Db_Path(),
                             std::string(igm_bytes.begin(), igm_bytes.end()));
    host_before = test_support::Read_File(host::Paths.Player_Dat_Path);
    igm_before = test_support::Read_File(host::Player_Db_Path());
  }

  static void Draws(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) platform::Forced_Draws.push_back(v);
  }

  static std::string Seen() { return test_support::Strip_Ansi(test_support::Door_Output()); }
  static bool Shown(const std::string& text) { return Seen().find(text) != std::string::npos; }

  static std::string News_File() { return test_support::Scratch_Varn_Dir() + "LOGNOW.TXT"; }
  // What was appended to the news file since the case began.
  static std::string News() { return test_support::Read_File(News_File()).substr(News_Header.size()); }
  static std::string Entry(const std::string& line_1, const std::string& line_2) {
    return " \r\n" + line_1 + "\r\n" + line_2 + "\r\n" + News_Rule + "\r\n";
  }

  static host::Varn_Player_Rec Host_File() {
    const std::string bytes = test_support::Read_File(host::Paths.Player_Dat_Path);
    std::array<uint8_t, host::Varn_Record_Size> raw{};
    for (size_t i = 0; i < raw.size() && i < bytes.size(); ++i) raw[i] = static_cast<uint8_t>(bytes[i]);
    return host::Decode_Varn_Player(raw);
  }
  static data::Igm_Player_Rec Igm_File() {
    const std::string bytes = test_support::Read_File(host::Player_Db_Path());
    std::array<uint8_t, data::Igm_Record_Size> raw{};
    for (size_t i = 0; i < raw.size() && i < bytes.size(); ++i) raw[i] = static_cast<uint8_t>(bytes[i]);
    return data::Decode_Igm_Player(raw);
  }
  bool Files_Untouched() const {
    return test_support::Read_File(host::Paths.Player_Dat_Path) == host_before &&
           test_support::Read_File(host::Player_Db_Path()) == igm_before;
  }

  // The offsets at which a file now differs from its starting state.
  static std::vector<size_t> Changed_Offsets(const std::string& before, const std::string& after) {
    std::vector<size_t> out;
    for (size_t i = 0; i < before.size() || i < after.size(); ++i) {
      if (i >= before.size() || i >= after.size() || before[i] != after[i]) out.push_back(i);
    }
    return out;
  }

  std::string host_before, igm_before;

 private:
  template <size_t N>
  static void Put_Text(std::array<uint8_t, N>& raw, size_t at, const std::string& text) {
    raw[at] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) raw[at + 1 + i] = static_cast<uint8_t>(text[i]);
  }
};

}  // namespace castle_world
