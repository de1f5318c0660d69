// The rules of DOS texts shared by every layer: the 255 characters, fixed-width fields and
// decimal digits.
#include "platform/process/dos_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Cut_255, KeepsTheFirst255Characters) {
  EXPECT_EQ(platform::Cut_255(std::string(300, 'a')), std::string(255, 'a'));
  EXPECT_EQ(platform::Cut_255("short"), "short");
}

TEST(Padded, GivesExactlyTheWidthLeftAlignedAndFilledWithBlanks) {
  const struct {
    const char* text;
    int width;
    const char* field;
  } cases[] = {
      {"abc", 5, "abc  "}, {"abcdef", 4, "abcd"}, {"7", 2, "7 "}, {"123", 2, "12"},
      {"abc", 0, ""},      {"", 3, "   "},        {"abc", -4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Padded(c.text, c.width), c.field) << c.text << "/" << c.width;
  EXPECT_EQ(platform::Padded("x", 300).size(), 255u);
}

TEST(Decimal_Value, TakesDecimalDigitsAloneUpToTheirLimit) {
  struct Case {
    std::string text;
    size_t most;
    std::optional<uint64_t> value;
  } cases[] = {
      {"0", 9, 0},
      {"0042", 9, 42},
      {"123456789", 9, 123456789},
      {"1234567890", 9, std::nullopt},  // one digit too many
      {"9999999999999999999", 19, 9999999999999999999ull},
      {"18446744073709551615", 20, std::nullopt},  // never more than 19
      {"", 9, std::nullopt},
      {" 4", 9, std::nullopt},
      {"4 ", 9, std::nullopt},
      {"+4", 9, std::nullopt},
      {"-4", 9, std::nullopt},
      {"4a", 9, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Decimal_Value(c.text, c.most), c.value) << c.text;
}

// A settings file saved on another system or by hand: its byte-order mark and the blanks
// around its lines are not part of what it says; the rest is read as every DOS text is.
TEST(Split_Setting_Lines, SkipsAByteOrderMarkAndTheBlanksAroundEachLine) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    size_t max_lines, longest;
    Lines lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "C:\\VARN\\\r\n", 9, 255, {"C:\\VARN\\"}},
      {" \t/srv/varn/ \r\n  Gatekeeper\t\n\r\n3 ", 9, 255, {"/srv/varn/", "Gatekeeper", "", "3"}},
      {"\xEF\xBB\xBF", 9, 255, {}},
      {"\xEF\xBB\xBF \xEF\xBB\xBF\tC: /a\r\n", 9, 255, {"C: /a"}},  // saved twice over: no line begins with a mark
      {"one\r\n\xEF\xBB\xBFtwo", 9, 255, {"one", "\xEF\xBB\xBFtwo"}},  // only at the very start
      {"   abcdef  \r\nsecond\r\nthird", 2, 4, {"abcd", "seco"}},    // cut after the blanks go
      {"a\x1a b", 9, 255, {"a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Split_Setting_Lines(c.bytes, c.max_lines, c.longest), c.lines) << c.bytes;
  EXPECT_EQ(platform::Without_Blanks(" \t a b \t"), "a b");
  EXPECT_EQ(platform::Without_Byte_Order_Mark("\xEF\xBB"), "\xEF\xBB");
}

}  // namespace
