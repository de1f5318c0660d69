// VARN's player record: fields at their offsets, uninterpreted bytes kept through a read
// and a write, capped text lengths, saving before any read, the spouse look-up and a
// record number past the end of PLAYER.DAT.
#include "host/player_record.h"

#include <functional>
#include <random>

#include "host/node_info.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/exit_steps.h"
#include "support/test_support.h"

namespace {

using Bytes = std::array<uint8_t, host::Varn_Record_Size>;
using test_support::Read_File;

// Checks how VARN's player record is decoded, encoded, read and saved. The first tests work on
// byte arrays; the later ones write a scratch PLAYER.DAT, choose a record through
// host::Node_Info.Player_Record_No and call host functions that share host::Player_Record, then
// compare the file or the shared state. The record number must be set before a read or save, since
// it picks the place in the file. Random_Bytes repeats itself for the same seed, so a test calls
// it again for its expected value instead of keeping a copy.
Bytes Random_Bytes(unsigned seed) {
  std::mt19937 generator(seed);
  Bytes b;
  for (auto& byte : b) byte = static_cast<uint8_t>(generator());
  return b;
}

// A record that is all zero but for its name: the length in byte 0, the characters from byte 1.
// The name may have at most 20 characters, because byte 21 is already the real name's length.
Bytes Named(const std::string& name) {
  Bytes b{};
  b[0] = static_cast<uint8_t>(name.size());
  for (size_t i = 0; i < name.size(); ++i) b[1 + i] = static_cast<uint8_t>(name[i]);
  return b;
}

std::string As_Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

class Player_Record_Test : public test_support::Door_Test {
 protected:
  std::string Player_Dat() { return test_support::Scratch_Varn_Dir() + "PLAYER.DAT"; }
  // Records follow each other with no header or gap, so record n starts at n * Varn_Record_Size.
  void Write_Players(const std::vector<Bytes>& records) {
    std::string bytes;
    for (const auto& r : records) bytes += As_Text(r);
    test_support::Write_File(Player_Dat(), bytes);
  }
};

TEST_F(Player_Record_Test, EveryInterpretedFieldIsAtItsOffset) {
  // Values pass through get and set as int64_t, so one loop can test fields of every width.
  struct Field {
    const char* name;
    int offset, width;  // width 1 is a byte, 2 int16, 4 int32
    std::function<int64_t(const host::Varn_Player_Rec&)> get;
    std::function<void(host::Varn_Player_Rec&, int64_t)> set;
  };
// Builds one table row from a member's name; the cast in set narrows the value to that member's
// own type.
#define FIELD(f, offset, width) \
  Field{#f, offset, width, [](const host::Varn_Player_Rec& r) -> int64_t { return r.f; }, \
        [](host::Varn_Player_Rec& r, int64_t v) { r.f = static_cast<decltype(r.f)>(v); }}
  const Field fields[] = {
      FIELD(Hit_Points, 72, 2),        FIELD(Hit_Max, 78, 2),
      FIELD(Weapon_Num, 80, 2),        FIELD(Forest_Fights, 105, 2),
      FIELD(Player_Fights, 107, 2),    FIELD(Gold, 109, 4),
      FIELD(Bank, 113, 4),             FIELD(Defense, 117, 2),
      FIELD(Strength, 119, 2),         FIELD(Charm, 121, 2),
      FIELD(Level, 127, 2),            FIELD(Armour_Num, 152, 2),
      FIELD(Dead, 154, 1),             FIELD(Gems, 156, 2),
      FIELD(Experience, 158, 4),       FIELD(Sex, 162, 1),
      FIELD(Lays, 166, 2),             FIELD(On_Now, 170, 1),
      FIELD(Skill_Class, 179, 1),      FIELD(Horse, 180, 2),
      FIELD(Kids, 210, 2),             FIELD(Games_Won, 212, 2),
      FIELD(Skill_Death_Knight, 214, 1), FIELD(Skill_Mystical, 215, 1),
      FIELD(Skill_Thieving, 216, 1),   FIELD(Uses_Death_Knight, 217, 1),
      FIELD(Uses_Mystical, 218, 1),    FIELD(Uses_Thieving, 219, 1),
      FIELD(Married_To, 221, 2),       FIELD(Player_Kills, 227, 2),
  };
#undef FIELD
  for (const auto& f : fields) {
    // Random surroundings make a write that spills into a neighbouring byte visible, which zeros
    // could hide.
    Bytes b = Random_Bytes(7);
    // A value whose bytes differ, little-endian.
    const uint8_t pattern[4] = {0x81, 0x42, 0x23, 0x14};
    for (int i = 0; i < f.width; ++i) b[f.offset + i] = pattern[i];
    auto rec = host::Decode_Varn_Player(b);
    // Two bytes 0x81 0x42 read as 0x4281, or 17025. A single 0x81 is 129 unsigned but -127 as a
    // signed skill byte. The one-byte flags must also give 129, so they are not reduced to 0 or 1.
    int64_t expected = f.width == 1 ? 0x81 : f.width == 2 ? int16_t(0x4281) : int64_t(0x14234281);
    if (f.offset >= 214 && f.offset <= 219) expected = int8_t(0x81);  // the skill bytes are signed
    EXPECT_EQ(f.get(rec), expected) << f.name;

    // A 5 leaves the first byte 5 and the field's other bytes 0, so each byte of the pattern has
    // to be overwritten.
    f.set(rec, 5);
    Bytes out = host::Encode_Varn_Player(rec);
    for (int i = 0; i < host::Varn_Record_Size; ++i) {
      if (i >= f.offset && i < f.offset + f.width)
        EXPECT_EQ(out[i], i == f.offset ? 5 : 0) << f.name << " byte " << i;
      else
        EXPECT_EQ(out[i], b[i]) << f.name << " changed byte " << i;
    }
  }
}

TEST_F(Player_Record_Test, TextsAreReadWithTheirLengthCappedAtTheirCapacity) {
  Bytes b = Random_Bytes(3);
  b[0] = 4;
  std::copy_n("Zeke", 4, b.begin() + 1);
  b[21] = 255;  // longer than the 50 places of the real name
  b[82] = 30;   // longer than the weapon name's 22 places
  // One more than the armour name's 20 places, the smallest length that needs the cap.
  b[131] = 21;
  const auto rec = host::Decode_Varn_Player(b);
  EXPECT_EQ(rec.Name, "Zeke");
  EXPECT_EQ(rec.Real_Name, std::string(b.begin() + 22, b.begin() + 72));
  EXPECT_EQ(rec.Weapon_Name, std::string(b.begin() + 83, b.begin() + 105));
  EXPECT_EQ(rec.Armour_Name, std::string(b.begin() + 132, b.begin() + 152));
  // Encoding must give back the stored lengths 255, 30 and 21, not the capped ones, and also the
  // random bytes behind Zeke.
  EXPECT_EQ(host::Encode_Varn_Player(rec), b);
}

TEST_F(Player_Record_Test, RecordOfRandomBytesSurvivesAReadAndAWriteUnchanged) {
  for (unsigned seed = 1; seed <= 20; ++seed)
    EXPECT_EQ(host::Encode_Varn_Player(host::Decode_Varn_Player(Random_Bytes(seed))), Random_Bytes(seed));

  // The middle record is used, so damage to the neighbour on either side would show.
  Write_Players({Random_Bytes(11), Random_Bytes(12), Random_Bytes(13)});
  const std::string before = Read_File(Player_Dat());
  host::Node_Info.Player_Record_No = 1;
  host::Read_Host_Player();
  EXPECT_TRUE(host::Player_Record.Host_Record_Read);
  EXPECT_EQ(host::Player_Record.Varn_Player.raw, Random_Bytes(12));
  host::Write_Host_Player();
  EXPECT_EQ(Read_File(Player_Dat()), before);

  host::Player_Record.Varn_Player.Gold = 123456;
  host::Write_Host_Player();
  Bytes expected = Random_Bytes(12);
  // 123456 is 0x0001E240, stored with the lowest byte first.
  expected[109] = 0x40, expected[110] = 0xE2, expected[111] = 0x01, expected[112] = 0;
  EXPECT_EQ(Read_File(Player_Dat()), As_Text(Random_Bytes(11)) + As_Text(expected) + As_Text(Random_Bytes(13)));
  EXPECT_FALSE(test_support::File_There(test_support::Scratch_Varn_Dir() + "PLAYER.DAX"));
}

// A record unchanged since this run last read or wrote it is not written again: a change
// made to the file meanwhile (a sysop's editor) stays, and no lock is taken for nothing.
TEST_F(Player_Record_Test, UnchangedRecordIsNotWrittenAgain) {
  Write_Players({Random_Bytes(21), Random_Bytes(22)});
  host::Node_Info.Player_Record_No = 1;
  host::Read_Host_Player();
  const std::string changed_outside = As_Text(Random_Bytes(21)) + As_Text(Random_Bytes(23));
  test_support::Write_File(Player_Dat(), changed_outside);
  // The record still equals what was read, so nothing is written and the outside change stays.
  host::Write_Host_Player();
  EXPECT_EQ(Read_File(Player_Dat()), changed_outside);

  host::Player_Record.Varn_Player.Gold = 7;
  host::Write_Host_Player();
  const std::string written = Read_File(Player_Dat());
  EXPECT_NE(written, changed_outside);
  // Puts the outside version back, to show that the record is now compared with the last write and
  // no longer with the first read.
  test_support::Write_File(Player_Dat(), changed_outside);
  host::Write_Host_Player();  // the same bytes as the last write
  EXPECT_EQ(Read_File(Player_Dat()), changed_outside);
}

TEST_F(Player_Record_Test, SaveBeforeAnyReadReadsTheRecordFirstAndSetsOnNow) {
  Bytes stored = Random_Bytes(5);
  // Cleared first, so that On_Now is the one byte the save has to change.
  stored[170] = 0;
  Write_Players({Random_Bytes(4), stored});
  host::Node_Info.Player_Record_No = 1;
  // No read comes before this. Saving the still empty record would wipe the stored one, so the
  // rest of the file must come out unchanged.
  host::Save_Host_Player();
  EXPECT_TRUE(host::Player_Record.Host_Record_Read);
  stored[170] = 1;
  EXPECT_EQ(Read_File(Player_Dat()), As_Text(Random_Bytes(4)) + As_Text(stored));
}

TEST_F(Player_Record_Test, RecordZeroIsTheFirstOfTheFile) {
  Write_Players({Named("First"), Named("Second")});
  host::Node_Info.Player_Record_No = 0;
  host::Read_Host_Player();
  EXPECT_EQ(host::Player_Record.Varn_Player.Name, "First");
}

TEST_F(Player_Record_Test, RecordPastTheEndEndsTheProgramAndIsNeverWritten) {
  Write_Players({Named("A"), Named("B"), Named("C")});
  std::string before = Read_File(Player_Dat());
  test_support::Write_File(Player_Dat(), before + "partial");  // a cut record is no record
  before = Read_File(Player_Dat());
  static bool step_ran;
  step_ran = false;
  // The write-back runs while the program ends after the failed read. No record has been read by
  // then, so it must leave the file alone.
  platform::Add_Exit_Step_Back([] {
    step_ran = true;
    host::Write_Host_Player();  // the exit steps' write-back
  });
  // Three whole records make 0 to 2 valid: 3 falls on the cut piece and 200 lies far beyond the
  // file.
  for (int record : {3, 200}) {
    host::Node_Info.Player_Record_No = record;
    EXPECT_EQ(test_support::Run_Until_End(host::Read_Host_Player), platform::Dos_Read_Error) << record;
    EXPECT_TRUE(step_ran);
    EXPECT_FALSE(host::Player_Record.Host_Record_Read);
    EXPECT_EQ(Read_File(Player_Dat()), before);
    EXPECT_FALSE(test_support::File_There(test_support::Scratch_Varn_Dir() + "PLAYER.DAX"));
  }
}

TEST_F(Player_Record_Test, MissingPlayerFileEndsTheProgram) {
  host::Node_Info.Player_Record_No = 0;
  // A missing file ends with a different code from a record past the end, which gives
  // Dos_Read_Error.
  EXPECT_EQ(test_support::Run_Until_End(host::Read_Host_Player), platform::Dos_File_Not_Found);
  EXPECT_FALSE(host::Player_Record.Host_Record_Read);
}

TEST_F(Player_Record_Test, SpouseName) {
  // A married_to of 0 or more is a record of PLAYER.DAT. With -1 the player's sex picks the file,
  // 0 for MARRAGE.DAT and 5 for MARBARD.DAT, and the number in its first line must be the player's
  // own record, here 1. A single blank means no spouse was found.
  struct Case {
    const char* what;
    int16_t married_to;
    uint8_t sex;
    const char* marrage;  // contents of MARRAGE.DAT, nullptr: no file
    const char* marbard;
    const char* spouse;
  } cases[] = {
      {"a player", 3, 0, nullptr, nullptr, "Dana"},
      {"a player, name longer than 20", 2, 5, nullptr, nullptr, "ABCDEFGHIJKLMNOPQRST"},
      {"a record past the end", 9, 0, nullptr, nullptr, " "},
      {"Violet", -1, 0, "1\r\n", nullptr, "Violet"},
      {"Violet, blanks around the number", -1, 0, "  1 \r\n7\r\n", nullptr, "Violet"},
      {"Violet married another", -1, 0, "2\r\n", nullptr, " "},
      {"Orin Vell", -1, 5, nullptr, "1\r\n", "Orin Vell"},
      {"Orin Vell married another", -1, 5, "1\r\n", "0\r\n", " "},
      {"no marriage file", -1, 0, nullptr, "1\r\n", " "},
      {"neither sex", -1, 3, "1\r\n", "1\r\n", " "},
      {"not a number", -1, 0, "none\r\n", nullptr, " "},
      {"empty file", -1, 0, "", nullptr, " "},
  };
  for (const auto& c : cases) {
    Bytes long_name = Named("ABCDEFGHIJKLMNOPQRST");
    // The name has to come back as its 20 letters, without the bytes behind them.
    long_name[0] = 40;  // a length byte past the 20 places
    Write_Players({Named("Zed"), Named("Me"), long_name, Named("Dana")});
    const std::string varn = test_support::Scratch_Varn_Dir();
    // The cases share one directory, so a file left by the case before would decide this one.
    for (const char* file : {"MARRAGE.DAT", "MARBARD.DAT"}) platform::Delete_File(varn + file);
    // nullptr leaves the file missing, while an empty text creates an empty file.
    if (c.marrage) test_support::Write_File(varn + "MARRAGE.DAT", c.marrage);
    if (c.marbard) test_support::Write_File(varn + "MARBARD.DAT", c.marbard);
    host::Node_Info.Player_Record_No = 1;
    // Decoding replaces the whole record, so Married_To and Sex have to be set after it.
    host::Player_Record.Varn_Player = host::Decode_Varn_Player(Named("Me"));
    host::Player_Record.Varn_Player.Married_To = c.married_to;
    host::Player_Record.Varn_Player.Sex = c.sex;
    // Shows that a failed look-up sets the blank itself and does not keep an older name.
    host::Player_Record.Spouse_Name = "stale";
    host::Find_Spouse_Name();
    EXPECT_EQ(host::Player_Record.Spouse_Name, c.spouse) << c.what;
    for (const char* lock : {"PLAYER.DAX", "MARRAGE.DAX", "MARBARD.DAX"})
      EXPECT_FALSE(test_support::File_There(varn + lock)) << c.what << " " << lock;
  }
}

}  // namespace
