// The dialog toolkit on a fake keyboard, its bytes captured and rendered: the keys of
// every dialog, the field's editing keys, the number prompt's refusals, the window's
// look, what comes back when it closes, the ends of the program while a dialog waits,
// and the file copy and delete.
#include <stdlib.h>

#include <climits>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/dos_errors.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"
#include "support/test_support.h"

namespace {

using platform::Key_Back_Tab;
using platform::Key_Backspace;
using platform::Key_Delete;
using platform::Key_Down;
using platform::Key_End;
using platform::Key_Enter;
using platform::Key_Escape;
using platform::Key_Home;
using platform::Key_Left;
using platform::Key_Right;
using platform::Key_Tab;
using platform::Key_Up;

constexpr int Grow = -100;  // no key: the terminal becomes 80 x 25 and the read times out
constexpr int Ctrl_C = 3;
// In order: scroll region released, plain attributes, screen cleared, cursor home, cursor shown.
// The clear in the middle wipes the picture, so tests that want to see a dialog's last screen must
// cut the captured bytes before this sequence.
const std::string Give_Back = "\x1b[r\x1b[0m\x1b[2J\x1b[H\x1b[?25h";

// The script for the dialogs under test. Fake_Key takes from the front, one entry for a read, so a
// test can open several dialogs on one script, and what is left over shows that a dialog closed
// too early.
std::deque<int> keys;
int terminal_columns = 80, terminal_rows = 25;
std::string sent;

// An empty script answers with a hang-up rather than a timeout, so a dialog that wants more keys
// than the test gave it ends the program instead of waiting forever. Left_Waiting relies on this
// to look at a dialog that is still open.
int Fake_Key(int) {
  if (keys.empty()) return platform::Key_Hang_Up;
  const int key = keys.front();
  keys.pop_front();
  if (key == Grow) {
    terminal_columns = 80;
    terminal_rows = 25;
    return platform::Key_Timeout;
  }
  return key;
}

bool Fake_Size(int& columns, int& rows) {
  columns = terminal_columns;
  rows = terminal_rows;
  return true;
}

// The bytes pile up in sent until a test clears it. Success is reported for every write, so the
// output side does not end a run here; the endings come from the keyboard.
bool Capture(const platform::Terminal_Output& output, bool) {
  sent.append(output.bytes);
  return true;
}

class Dialogs_Test : public ::testing::Test {
 protected:
  // The order matters: the old charset and output are saved before they are replaced, and the fake
  // keyboard and size go in after the Dialog_State is renewed, which would drop them, but before
  // Start_Dialogs.
  void SetUp() override {
    platform::Reset_Terminal_For_Test();
    platform::Clear_Exit_Steps_For_Test();
    saved_charset = platform::Settings.Charset_Setting;
    platform::Settings.Charset_Setting = platform::Charset::cp437;
    saved_output = platform::Screen_Output;
    platform::Screen_Output = Capture;
    platform::Screen_Restore_Mode();
    dialogs::Dialogs = dialogs::Dialog_State{};
    dialogs::Dialogs.read_key = Fake_Key;
    dialogs::Dialogs.terminal_size = Fake_Size;
    keys.clear();
    terminal_columns = 80;
    terminal_rows = 25;
    dialogs::Start_Dialogs();
    // Flushing pushes out what the start still holds, and the clear then drops it. A test
    // therefore finds only its own bytes in sent.
    platform::Screen_Flush();
    sent.clear();
  }
  void TearDown() override {
    // The toolkit closes while Capture is still the output, so its closing bytes land in sent and
    // not on the terminal that runs the tests. Only then are the saved output and charset put
    // back.
    dialogs::End_Dialogs();
    platform::Screen_Restore_Mode();
    platform::Screen_Output = saved_output;
    platform::Settings.Charset_Setting = saved_charset;
    dialogs::Dialogs = dialogs::Dialog_State{};
    platform::Clear_Exit_Steps_For_Test();
    platform::Reset_Terminal_For_Test();
  }

  // Renders from the flushed bytes, not from the program's own cells, so it shows what a terminal
  // would show. The bytes are replayed from the start of sent: after a clear, whatever was drawn
  // earlier is missing from the picture.
  static std::vector<std::string> Screen() {
    platform::Screen_Flush();
    return test_support::Render_Screen(sent);
  }
  // The screen as the last dialog left it when the keys ran out and the program ended.
  static std::vector<std::string> Screen_At_End() {
    // The last match is taken because sent may hold more than one ending. EXPECT is used since
    // ASSERT cannot return from a function with a value; if the sequence is missing, npos makes
    // substr keep all the bytes.
    const size_t end = sent.rfind(Give_Back);
    EXPECT_NE(end, std::string::npos);
    return test_support::Render_Screen(sent.substr(0, end));
  }
  // Runs a dialog until its keys run out; the program ends there (code 0).
  static void Left_Waiting(const std::function<void()>& dialog) {
    // Run_Until_End gives the exit code when the program ends, and the tests expect -1 when the
    // callback simply returns. A 0 here thus also proves that the dialog did not close by itself.
    EXPECT_EQ(test_support::Run_Until_End(dialog), 0);
  }

  platform::Charset saved_charset = platform::Charset::automatic;
  bool (*saved_output)(const platform::Terminal_Output&, bool) = nullptr;
};

enum class Kind { message, yes_no, ok_cancel, text };

// Turns the different return types into one string so that a single table can cover all the
// dialogs. The text prompt starts with "ann" and gives "ann" back on a cancel as well, which is
// why most text cases type a letter first: "annx" is accepted, "ann" is cancelled.
std::string Answer_Of(Kind kind) {
  switch (kind) {
    case Kind::message:
      dialogs::Message_Box("Note", "A text.");
      return "dismissed";
    case Kind::yes_no:
      return dialogs::Ask_Yes_No("Question", "Go on?") ? "yes" : "no";
    case Kind::ok_cancel:
      return dialogs::Ask_Ok_Cancel("Question", "Go on?") ? "ok" : "cancel";
    case Kind::text:
      return dialogs::Prompt_Text(0, 0, 20, "Name:", "Who", "ann", false);
  }
  return "";
}

// The focus runs in a ring. In the text prompt that is field, OK, Cancel and the field again: 'x',
// three Tabs and 'z' give "annxz". With two buttons a step either way reaches the other one, so
// Left and Right both turn Yes into No.
TEST_F(Dialogs_Test, EveryKeyOfTheContractInEveryDialog) {
  struct Case {
    Kind kind;
    std::vector<int> keys;
    std::string answer;
  } cases[] = {
      {Kind::message, {Key_Enter}, "dismissed"},
      {Kind::message, {Key_Escape}, "dismissed"},
      {Kind::message, {'o'}, "dismissed"},
      {Kind::message, {Key_Tab, Key_Left, 'y', 'n', 'c', 'O'}, "dismissed"},

      {Kind::yes_no, {Key_Enter}, "yes"},  // Yes has the focus first
      {Kind::yes_no, {Key_Escape}, "no"},
      {Kind::yes_no, {'y'}, "yes"},
      {Kind::yes_no, {'Y'}, "yes"},
      {Kind::yes_no, {'n'}, "no"},
      {Kind::yes_no, {'N'}, "no"},
      {Kind::yes_no, {Key_Tab, Key_Enter}, "no"},
      {Kind::yes_no, {Key_Back_Tab, Key_Enter}, "no"},
      {Kind::yes_no, {Key_Right, Key_Enter}, "no"},
      {Kind::yes_no, {Key_Left, Key_Enter}, "no"},
      {Kind::yes_no, {Key_Down, Key_Enter}, "no"},  // Up and Down as Left and Right
      {Kind::yes_no, {Key_Up, Key_Enter}, "no"},
      {Kind::yes_no, {Key_Down, Key_Up, Key_Enter}, "yes"},
      {Kind::yes_no, {Key_Tab, Key_Tab, Key_Enter}, "yes"},
      {Kind::yes_no, {'o', 'c', 'x', Key_Enter}, "yes"},  // no OK or Cancel here

      {Kind::ok_cancel, {Key_Enter}, "ok"},
      {Kind::ok_cancel, {Key_Escape}, "cancel"},
      {Kind::ok_cancel, {'o'}, "ok"},
      {Kind::ok_cancel, {'O'}, "ok"},
      {Kind::ok_cancel, {'c'}, "cancel"},
      {Kind::ok_cancel, {'C'}, "cancel"},
      {Kind::ok_cancel, {Key_Tab, Key_Enter}, "cancel"},
      {Kind::ok_cancel, {Key_Back_Tab, Key_Enter}, "cancel"},
      {Kind::ok_cancel, {Key_Right, Key_Right, Key_Enter}, "ok"},
      {Kind::ok_cancel, {Key_Down, Key_Enter}, "cancel"},
      {Kind::ok_cancel, {Key_Up, Key_Up, Key_Enter}, "ok"},
      {Kind::ok_cancel, {'y', 'n', Key_Enter}, "ok"},

      {Kind::text, {Key_Enter}, "ann"},
      {Kind::text, {'x', Key_Escape}, "ann"},
      {Kind::text, {'o', 'c', 'y', 'n', Key_Enter}, "annocyn"},  // letters are text in the field
      {Kind::text, {'x', Key_Tab, Key_Enter}, "annx"},            // Tab: OK
      {Kind::text, {'x', Key_Tab, Key_Tab, Key_Enter}, "ann"},    // OK, then Cancel
      {Kind::text, {'x', Key_Back_Tab, Key_Enter}, "ann"},        // Shift-Tab: Cancel
      {Kind::text, {'x', Key_Tab, Key_Right, Key_Enter}, "ann"},
      {Kind::text, {'x', Key_Back_Tab, Key_Left, Key_Enter}, "annx"},
      {Kind::text, {'x', Key_Tab, Key_Down, Key_Enter}, "ann"},
      {Kind::text, {'x', Key_Back_Tab, Key_Up, Key_Enter}, "annx"},
      {Kind::text, {'x', Key_Down, Key_Up, Key_Enter}, "annx"},  // in the field they do nothing
      {Kind::text, {'x', Key_Tab, 'c'}, "ann"},
      {Kind::text, {'x', Key_Tab, 'O'}, "annx"},
      {Kind::text, {'x', Key_Tab, Key_Escape}, "ann"},
      {Kind::text, {'x', Key_Tab, Key_Tab, Key_Tab, 'z', Key_Enter}, "annxz"},  // back in the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << ", case ending "
                                    << testing::PrintToString(c.keys));
    keys.assign(c.keys.begin(), c.keys.end());
    std::string answer;
    // A script one key too short would end in a hang-up with code 0, so -1 shows that the dialog
    // closed on the keys given. The assertion leaves the test at once, since the answer and the
    // queue would mean nothing after that.
    ASSERT_EQ(test_support::Run_Until_End([&] { answer = Answer_Of(c.kind); }), -1);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(keys.empty());  // the dialog took every key and no more
  }
}

// The cursor starts behind the last character. Two Lefts in HELLO move it from 5 to 3, so 'x'
// gives "HELxLO". The limit of 8 counts the starting text too: five digits typed after the five
// letters leave room for just three, "HELLO123".
TEST_F(Dialogs_Test, FieldEditingKeys) {
  struct Case {
    std::vector<int> keys;
    std::string answer;
  } cases[] = {
      {{Key_Home, Key_Delete, 'J'}, "JELLO"},
      {{Key_Backspace, Key_Backspace}, "HEL"},
      {{Key_Left, Key_Left, 'x'}, "HELxLO"},
      {{Key_Home, Key_Right, Key_Delete}, "HLLO"},
      {{Key_Home, Key_End, Key_Left, Key_Backspace}, "HELO"},
      {{Key_Delete, Key_Right}, "HELLO"},                 // nothing after the cursor
      {{Key_Home, Key_Backspace, Key_Left}, "HELLO"},     // nothing before it
      {{'1', '2', '3', '4', '5'}, "HELLO123"},            // at most 8 characters
      {{Key_Home, 'a', 'b', 'c', 'd'}, "abcHELLO"},
      {{1, 0xe9, platform::Key_Up, platform::Key_Insert, 127 + 1}, "HELLO"},  // not printable
      {{Key_Home, ' ', Key_End, ' '}, " HELLO "},
      {{platform::Key_Ctrl_U, 'N', 'e', 'w'}, "New"},  // Ctrl-U clears the whole field
      {{Key_Left, Key_Left, platform::Key_Ctrl_U, 'x', Key_End, 'y'}, "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    keys.assign(c.keys.begin(), c.keys.end());
    // The table holds editing keys only. The Enter that accepts the field is added here, and
    // without it each case would run into the hang-up.
    keys.push_back(Key_Enter);
    std::string answer;
    ASSERT_EQ(test_support::Run_Until_End([&] { answer = dialogs::Prompt_Text(0, 0, 8, "Word:", "", "HELLO", false); }), -1);
    EXPECT_EQ(answer, c.answer);
  }
}

// The flag works on the starting text as well as on typed letters, and a cancel does not undo it:
// Escape gives "MIXED", not "Mixed". Without the flag the starting text comes back unchanged.
TEST_F(Dialogs_Test, UpperCaseFlagUpperCasesTheAnswerAndWhatIsTyped) {
  keys = {'a', 'B', '1', Key_Enter};
  EXPECT_EQ(dialogs::Prompt_Text(0, 0, 20, "Name:", "", "Mixed", true), "MIXEDAB1");
  keys = {'a', Key_Escape};
  EXPECT_EQ(dialogs::Prompt_Text(0, 0, 20, "Name:", "", "Mixed", true), "MIXED");
  keys = {'z', Key_Escape};
  EXPECT_EQ(dialogs::Prompt_Text(0, 0, 20, "Name:", "", "Mixed", false), "Mixed");

  // With no Enter in the script the prompt is still open when its keys run out. This checks that
  // the field itself shows capitals while the user types, not just the value returned at the end.
  keys = {'q', 'r'};
  Left_Waiting([] { dialogs::Prompt_Text(0, 0, 20, "Name:", "", "abc", true); });
  const std::vector<std::string> screen = Screen_At_End();
  bool shown = false;
  for (const std::string& row : screen) shown = shown || row.find("ABCQR") != std::string::npos;
  EXPECT_TRUE(shown);
}

// The field may hold 79 characters, more than the window can show beside its frame and margins.
// Seventy starting letters and eight typed ones make 78, enough to force the view to move.
TEST_F(Dialogs_Test, ALongFieldScrollsToKeepTheCursorInTheWindow) {
  const std::string start(70, 'a');
  keys = {'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
  Left_Waiting([&] { dialogs::Prompt_Text(0, 0, 79, "Path:", "", start, false); });
  const std::vector<std::string> screen = Screen_At_End();
  const std::string text = start + "bcdefghi";
  int field_row = -1;
  for (int r = 0; r < 25; ++r)
    if (screen[r].find("bcdefghi") != std::string::npos) field_row = r;
  // Stops here if the text was found in no row, because field_row would still be -1 and the next
  // line uses it as an index.
  ASSERT_GE(field_row, 0);
  const std::string& row = screen[field_row];
  // The view shows the end of the text with room for the cursor; the frame stays on screen.
  EXPECT_NE(row.find(text.substr(text.size() - 73) + " "), std::string::npos) << row;
  // The 78 characters appear as the last 73 and one blank for the cursor, so the view has moved on
  // by 5. Finding 74 of them would mean that the cursor had no column of its own.
  EXPECT_EQ(row.find(text.substr(text.size() - 74)), std::string::npos) << row;
  // Index 77 is column 78. The window's shadow is two columns wide and takes columns 79 and 80, so
  // this is as far right as the frame can stand.
  EXPECT_EQ(row.find_last_of('\xba'), 77u);
}

// A refusal leaves the text in the field for more editing. With 10 in the field, Backspace and '1'
// make 11, which is refused; another Backspace leaves 1, which is accepted. Escape after a refusal
// gives the default, not the refused text. 2147483648 is one above INT32_MAX and must be refused
// rather than wrap to a negative number.
TEST_F(Dialogs_Test, NumberPromptRefusesWhatIsOutOfRangeOrNoWholeNumber) {
  struct Case {
    int32_t default_value, lowest, highest;
    std::vector<int> keys;
    int32_t answer;
    bool refused;
  } cases[] = {
      {10, 1, 10, {Key_Enter}, 10, false},
      {10, 1, 10, {Key_Escape}, 10, false},
      {10, 1, 10, {Key_Backspace, Key_Backspace, '7', Key_Enter}, 7, false},
      {10, 1, 10, {Key_Backspace, '1', Key_Enter, Key_Backspace, Key_Enter}, 1, true},  // 11
      {10, 1, 10, {Key_Backspace, Key_Backspace, '0', Key_Enter, Key_Escape}, 10, true},
      {10, 1, 10, {Key_Backspace, Key_Backspace, 'x', Key_Enter, Key_Backspace, '5', Key_Enter}, 5, true},
      {10, 1, 10, {Key_Backspace, Key_Backspace, Key_Enter, '3', Key_Enter}, 3, true},  // empty
      {10, 1, 10, {Key_Home, ' ', Key_End, ' ', Key_Enter}, 10, false},
      {10, 1, 10, {Key_Tab, Key_Tab, Key_Enter}, 10, false},  // Cancel
      {0, -5, 5, {Key_Backspace, '-', '5', Key_Enter}, -5, false},
      {0, -5, 5, {Key_Backspace, '+', '2', Key_Enter}, 2, false},
      {0, -5, 5, {Key_Backspace, '-', '6', Key_Enter, Key_Escape}, 0, true},
      {0, -5, 5, {'.', '5', Key_Enter}, 5, false},  // only digits and the minus are taken
      {0, -5, 5, {Key_Backspace, '-', '-', '2', Key_Enter}, -2, false},     // one minus
      {0, -5, 5, {Key_Backspace, '2', '-', Key_Enter}, 2, false},           // only in front
      {0, -5, 5, {Key_Backspace, '-', Key_Home, '3', Key_End, '4', Key_Enter}, -4, false},
      {10, 1, 10, {platform::Key_Ctrl_U, 'a', '4', Key_Enter}, 4, false},
      {0, -5, 5, {Key_Backspace, '-', Key_Enter, Key_Escape}, 0, true},
      {0, INT32_MIN, INT32_MAX, {Key_Backspace, '-', '2', '1', '4', '7', '4', '8', '3', '6', '4', '8', Key_Enter},
       INT32_MIN, false},
      {0, INT32_MIN, INT32_MAX, {Key_Backspace, '2', '1', '4', '7', '4', '8', '3', '6', '4', '8', Key_Enter,
       Key_Escape}, 0, true},
      {0, INT32_MIN, INT32_MAX, {Key_Backspace, '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9',
       Key_Enter, Key_Escape}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lowest << ".." << c.highest << " " << testing::PrintToString(c.keys));
    keys.assign(c.keys.begin(), c.keys.end());
    // Cleared for each case, or the notice of an earlier refusal would still be found when a later
    // number is accepted.
    sent.clear();
    int32_t answer = 0;
    ASSERT_EQ(test_support::Run_Until_End([&] {
                answer = dialogs::Prompt_Number(0, 0, "Visits:", " Enter Number ", c.default_value, c.lowest, c.highest);
              }),
              -1);
    EXPECT_EQ(answer, c.answer);
    const std::string notice =
        "Enter a whole number from " + std::to_string(c.lowest) + " to " + std::to_string(c.highest) + ".";
    // Compares in both directions: the notice has to appear when a number is refused and must be
    // absent when none was. Its text is built from the case's own bounds, so wrong limits in the
    // message fail too.
    EXPECT_EQ(sent.find(notice) != std::string::npos, c.refused);
    EXPECT_TRUE(keys.empty());
  }
}

// Typing '5' behind the default 10 gives 105, above the limit of 10. The script ends after the
// Enter, so the captured picture is that of the prompt still open after its refusal.
TEST_F(Dialogs_Test, ARefusedNumberKeepsTheFieldOpenWithItsNotice) {
  keys = {'5', Key_Enter};
  Left_Waiting([] { dialogs::Prompt_Number(0, 0, "Max Visits per Day allowed (MAX(10)", " Enter Number ", 10, 1, 10); });
  const std::string text = test_support::Strip_Ansi(sent);
  EXPECT_NE(text.find("105"), std::string::npos);  // the default was the starting text
  bool notice = false, title = false;
  for (const std::string& row : Screen_At_End()) {
    notice = notice || row.find("Enter a whole number from 1 to 10.") != std::string::npos;
    title = title || row.find(" Enter Number ") != std::string::npos;
  }
  EXPECT_TRUE(notice);
  EXPECT_TRUE(title);
}

// The text lines inside a window's frame, without the margins.
std::vector<std::string> Window_Lines(const std::vector<std::string>& screen) {
  std::vector<std::string> lines;
  for (const std::string& row : screen) {
    const size_t left = row.find('\xba');
    // The top and bottom of the frame use corner and horizontal glyphs, so rows without a vertical
    // bar are the frame's edges or lie outside the window. Blank rows inside the frame are kept,
    // as empty strings.
    if (left == std::string::npos) continue;
    const size_t right = row.find('\xba', left + 1);
    // Skips the left bar and one margin blank, then takes everything up to the right bar. The
    // right margin is still in the piece and goes with the trailing blanks, so a caller cannot see
    // blanks at the end of a line.
    std::string inside = row.substr(left + 2, right - left - 2);
    while (!inside.empty() && inside.back() == ' ') inside.pop_back();
    lines.push_back(inside);
  }
  return lines;
}

// The thirty words with their blanks come to 200 characters and a line holds 74, so they must
// wrap. A bar forces a new line, and two bars in a row leave an empty one.
TEST_F(Dialogs_Test, TextWrapsAtBlanksAndBreaksAtBars) {
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  const std::string long_word(100, 'x');
  keys = {};
  Left_Waiting([&] { dialogs::Message_Box("Wrap", words + "|second||fourth  |" + long_word); });
  const std::vector<std::string> lines = Window_Lines(Screen_At_End());
  // blank, the wrapped words, second, blank, fourth, the long word cut, blank, buttons
  ASSERT_GE(lines.size(), 8u);
  std::string joined;
  size_t i = 1;
  for (; lines[i] != "second"; ++i) {
    // Guards the lines[i] in the loop's condition: if "second" is not found, the test stops before
    // the index runs past the last line.
    ASSERT_LT(i + 1, lines.size());
    EXPECT_LE(lines[i].size(), 74u);
    EXPECT_NE(lines[i].front(), ' ');
    if (i + 1 < lines.size() && lines[i + 1] != "second") {
      // a line is broken only where the next word would not have fitted
      const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
      // The 1 is the blank between the words. A line of 70 followed by a word of 3 would make
      // exactly 74 and should not have been broken; with a word of 4 it makes 75 and the break is
      // right.
      EXPECT_GT(lines[i].size() + 1 + next_word.size(), 74u);
    }
    joined += lines[i] + " ";
  }
  // Wrapping drops the blank at each break, and the loop puts one back after each line. The joined
  // text equals the input only if no word was lost, doubled or moved.
  EXPECT_EQ(joined, words);
  EXPECT_GE(i, 3u);  // the words took more than one line
  EXPECT_EQ(lines[i + 1], "");
  EXPECT_EQ(lines[i + 2], "fourth");
  // A word of 100 characters has no blank to break at, so it is cut at the full width: 74 on the
  // first line, 26 on the next.
  EXPECT_EQ(lines[i + 3], long_word.substr(0, 74));
  EXPECT_EQ(lines[i + 4], long_word.substr(74));
}

TEST_F(Dialogs_Test, WindowIsFramedCentredAndShadowedWithTheFocusHighlighted) {
  // Fills the screen with lower-case letters, a different one for each row. The frame's glyphs can
  // then come only from the window, which lets the loop below find its edges by searching.
  for (int r = 1; r <= 25; ++r) platform::Screen_Write_Line(std::string(80, static_cast<char>('a' + r % 26)));
  keys = {Key_Tab};
  Left_Waiting([] { dialogs::Ask_Yes_No(" DREVMOOR INSTALL: ", "Okay to install The Drevmoor Castle v2.30 IGM?"); });
  const std::vector<std::string> screen = Screen_At_End();
  int top = -1, bottom = -1;
  for (int r = 0; r < 25; ++r) {
    if (screen[r].find('\xc9') != std::string::npos) top = r;
    if (screen[r].find('\xc8') != std::string::npos) bottom = r;
  }
  ASSERT_GE(top, 0);
  ASSERT_GT(bottom, top);
  // Rendered rows are indexed from 0, so left is also the number of free columns before the
  // window. With left at 14 and right at 63 the window and its shadow end after 66 columns, and 80
  // - 66 leaves 14 on the other side. A difference of 1 is allowed because the free space may be
  // odd.
  const int left = static_cast<int>(screen[top].find('\xc9'));
  const int right = static_cast<int>(screen[top].find('\xbb'));
  // Centred with its shadow: two columns right of it, one row below it.
  EXPECT_LE(std::abs(left - (80 - (right + 3))), 1);
  EXPECT_LE(std::abs(top - (25 - (bottom + 2))), 1);
  EXPECT_NE(screen[top].find(" DREVMOOR INSTALL: "), std::string::npos);
  EXPECT_EQ(screen[bottom].substr(left, right - left + 1),
            "\xc8" + std::string(right - left - 1, '\xcd') + "\xbc");
  EXPECT_NE(screen[top + 2].find("Okay to install The Drevmoor Castle v2.30 IGM?"), std::string::npos);
  const std::string& buttons = screen[bottom - 1];
  // The button without the focus has blanks where the other has brackets. Both are ten characters
  // wide, so moving the focus does not shift the row.
  EXPECT_NE(buttons.find("   Yes    "), std::string::npos) << buttons;
  EXPECT_NE(buttons.find("[   No   ]"), std::string::npos) << buttons;  // Tab moved the focus
}

platform::Screen_Buffer last_wait;  // the cells when the dialog waited for a key with none left

// Copies the cells before Fake_Key reports the hang-up, because the ending clears the screen. The
// cells are needed since the rendered rows hold characters only, and the shadow and the focus are
// matters of colour.
int Key_Noting_The_Cells(int timeout_ms) {
  if (keys.empty()) last_wait = platform::Screen_Cells();
  return Fake_Key(timeout_ms);
}

TEST_F(Dialogs_Test, ShadowDarkensWhatIsUnderItAndTheFocusIsLit) {
  for (int r = 1; r <= 25; ++r) platform::Screen_Write_Line(std::string(80, '.'));
  keys = {Key_Right};
  dialogs::Dialogs.read_key = Key_Noting_The_Cells;
  Left_Waiting([] { dialogs::Ask_Ok_Cancel("T", "Text"); });
  // Cell_At counts columns and rows from 1, column first, while the rendered rows in the other
  // tests are indexed from 0.
  const platform::Screen_Buffer& seen = last_wait;
  int top = 0, left = 0, right = 0, bottom = 0;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const unsigned char g = platform::Cell_At(seen, c, r).glyph;
      // The comma joins both assignments under the one condition. The upper left and lower right
      // corners are enough to give all four edges.
      if (g == 0xc9) top = r, left = c;
      if (g == 0xbc) bottom = r, right = c;
    }
  ASSERT_GT(bottom, top);
  // The shadow is offset from the window: its right part begins one row below the top and goes one
  // row past the bottom. The dots written earlier must still be there, with their colours alone
  // changed to 8 on 0.
  for (int r = top + 1; r <= bottom + 1; ++r)
    for (int c = right + 1; c <= right + 2; ++c) {
      const platform::Screen_Cell cell = platform::Cell_At(seen, c, r);
      EXPECT_EQ(cell.glyph, '.') << c << "," << r;
      EXPECT_EQ(cell.foreground, 8);
      EXPECT_EQ(cell.background, 0);
    }
  for (int c = left + 2; c <= right; ++c) EXPECT_EQ(platform::Cell_At(seen, c, bottom + 1).foreground, 8) << c;
  // The bottom shadow starts two columns in from the left edge, so the cell just before it must
  // keep the ordinary colour 7.
  EXPECT_EQ(platform::Cell_At(seen, left + 1, bottom + 1).foreground, 7);
  // The focused button (Cancel, after Right) is lit; OK is not.
  int cancel = 0, ok = 0;
  // Searches only between the window's edges on the button row. The capital letters there come
  // from the labels, so 'C' finds Cancel and 'O' finds OK.
  for (int c = left; c <= right; ++c) {
    if (platform::Cell_At(seen, c, bottom - 1).glyph == 'C') cancel = c;
    if (platform::Cell_At(seen, c, bottom - 1).glyph == 'O') ok = c;
  }
  ASSERT_GT(cancel, ok);
  EXPECT_EQ(platform::Cell_At(seen, cancel, bottom - 1).background, 2);
  EXPECT_EQ(platform::Cell_At(seen, ok, bottom - 1).background, 7);
}

TEST_F(Dialogs_Test, ClosingAWindowBringsBackWhatWasUnderIt) {
  platform::Screen_Set_Colours(14, 1);
  // Rows differ in text, length and colours, so a row brought back in the wrong place or in the
  // wrong colours cannot pass for its neighbour. The longest has 67 characters and does not wrap.
  for (int r = 1; r <= 27; ++r) {  // the last two scroll the screen
    platform::Screen_Set_Colours(r % 16, r % 8);
    platform::Screen_Write_Line("debug line " + std::to_string(r) + std::string(static_cast<size_t>(r * 2), '#'));
  }
  // Screen_Goto takes the column first, so this is column 1 of row 10, whereas the prompts below
  // take the row first. Eighty characters fill the row, and the wrap to row 11 waits for the next
  // one.
  platform::Screen_Goto(1, 10);
  platform::Screen_Write(std::string(80, '='));  // the cursor now waits to wrap
  platform::Screen_Set_Colours(12, 3);
  const std::vector<std::string> before = Screen();
  const platform::Screen_Buffer cells_before = platform::Screen_Cells();

  // One script for three dialogs: Enter closes the message, 'x' and Escape cancel the text prompt,
  // and the rest turns 10 into 4. Each window must restore the screen on closing, or the next one
  // would save a damaged picture.
  keys = {Key_Enter, 'x', Key_Escape, Key_Backspace, Key_Backspace, '4', Key_Enter};
  dialogs::Message_Box(" DREVMOOR INSTALL DEBUG:", "IgmFileName: 3RDPARTY.DAT |IgmCmdLine: /x/drevmoor /N* /G");
  EXPECT_EQ(dialogs::Prompt_Text(3, 5, 79, "Enter path to VARN directory:", "", "", true), "");
  EXPECT_EQ(dialogs::Prompt_Number(20, 70, "Max Visits", " Enter Number ", 10, 1, 10), 4);
  // The rendered bytes are compared first and the program's own cells next. Either could be right
  // while the other is wrong, and only the cells carry the colours.
  EXPECT_EQ(Screen(), before);
  EXPECT_TRUE(platform::Screen_Cells().cells == cells_before.cells);

  // Writing goes on where it stopped, in the colours it had.
  platform::Screen_Write("next");
  const std::vector<std::string> after = Screen();
  // Index 10 is row 11: the pending wrap survived the dialogs. Had it been lost, the word would
  // have landed in row 10 instead.
  EXPECT_EQ(after[10].substr(0, 4), "next");
  const platform::Screen_Cell cell = platform::Cell_At(platform::Screen_Cells(), 1, 11);
  EXPECT_EQ(cell.foreground, 12);
  EXPECT_EQ(cell.background, 3);
}

TEST_F(Dialogs_Test, APlacedWindowHasItsTopLeftCornerThereAndStaysOnTheScreen) {
  keys = {};
  Left_Waiting([] { dialogs::Prompt_Text(3, 5, 20, "Name:", "", "", false); });
  std::vector<std::string> screen = Screen_At_End();
  // Row 3 and column 5 counted from 1 are indexes 2 and 4 here.
  EXPECT_EQ(screen[2][4], '\xc9');
  sent.clear();
  Left_Waiting([] { dialogs::Prompt_Text(25, 80, 20, "Name:", "", "", false); });
  screen = Screen_At_End();
  // Moved in so that the window and its shadow show whole.
  EXPECT_EQ(screen[23].find_last_of('\xbc'), 77u);
}

TEST_F(Dialogs_Test, FrameIsSentAsCp437BytesOrAsUtf8) {
  keys = {Key_Enter};
  dialogs::Message_Box("T", "x");
  EXPECT_NE(sent.find("\xc9\xcd\xcd"), std::string::npos);
  EXPECT_NE(sent.find("\xba"), std::string::npos);
  EXPECT_EQ(sent.find("\u2554"), std::string::npos);

  sent.clear();
  platform::Settings.Charset_Setting = platform::Charset::utf8;
  keys = {Key_Enter};
  dialogs::Message_Box("T", "x");
  EXPECT_NE(sent.find("\u2554\u2550\u2550"), std::string::npos);
  EXPECT_NE(sent.find("\u2551"), std::string::npos);
  EXPECT_NE(sent.find("\u255d"), std::string::npos);
  // The UTF-8 forms of the frame glyphs are made of other bytes, so a single 0xc9 would mean that
  // a raw code page byte slipped through.
  EXPECT_EQ(sent.find('\xc9'), std::string::npos);
}

TEST_F(Dialogs_Test, TheKeyboardGoneOrCtrlCEndsTheProgramWithTheTerminalGivenBack) {
  for (std::vector<int> script : {std::vector<int>{}, std::vector<int>{'x', Ctrl_C}}) {
    keys.assign(script.begin(), script.end());
    sent.clear();
    // Ctrl-C is a stop (128 + SIGINT); the keyboard gone, a hang-up, is an ordinary end here.
    EXPECT_EQ(test_support::Run_Until_End([] { dialogs::Prompt_Text(0, 0, 10, "Name:", "", "", false); }),
              script.empty() ? 0 : 130);
    // Without this check the subtraction below would wrap around when too little was sent.
    // Comparing the end of sent, rather than searching in it, also proves that nothing was written
    // after the terminal was given back.
    ASSERT_GE(sent.size(), Give_Back.size());
    EXPECT_EQ(sent.substr(sent.size() - Give_Back.size()), Give_Back);
    EXPECT_FALSE(dialogs::Dialogs.started);
    // Ctrl-C read as a key ends the run as the terminal's Ctrl-C would.
    EXPECT_EQ(platform::Stopped_By_Ctrl_C(), !script.empty());
  }
  // A hang-up before a dialog: it is not even drawn.
  platform::Reset_Signals_For_Test();  // the Ctrl-C above is forgotten
  platform::Note_Hang_Up();
  sent.clear();
  EXPECT_EQ(test_support::Run_Until_End([] { dialogs::Message_Box("T", "x"); }), 0);
  EXPECT_EQ(sent.find('\xc9'), std::string::npos);
  EXPECT_NE(sent.find(Give_Back), std::string::npos);
}

std::vector<std::string> reported;
size_t sent_when_reported = 0;

TEST_F(Dialogs_Test, AFileErrorIsReportedAfterTheScreenIsGivenBack) {
  reported.clear();
  // Closes the toolkit that SetUp started, so that the catching hook is already in place when
  // Start_Dialogs runs again.
  dialogs::End_Dialogs();
  const platform::Hooks catcher{.show_file_error = [](const std::string& message) {
    reported.push_back(message);
    sent_when_reported = sent.size();
  }};
  platform::Push_Hooks(catcher);
  dialogs::Start_Dialogs();
  sent.clear();
  EXPECT_EQ(test_support::Run_Until_End([] { platform::Fail_File(platform::Dos_File_Not_Found, "read", "X.DAT"); }),
            2);
  // Removed before the assertions, since a failing ASSERT returns at once and would leave a hook
  // to this test's local object in place.
  platform::Pop_Hooks(catcher);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("X.DAT"), std::string::npos);
  // The size noted inside the hook equals the final size, so no byte followed the report. Together
  // with the next check this puts the whole give-back before the message.
  EXPECT_EQ(sent_when_reported, sent.size());
  EXPECT_EQ(sent.substr(sent.size() - Give_Back.size()), Give_Back);
}

TEST_F(Dialogs_Test, ASmallTerminalIsToldToGrowThenTheScreenComesBack) {
  platform::Screen_Write_Line("underneath");
  const std::vector<std::string> before = Screen();
  terminal_columns = 80;
  terminal_rows = 24;
  // The 'x' arrives while the notice is up and does nothing. Grow then makes the terminal large
  // enough, the message box appears, and Enter closes it.
  keys = {'x', Grow, Key_Enter};
  dialogs::Message_Box("T", "shown once there is room");
  const std::string text = test_support::Strip_Ansi(sent);
  const size_t notice = text.find("This one is 80 x 24.");
  const size_t window = text.find("shown once there is room");
  ASSERT_NE(notice, std::string::npos);
  ASSERT_NE(window, std::string::npos);
  EXPECT_LT(notice, window);
  EXPECT_EQ(Screen(), before);
}

TEST_F(Dialogs_Test, AskTextTellsCancelFromAnEmptyAnswer) {
  struct Case {
    std::vector<int> keys;
    std::optional<std::string> answer;
  } cases[] = {
      {{Key_Enter}, ""},
      {{'a', Key_Enter}, "a"},
      {{'a', Key_Escape}, std::nullopt},
      {{'a', Key_Back_Tab, Key_Enter}, std::nullopt},
      {{'a', Key_Tab, 'c'}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    keys.assign(c.keys.begin(), c.keys.end());
    // The starting value matches no expected answer, so a result that was never assigned cannot
    // pass as an empty text or as a cancel.
    std::optional<std::string> answer = "none yet";
    ASSERT_EQ(test_support::Run_Until_End([&] { answer = dialogs::Ask_Text(0, 0, 20, "Dir:", "", "", false); }), -1);
    EXPECT_EQ(answer, c.answer);
  }
}

// A screen drawn outside the windows waits for its key as a dialog does: made too small
// meanwhile, it shows the notice, and comes back whole once there is room.
TEST_F(Dialogs_Test, AScreenKeyWaitKeepsTheScreenFitting) {
  platform::Screen_Write_Line("the record screen");
  const std::vector<std::string> before = Screen();
  terminal_columns = 60;
  terminal_rows = 20;
  keys = {Grow, 'q'};
  // Grow reaches the wait as a timeout. That must stay inside Screen_Key, which redraws and waits
  // on, so the caller sees only the 'q'.
  EXPECT_EQ(dialogs::Screen_Key(), 'q');
  EXPECT_NE(test_support::Strip_Ansi(sent).find("This one is 60 x 20."), std::string::npos);
  EXPECT_EQ(Screen(), before);
}

TEST_F(Dialogs_Test, ATallerTerminalScrollsOnlyTheTop25Rows) {
  // The size is changed while the toolkit is closed, so the new start sees 132 x 50 from the
  // beginning. The scroll region then keeps text from running into the rows below 25.
  dialogs::End_Dialogs();
  terminal_columns = 132;
  terminal_rows = 50;
  dialogs::Start_Dialogs();
  platform::Screen_Flush();
  EXPECT_NE(sent.find("\x1b[1;25r"), std::string::npos);
  dialogs::End_Dialogs();
  EXPECT_EQ(sent.substr(sent.size() - Give_Back.size()), Give_Back);
}

}  // namespace
