// The player database record: every field at its offset, little-endian, and the bytes
// the module does not interpret carried through a decode and encode unchanged.
#include "data/igm_record.h"

#include <gtest/gtest.h>

namespace {

// The filler puts a non-zero value in each byte before the fields are laid over it, so bytes past
// the end of a short text still hold something. Byte 9, the first after "Jane Doe", stays 0xA9,
// and an encoder that cleared such tails would fail the round trip.
std::array<uint8_t, data::Igm_Record_Size> Sample_Bytes() {
  std::array<uint8_t, data::Igm_Record_Size> b{};
  for (int i = 0; i < data::Igm_Record_Size; ++i) b[i] = static_cast<uint8_t>(0xA0 + i % 16);
  const std::string real = "Jane Doe";
  b[0] = static_cast<uint8_t>(real.size());
  for (size_t i = 0; i < real.size(); ++i) b[1 + i] = static_cast<uint8_t>(real[i]);
  const std::string varn = "Knight";
  // The first text has a length byte at 0 and room for 50 characters in 1 to 50, so the second
  // starts at 51. Its 20 characters fill 52 to 71, right up to Player_Num at 72.
  b[51] = static_cast<uint8_t>(varn.size());
  for (size_t i = 0; i < varn.size(); ++i) b[52 + i] = static_cast<uint8_t>(varn[i]);
  b[72] = 200;                // Player_Num
  b[73] = 7;                  // Visits_Today
  b[74] = 0xFE; b[75] = 0xFF;  // HitMax_Today -2
  b[76] = 0x34; b[77] = 0x12;  // Strength_Today 0x1234
  b[78] = 0x00; b[79] = 0x80;  // Defense_Today -32768
  b[80] = 5; b[81] = 0;        // Charm_Today
  b[82] = 0xFF; b[83] = 0x7F;  // Forest_Today 32767
  b[84] = 9; b[85] = 0;        // Gems_Today
  b[86] = 0x5A;                // reserved
  b[87] = 3;                   // Adoptions_Today
  b[88] = 0x78; b[89] = 0x56; b[90] = 0x34; b[91] = 0x12;  // Gold_Today
  b[92] = 0xFF; b[93] = 0xFF; b[94] = 0xFF; b[95] = 0xFF;  // Exp_Today -1
  // Neighbouring flags differ, so a decoder that swapped two adjacent ones would be noticed.
  b[96] = 1; b[97] = 0; b[98] = 1; b[99] = 0;
  return b;
}

TEST(Igm_Record, DecodesEveryFieldAtItsOffset) {
  data::Igm_Player_Rec r = data::Decode_Igm_Player(Sample_Bytes());
  EXPECT_EQ(r.Real_Name, "Jane Doe");
  EXPECT_EQ(r.Varn_Name, "Knight");
  EXPECT_EQ(r.Player_Num, 200);
  EXPECT_EQ(r.Visits_Today, 7);
  EXPECT_EQ(r.HitMax_Today, -2);
  EXPECT_EQ(r.Strength_Today, 0x1234);
  EXPECT_EQ(r.Defense_Today, -32768);
  EXPECT_EQ(r.Charm_Today, 5);
  EXPECT_EQ(r.Forest_Today, 32767);
  EXPECT_EQ(r.Gems_Today, 9);
  EXPECT_EQ(r.Adoptions_Today, 3);
  EXPECT_EQ(r.Gold_Today, 0x12345678);
  EXPECT_EQ(r.Exp_Today, -1);
  EXPECT_TRUE(r.Fairy_Rescue_Today);
  EXPECT_FALSE(r.Angel_Rescue_Today);
  EXPECT_TRUE(r.Killed_Today);
  EXPECT_FALSE(r.Fairy_Granted_Today);
}

// Whole arrays are compared, so the record has to carry the reserved byte and the text tails along
// with its decoded fields.
TEST(Igm_Record, UnchangedRecordEncodesToTheSameBytes) {
  auto bytes = Sample_Bytes();
  EXPECT_EQ(data::Encode_Igm_Player(data::Decode_Igm_Player(bytes)), bytes);
}

// The expected bytes are written out by hand, not produced by the encoder. For example, -300 is
// 0xFED4 and is stored as D4 FE, while 2000000000 is 0x77359400 and is stored as 00 94 35 77. "Bo"
// replaces "Kn" and leaves "ight" in bytes 54 to 57.
TEST(Igm_Record, ChangedFieldsLandAtTheirOffsetsAndNothingElseMoves) {
  auto bytes = Sample_Bytes();
  data::Igm_Player_Rec r = data::Decode_Igm_Player(bytes);
  r.Varn_Name = "Bo";  // shorter: the old characters past the new length stay
  r.Visits_Today = 255;
  r.Gems_Today = -300;
  r.Exp_Today = 2000000000;
  r.Angel_Rescue_Today = true;
  r.Killed_Today = false;
  auto out = data::Encode_Igm_Player(r);
  auto expected = bytes;
  expected[51] = 2; expected[52] = 'B'; expected[53] = 'o';
  expected[73] = 255;
  expected[84] = 0xD4; expected[85] = 0xFE;
  expected[92] = 0x00; expected[93] = 0x94; expected[94] = 0x35; expected[95] = 0x77;
  expected[97] = 1;
  expected[98] = 0;
  EXPECT_EQ(out, expected);
  EXPECT_EQ(out[86], 0x5A);  // the reserved byte
}

TEST(Igm_Record, EveryByteNoFieldHoldsSurvivesAChangeOfEveryField) {
  std::array<uint8_t, data::Igm_Record_Size> bytes{};
  // Since 37 is odd, the values do not repeat within the 100 bytes, so a byte copied from a wrong
  // offset shows up. The two lengths are then set by hand to stay within their rooms.
  for (int i = 0; i < data::Igm_Record_Size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  bytes[0] = 3;   // Real_Name: the characters past the first three are a tail
  bytes[51] = 4;  // Varn_Name
  data::Igm_Player_Rec r = data::Decode_Igm_Player(bytes);
  // The flag bytes here are neither 0 nor 1 (byte 96 is 235), so equality also needs an unchanged
  // flag to keep its stored byte.
  EXPECT_EQ(data::Encode_Igm_Player(r), bytes);

  r.Real_Name = "Al";
  r.Varn_Name = "Bo";
  r.Player_Num = r.Visits_Today = r.Adoptions_Today = 1;
  r.HitMax_Today = r.Strength_Today = r.Defense_Today = r.Charm_Today = r.Forest_Today =
      r.Gems_Today = 1;
  r.Gold_Today = r.Exp_Today = 1;
  r.Fairy_Rescue_Today = r.Angel_Rescue_Today = r.Killed_Today = r.Fairy_Granted_Today = false;
  const auto out = data::Encode_Igm_Player(r);
  // Bytes of a field, its text's tail after the new length excepted.
  auto in_a_field = [](int at) {
    // Left to check are bytes 3 to 50, 54 to 71 and 86. Byte 3 belonged to the old three-character
    // name and becomes part of the tail once "Al" is stored.
    return at <= 2 || (at >= 51 && at <= 53) || (at >= 72 && at != 86);
  };
  for (int at = 0; at < data::Igm_Record_Size; ++at)
    if (!in_a_field(at)) {
      EXPECT_EQ(out[at], bytes[at]) << "byte " << at;
    }
}

// Uncut, the 25 characters of the second text would run on through bytes 72 to 76 and overwrite
// Player_Num and the fields after it.
TEST(Igm_Record, OverLongTextsAreCutToTheirRoom) {
  data::Igm_Player_Rec r;
  r.Real_Name = std::string(60, 'R');
  r.Varn_Name = std::string(25, 'V');
  auto out = data::Encode_Igm_Player(r);
  EXPECT_EQ(out[0], 50);
  EXPECT_EQ(out[51], 20);
  EXPECT_EQ(out[72], 0);  // the name did not spill into Player_Num
  data::Igm_Player_Rec back = data::Decode_Igm_Player(out);
  EXPECT_EQ(back.Real_Name, std::string(50, 'R'));
  EXPECT_EQ(back.Varn_Name, std::string(20, 'V'));
}

// The length is limited to the room on reading too. Taken at its word, 255 would run through the
// following fields and past the end of the 100-byte record.
TEST(Igm_Record, ALengthByteBeyondTheRoomReadsAsFull) {
  std::array<uint8_t, data::Igm_Record_Size> b{};
  b[0] = 255;
  for (int i = 1; i <= 50; ++i) b[i] = 'x';
  b[51] = 200;
  for (int i = 52; i <= 71; ++i) b[i] = 'y';
  data::Igm_Player_Rec r = data::Decode_Igm_Player(b);
  EXPECT_EQ(r.Real_Name, std::string(50, 'x'));
  EXPECT_EQ(r.Varn_Name, std::string(20, 'y'));
}

// A bool can only say true for the stored 2, so the original byte is asked for through
// Stored_Flag_Byte, which picks the flag by member pointer.
TEST(Igm_Record, AFlagKeepsTheByteItWasStoredWith) {
  auto b = Sample_Bytes();
  b[96] = 2;  // written by hand
  const data::Igm_Player_Rec r = data::Decode_Igm_Player(b);
  using R = data::Igm_Player_Rec;
  EXPECT_EQ(data::Stored_Flag_Byte(r, &R::Fairy_Rescue_Today), 2);
  EXPECT_EQ(data::Stored_Flag_Byte(r, &R::Angel_Rescue_Today), 0);
  EXPECT_EQ(data::Stored_Flag_Byte(r, &R::Killed_Today), 1);
  EXPECT_EQ(data::Stored_Flag_Byte(r, &R::Fairy_Granted_Today), 0);
}

}  // namespace
