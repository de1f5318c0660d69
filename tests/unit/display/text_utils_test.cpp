// Number and text conversions, right-aligned fields and the time and date texts.
#include "display/text_utils.h"

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

using namespace display;
using test_support::Door_Test;

// Pins down the exact results of the display conversions, mostly with tables of input and expected
// result that a loop runs through, naming the input when a case fails. The number, letter case,
// padding and path tests are plain calls without a fixture. Only the time and date tests run on
// Door_Test, because they set the fake clock before asking for the text.
struct Comma_Case {
  int32_t value;
  const char* text;
};

TEST(Int_To_Comma_Str, GroupsDigitsAndNeverPutsACommaAfterTheSign) {
  const Comma_Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {-999, "-999"},
      {-1000, "-1,000"},
      {-10000, "-10,000"},
      {-100000, "-100,000"},
      {1234567, "1,234,567"},
      {2000000000, "2,000,000,000"},
      {INT32_MAX, "2,147,483,647"},
      {INT32_MIN, "-2,147,483,648"},
  };
  // The sign takes no place in a group of three: -100000 gives -100,000. INT32_MIN is in the table
  // because its positive counterpart does not fit an int32_t, so negating it first would overflow.
  for (const Comma_Case& c : cases) {
    EXPECT_EQ(Int_To_Comma_Str(c.value), c.text) << c.value;
    EXPECT_EQ(Int_To_Str(c.value), std::to_string(c.value));
  }
}

struct Number_Case {
  const char* text;
  int32_t value;
};

TEST(Str_To_Int, ReadsTheLeadingNumberOnly) {
  // Reading stops at the first character that is no digit, even a leading blank. It also stops
  // before a digit that would leave the int32_t range and keeps what it has: 2147483648 loses its
  // final 8, while -2147483648 still fits.
  const Number_Case cases[] = {
      {"", 0},           {"abc", 0},         {"12abc", 12},       {"007", 7},
      {"-15", -15},      {"+8", 8},          {"-", 0},            {"+", 0},
      {" 5", 0},         {"12 34", 12},      {"1.5", 1},          {"05", 5},
      {"2147483647", INT32_MAX},             {"-2147483648", INT32_MIN},
      {"2147483648", 214748364},             {"99999999999", 999999999},
      {"-x", 0},
  };
  for (const Number_Case& c : cases) EXPECT_EQ(Str_To_Int(c.text), c.value) << '"' << c.text << '"';
}

TEST(Case_Change, TouchesOnlyAsciiLetters) {
  EXPECT_EQ(Upper_Str("abc XYZ 1-z\x84"), "ABC XYZ 1-Z\x84");
  EXPECT_EQ(Lower_Str("ABC xyz 1-Z\x8e"), "abc xyz 1-z\x8e");
}

struct Pad_Case {
  const char* text;
  int width;
  char fill;
  const char* left;
};

TEST(Pad_Left, GivesExactlyTheWidthRightAligned) {
  // Text too long for the width loses its right end: abcdef in 4 places is abcd. A negative width
  // counts as 0.
  const Pad_Case cases[] = {
      {"abc", 5, '.', "..abc"}, {"abcdef", 4, '.', "abcd"}, {"7", 2, ' ', " 7"},   {"123", 2, ' ', "12"},
      {"abc", 0, ' ', ""},      {"", 3, '*', "***"},        {"abc", -4, ' ', ""},
  };
  for (const Pad_Case& c : cases) EXPECT_EQ(Pad_Left(c.text, c.width, c.fill), c.left) << c.text << "/" << c.width;
  // A width over 255 is cut to 255.
  EXPECT_EQ(Pad_Left("x", 300, ' ').size(), 255u);
}

struct Backslash_Case {
  const char* path;
  const char* result;
};

TEST(Add_Backslash, AddsTheSeparatorOfThePathsOwnStyle) {
  const Backslash_Case cases[] = {
      {"", ""},
      {"C:", "C:"},
      {"C:\\VARN", "C:\\VARN\\"},
      {"C:\\VARN\\", "C:\\VARN\\"},
      {"D:GAMES", "D:GAMES\\"},
      {"/home/bbs/varn", "/home/bbs/varn/"},
      {"/home/bbs/varn/", "/home/bbs/varn/"},
      {"module", "module/"},
      {"..\\VARN", "..\\VARN\\"},
  };
  for (const Backslash_Case& c : cases) EXPECT_EQ(Add_Backslash(c.path), c.result) << c.path;
}

TEST(Path_Case, ANativePathKeepsItsCaseADosStyleOneIsUpperCased) {
  EXPECT_EQ(Path_Case("/home/Sysop/Varn/"), "/home/Sysop/Varn/");
  EXPECT_EQ(Path_Case("c:\\doors\\varn\\"), "C:\\DOORS\\VARN\\");
  // Upper-cased although it uses a slash: only the leading slash sets the native path above apart.
  EXPECT_EQ(Path_Case("varn/"), "VARN/");
}

TEST(Stored_Directory, DosFormUpperCasedWithBackslashesNativeAsGivenAndRelativeInFull) {
  const std::string here = std::filesystem::current_path().string() + "/";
  // A relative path without a drive is native even when typed with backslashes: varn\igm keeps its
  // case and gets slashes.
  const struct {
    std::string given;
    std::string stored;
  } cases[] = {
      {"c:/varn/", "C:\\VARN\\"},
      {"C:\\BBS/Varn", "C:\\BBS\\VARN\\"},
      {"c:varn", "C:\\VARN\\"},  // a drive has no current directory of its own here: its root
      {"d:", "D:"},
      {"d:\\", "D:\\"},
      {"d:/", "D:\\"},
      {"  c:\\varn\t", "C:\\VARN\\"},
      {"/home/Sysop/Varn", "/home/Sysop/Varn/"},
      {" /home/Sysop/Varn/ ", "/home/Sysop/Varn/"},
      {"", here},
      {"  ", here},
      {"Varn", here + "Varn/"},
      {"varn\\igm", here + "varn/igm/"},
      {"./a/./b/../c", here + "a/c/"},
  };
  for (const auto& c : cases) EXPECT_EQ(display::Stored_Directory(c.given), c.stored) << c.given;
  // Dot parts are resolved in the relative path above, but not in an absolute native one.
  EXPECT_EQ(display::Stored_Directory("/.."), "/../") << "a native path stays as given";
}

class Text_Utils_Test : public Door_Test {};

TEST_F(Text_Utils_Test, TimeTextKeepsNoonAsAmAndPadsTheHour) {
  struct Time_Case {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {12, 30, 0, "12:30:00 am"}, {0, 7, 0, " 0:07:00 am"},  {23, 59, 59, "11:59:59 pm"},
      {13, 5, 9, " 1:05:09 pm"},  {9, 0, 0, " 9:00:00 am"},  {22, 10, 45, "10:10:45 pm"},
  };
  // An hour above 12 loses 12 and is pm, so 13 gives 1; 12 and 0 stay as they are, with am. A
  // blank, not a zero, fills the hour to two places.
  for (const Time_Case& c : cases) {
    test_support::Set_Fake_Date(2007, 11, 30, c.hour, c.minute, c.second);
    EXPECT_EQ(Time_Text(), c.text);
  }
}

TEST_F(Text_Utils_Test, DateTextNamesDayAndMonthWithoutLeadingZeros) {
  test_support::Set_Fake_Date(2007, 11, 30);
  EXPECT_EQ(Date_Text(), "Friday November 30, 2007");
  test_support::Set_Fake_Date(2026, 3, 1);
  EXPECT_EQ(Date_Text(), "Sunday March 1, 2026");
  test_support::Set_Fake_Date(2025, 1, 4);
  EXPECT_EQ(Date_Text(), "Saturday January 4, 2025");
}

}  // namespace
