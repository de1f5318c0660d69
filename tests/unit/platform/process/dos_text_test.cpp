// The rules of DOS texts shared by every layer.
#include "platform/process/dos_text.h"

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

}  // namespace
