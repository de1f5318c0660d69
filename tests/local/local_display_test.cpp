// The local build of the display layer (the editor's screen): colour-coded text reaches
// the local ANSI screen on standard output with its colours, cursor moves, stand-ins for
// control bytes and the character set of the terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "display/colour_text.h"
#include "platform/process/settings.h"
#include "platform/terminal/local_screen.h"

namespace {

// Everything the screen sends to standard output while fn runs.
template <class Fn>
std::string Screen_Bytes(Fn fn) {
  platform::Screen_Flush();
  std::fflush(stdout);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(capture), STDOUT_FILENO);
  fn();
  platform::Screen_Flush();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string bytes;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(capture);
  return bytes;
}

struct Local_Case {
  const char* name;
  bool colour_codes;
  platform::Charset charset;
  std::string text;
  std::string expected;         // the bytes sent but colour changes (screen cleared before)
  std::string expected_colour;  // the colour in force at the end, as its SGR sequence
};

// A case shows as its name, in test names and in failure messages.
void PrintTo(const Local_Case& c, std::ostream* out) { *out << c.name; }

// The bytes without their SGR sequences, and the last SGR sequence among them.
std::pair<std::string, std::string> Split_Colours(const std::string& bytes) {
  std::string rest, last;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t end = bytes.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
      if (end != std::string::npos && bytes[end] == 'm') {
        last = bytes.substr(i, end - i + 1);
        i = end;
        continue;
      }
    }
    rest += bytes[i];
  }
  return {rest, last};
}

class Local_Display : public ::testing::TestWithParam<Local_Case> {};

TEST_P(Local_Display, TextReachesTheScreenAsTheLayerMeansIt) {
  const Local_Case& c = GetParam();
  display::Reset_Display();
  display::Colour_Text.Colour_Codes_On = c.colour_codes;
  platform::Settings.Charset_Setting = c.charset;
  platform::Screen_Clear();
  const auto [text, colour] = Split_Colours(Screen_Bytes([&] { display::Print_Text(c.text); }));
  EXPECT_EQ(text, c.expected);
  EXPECT_EQ(colour, c.expected_colour);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Local_Display,
    ::testing::Values(
        Local_Case{"light_cyan_code", true, platform::Charset::cp437, "`!Hi", "Hi",
                   "\x1b[0;1;36;40m"},
        Local_Case{"codes_off_shown_as_typed", false, platform::Charset::cp437, "`!Hi", "`!Hi", ""},
        Local_Case{"column_move_on_the_current_row", true, platform::Charset::cp437, "ab~X10c",
                   "ab\x1b[1;10Hc", ""},
        Local_Case{"escape_inside_a_name_is_a_stand_in", true, platform::Charset::cp437,
                   "a\x1b[2Jb\x07", "a?[2Jb?", ""},
        Local_Case{"block_glyph_as_utf8", true, platform::Charset::utf8, "\xdb", "\xe2\x96\x88", ""},
        Local_Case{"block_glyph_as_cp437", true, platform::Charset::cp437, "\xdb", "\xdb", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Local_Display_Cursor, PositionFollowsTextAndLineEnds) {
  display::Reset_Display();
  Screen_Bytes([] {
    platform::Screen_Clear();
    display::Print_Line("first");
    display::Print_Text("ab");
  });
  EXPECT_EQ(platform::Screen_Row(), 2);
  EXPECT_EQ(platform::Screen_Column(), 3);
}

}  // namespace
