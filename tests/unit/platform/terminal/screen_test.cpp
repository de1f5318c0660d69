// The CP437 glyph table, the terminal-safe form of texts, and the bytes the local
// screen sends for text, colours, clears and cursor moves.
#include <fcntl.h>
#include <unistd.h>

#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/process/settings.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"
#include "support/test_support.h"

namespace {

using namespace platform;

// Checks the CP437 conversions directly on small tables, then the local screen through the exact
// bytes it sends. The screen tests share a fixture in which a pipe takes the place of standard
// output while the screen flushes. A test calls screen functions, takes what was sent since the
// last take, and compares it with escape sequences written out in full. The screen's state
// outlives a single test, so the fixture brings it to a known start and drops the bytes this costs
// before the test body runs.
TEST(Charset_Test, GlyphTableCoversTheUpperHalf) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x80, "\u00c7"}, {0x9b, "\u00a2"}, {0x9e, "\u20a7"}, {0xa9, "\u2310"}, {0xb0, "\u2591"},
      {0xb3, "\u2502"}, {0xc4, "\u2500"}, {0xc9, "\u2554"}, {0xcd, "\u2550"}, {0xdb, "\u2588"},
      {0xe1, "\u00df"}, {0xe3, "\u03c0"}, {0xe6, "\u00b5"}, {0xf8, "\u00b0"}, {0xfa, "\u00b7"},
      {0xfe, "\u25a0"}, {0xff, "\u00a0"}, {'A', "A"},     {' ', " "},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437_Glyph(c.byte), c.utf8) << int(c.byte);
  // The counter is an int because an unsigned char would wrap from 0xff to 0 and the loop would
  // never end.
  for (int b = 0x80; b <= 0xff; ++b) {
    std::string_view glyph = Cp437_Glyph(static_cast<unsigned char>(b));
    ASSERT_GE(glyph.size(), 2u) << b;  // every one a multi-byte UTF-8 character
    ASSERT_LE(glyph.size(), 3u) << b;
    // 0xc2 is the lowest byte that can begin a multi-byte UTF-8 character; 0x80 to 0xbf only
    // continue one.
    EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0xc2u) << b;
  }
}

TEST(Charset_Test, TerminalSafeShowsControlBytesAsStandIns) {
  // Each control byte becomes one '?', so the length in characters stays the same. Without its
  // escape byte, "[2J" is ordinary text and clears nothing.
  struct Case {
    std::string text;
    bool to_utf8;
    std::string safe;
  } cases[] = {
      {"plain text", false, "plain text"},
      {"a\x1b[2Jb", false, "a?[2Jb"},
      {std::string("n\0l", 3), false, "n?l"},
      {"\t\r\n\x07\x7f", true, "?????"},
      {"\x1f ~", false, "? ~"},
      {"\xc9\xcd\xbb", false, "\xc9\xcd\xbb"},
      {"\xc9\xcd\xbb", true, "\u2554\u2550\u2557"},
      {"caf\x82!", true, "caf\u00e9!"},
      {"", true, ""},
  };
  // PrintToString escapes the control bytes, so a failure message does not act on the terminal
  // that shows it.
  for (const Case& c : cases)
    EXPECT_EQ(Terminal_Safe(c.text, c.to_utf8), c.safe) << testing::PrintToString(c.text);
}

class Screen_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Terminal_For_Test();
    saved_charset = Settings.Charset_Setting;
    Settings.Charset_Setting = Charset::cp437;
    ASSERT_EQ(pipe(fds), 0);
    // The write end stays open, so Take would wait forever on an empty pipe if reads could block.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // This needs the pipe to exist already, and the Take after it drops the restore's bytes.
    Restore();
    Take();
  }
  void TearDown() override {
    // Flushes what a test left pending while the pipe is still open, so that it does not come out
    // in a later flush.
    Take();
    close(fds[0]);
    close(fds[1]);
    Settings.Charset_Setting = saved_charset;
  }
  // Output goes to the pipe only while the screen flushes, so test messages stay visible.
  void Captured(void (*action)()) {
    int saved_stdout = dup(1);
    // Nothing reads the pipe until the action returns, so the action's output has to fit in the
    // pipe's buffer.
    dup2(fds[1], 1);
    action();
    dup2(saved_stdout, 1);
    close(saved_stdout);
  }
  void Restore() { Captured(Screen_Restore_Mode); }
  // What the screen sent since the last call.
  std::string Take() {
    Captured(Screen_Flush);
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
  }
  int fds[2] = {-1, -1};
  Charset saved_charset = Charset::automatic;
};

TEST_F(Screen_Test, ColoursUseThePcOrderWithBoldForBright) {
  // The PC order has blue in bit 0 and red in bit 2, the reverse of the SGR digits: 1 gives 34 and
  // 4 gives 31. Foreground 14 is 8 + 6, so it becomes bold plus 33. The leading 0 clears bold or
  // blink left from before.
  struct Case {
    int fg, bg;
    const char* sgr;
  } cases[] = {
      {7, 0, "\x1b[0;37;40m"},   {1, 0, "\x1b[0;34;40m"},  {4, 1, "\x1b[0;31;44m"},
      {14, 4, "\x1b[0;1;33;41m"}, {9, 3, "\x1b[0;1;34;46m"}, {15, 7, "\x1b[0;1;37;47m"},
      {6, 2, "\x1b[0;33;42m"},   {8, 5, "\x1b[0;1;30;45m"},
  };
  for (const Case& c : cases) {
    Screen_Set_Colours(c.fg, c.bg);
    EXPECT_EQ(Take(), c.sgr) << c.fg << "/" << c.bg;
  }
  Screen_Set_Colours(12, 0);
  Screen_Set_Blink(true);
  // Both calls came before this Take, so two complete sequences arrive, the second with 5 for
  // blink.
  EXPECT_EQ(Take(), "\x1b[0;1;31;40m\x1b[0;1;5;31;40m");
  Screen_Set_Blink(false);
  EXPECT_EQ(Take(), "\x1b[0;1;31;40m");
}

TEST_F(Screen_Test, TextClearsAndCursorMovesAreTracked) {
  Screen_Set_Colours(7, 1);
  Screen_Clear();
  // The clear sends the colours a second time ahead of the erase, as many terminals fill erased
  // cells with the current background.
  EXPECT_EQ(Take(), "\x1b[0;37;44m\x1b[0;37;44m\x1b[2J\x1b[H");
  EXPECT_EQ(Screen_Column(), 1);
  EXPECT_EQ(Screen_Row(), 1);

  Screen_Write("Name\x1b:");
  EXPECT_EQ(Take(), "Name?:");
  EXPECT_EQ(Screen_Column(), 7);
  Screen_Write_Line("\xb3");
  EXPECT_EQ(Take(), "\xb3\r\n");
  EXPECT_EQ(Screen_Column(), 1);
  EXPECT_EQ(Screen_Row(), 2);

  // The arguments are column, then row, while the sequence has the row first.
  Screen_Goto(10, 5);
  Screen_Clear_To_Eol();
  EXPECT_EQ(Take(), "\x1b[5;10H\x1b[K");
  EXPECT_EQ(Screen_Column(), 10);
  EXPECT_EQ(Screen_Row(), 5);
  Screen_Goto(99, 0);  // kept on the screen
  EXPECT_EQ(Take(), "\x1b[1;80H");

  // A full row wraps like the terminal does: the line end after it moves one row only.
  Screen_Goto(1, 3);
  Screen_Write(std::string(80, 'x'));
  EXPECT_EQ(Screen_Column(), 1);
  EXPECT_EQ(Screen_Row(), 4);
  Screen_Write_Line("");
  EXPECT_EQ(Screen_Row(), 4);
  Screen_Goto(1, 25);
  Screen_Write_Line("bottom");
  EXPECT_EQ(Screen_Row(), 25);
  std::string bytes = Take();
  auto screen = test_support::Render_Screen(bytes);
  // Row 25 is index 24, and the scroll moves it to 23. The row of x written on row 3 goes from
  // index 2 to 1 in the same way.
  EXPECT_EQ(screen[23].substr(0, 6), "bottom");  // the line end at the bottom scrolled
  EXPECT_EQ(screen[1], std::string(80, 'x'));

  Restore();
  EXPECT_EQ(Take(), "\x1b[0m\x1b[2J\x1b[H");
  EXPECT_EQ(Screen_Row(), 1);
}

TEST_F(Screen_Test, ARowLongerThan80IsBrokenByTheProgramSoAWiderTerminalShowsTheSameRows) {
  Screen_Goto(1, 2);
  Take();
  Screen_Write(std::string(80, 'a') + "bcd");
  EXPECT_EQ(Take(), std::string(80, 'a') + "\r\nbcd");
  EXPECT_EQ(Screen_Column(), 4);
  EXPECT_EQ(Screen_Row(), 3);
  // 3 + 77 makes 80. The break waits for the next character or line end; sent at once, it would
  // turn the empty line below into an extra blank row.
  Screen_Write(std::string(77, 'e'));  // fills the row exactly: no line end yet
  EXPECT_EQ(Take(), std::string(77, 'e'));
  Screen_Write_Line("");
  EXPECT_EQ(Take(), "\r\n");
  EXPECT_EQ(Screen_Row(), 4);
}

// The screen's output up to each step, then the terminal's end: what the end undoes is what the
// bytes the screen sent leave changed.
TEST_F(Screen_Test, TheEndUndoesWhatTheScreensOutputLeft) {
  using test_support::Colours_Undone, test_support::Cursor_Undone, test_support::Region_Undone;
  // The steps build on each other, so each undo text covers everything still changed: the cursor
  // hidden in the fourth step stays in the expectations until the screen is given back.
  const test_support::Undo_Step steps[] = {
      {"colours", [] { Screen_Set_Colours(14, 1); }, Colours_Undone},
      {"blink in the normal colours", [] { Screen_Set_Colours(7, 0); Screen_Set_Blink(true); }, Colours_Undone},
      {"the normal colours again", [] { Screen_Set_Blink(false); }, ""},
      {"a hidden cursor", [] { Screen_Show_Cursor(false); }, Cursor_Undone},
      {"the top 25 rows scrolling", [] { Screen_Limit_Scrolling(true); }, Region_Undone + Cursor_Undone},
      {"the cells painted again, a bright one among them",
       [] {
         Screen_Set_Colours(15, 4);
         Screen_Write("w");
         Screen_Set_Colours(7, 0);
         // The repaint sends the bright cell again but has to finish in the current colours, 7 on
         // 0, so no colour undo is expected.
         Screen_Repaint();
       },
       Region_Undone + Cursor_Undone},
      {"the mode restored", [] { Screen_Set_Colours(12, 3); Screen_Restore_Mode(); }, Region_Undone + Cursor_Undone},
      {"the screen given back", [] { Screen_Give_Back(); }, ""},
  };
  // Each round starts afresh and replays steps 0 to i, because giving the terminal back ends the
  // state that the next step would build on.
  for (size_t i = 0; i < std::size(steps); ++i) {
    Reset_Terminal_For_Test();
    Restore();
    Take();
    std::string bytes;
    for (size_t j = 0; j <= i; ++j) {
      Captured(steps[j].action);
      bytes += Take();
    }
    Captured(Give_Terminal_Back);
    EXPECT_EQ(Take(), steps[i].undo) << steps[i].name;
    // The same expectation is checked against the sent bytes alone, independently of what the
    // program recorded about them.
    EXPECT_EQ(test_support::Undo_Read_From(bytes), steps[i].undo) << steps[i].name << ": the bytes themselves";
  }
}

TEST_F(Screen_Test, GlyphsBecomeUtf8WhenTheSettingSaysSo) {
  Settings.Charset_Setting = Charset::utf8;
  Screen_Write("\xc9\xcd");
  EXPECT_EQ(Take(), "\u2554\u2550");
  EXPECT_EQ(Screen_Column(), 3);  // one column per character, not per byte
  // The change applies to the next write without resetting the screen.
  Settings.Charset_Setting = Charset::cp437;
  Screen_Write("\xc9");
  EXPECT_EQ(Take(), "\xc9");
}

}  // namespace
