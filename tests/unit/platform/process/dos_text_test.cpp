// The rules of DOS texts shared by every layer: the 255 characters, fixed-width fields and
// decimal digits.
#include "platform/process/dos_text.h"

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace
