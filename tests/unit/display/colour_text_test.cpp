// Colour-coded text through the door build: backtick codes, tilde commands and caret codes,
// the exact bytes the caller's terminal receives, and texts that carry control bytes.
#include <string>
#include <vector>

#include "display/colour_text.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using namespace display;
using test_support::Door_Output;
using test_support::Door_Test;
using test_support::Door_Writes;

// A std::string and not a literal, so that ESC + "..." joins text in the expected values.
const std::string ESC = "\x1b";

// Clears what the fixture's own setup sent, so a test can compare the output from its first byte.
// Screen renders the same bytes when the place of a character matters more than the sequence that
// put it there.
class Colour_Text_Test : public Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    test_support::Clear_Door_Output();
  }
  std::vector<std::string> Screen() { return test_support::Render_Screen(Door_Output()); }
};

// Serves both the conversion and the plain-text tests; for the latter, converted holds the text
// that is left.
struct Convert_Case {
  const char* text;
  const char* converted;
};

// The bytes Print_Text sends for text, on a freshly started kit.
std::string Printed(const std::string& text) {
  test_support::Install_Fake_Door("");
  Print_Text(text);
  return Door_Output();
}

class Backtick_Codes_Test : public Door_Test {};

TEST_F(Backtick_Codes_Test, EveryCodeIsCarriedOutAsItsTildeCommand) {
  const Convert_Case cases[] = {
      {"`1`2`3`4`5`6`7`8`9", "~C01~C02~C03~C04~C05~C06~C07~C08~C09"},
      {"`0`!`@`#`$`%", "~C0A~C0B~C0C~C0D~C0E~C0F"},
      {"`!Hi", "~C0BHi"},
      {"a`bc", "ac"},
      {"a`Bc", "ac"},
      {"`qX", "qX"},
      {"``!", "~C0B"},
      {"abc`", "abc"},
      {"`", ""},
      {"no codes", "no codes"},
      {"~C0B`%x", "~C0B~C0Fx"},
  };
  for (const Convert_Case& c : cases) {
    const std::string bytes = Printed(c.text);
    EXPECT_EQ(bytes, Printed(c.converted)) << c.text;
    EXPECT_EQ(bytes.find('`'), std::string::npos) << c.text;
  }
  // Each code its own colour: blue to light grey, then light green to white.
  EXPECT_EQ(test_support::Count(Printed("`1`2`3`4`5`6`7`8`9`0`!`@`#`$`%"), ESC + "["), 30u);
}

TEST_F(Backtick_Codes_Test, AResultLongerThan255IsCut) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "`!";
  std::string commands;
  for (int i = 0; i < 63; ++i) commands += "~C0B";
  // 255 characters: 63 commands and "~C0" of the next, whose missing digit counts as 0.
  const std::string bytes = Printed(text);
  EXPECT_EQ(bytes, Printed(commands + "~C0"));
  EXPECT_EQ(test_support::Count(bytes, ESC + "[;1;36m"), 63u);
  EXPECT_EQ(bytes.substr(bytes.size() - 11), ESC + "[;30m" + ESC + "[40m");
}

// The door fixture is needed because Plain_Text depends on the shared Colour_Codes_On switch. The
// conversion tests do without it, as the conversion ignores the switch.
class Plain_Text_Test : public Door_Test {};

// The commands take their arguments along: two characters for C, X and Y, one for B and F, none
// for W and Z. An unknown letter such as Q loses only the tilde, and arguments missing at the end
// are no error.
TEST_F(Plain_Text_Test, RemovesEveryCode) {
  const Convert_Case cases[] = {
      {"`!~C0F~X05abc", "abc"},
      {"~B4~F9~Y12~W~Zxy", "xy"},
      {"~Qabc", "Qabc"},
      {"abc~", "abc"},
      {"~~W", ""},
      {"`@Hello `%world", "Hello world"},
      {"ab~X", "ab"},
      {"`bX`zY", "XzY"},
  };
  for (const Convert_Case& c : cases) EXPECT_EQ(Plain_Text(c.text), c.converted) << c.text;
  EXPECT_EQ(Plain_Text(std::string(300, 'a')).size(), 255u);
}

TEST_F(Plain_Text_Test, LeavesBacktickCodesAloneWhileCodesAreOff) {
  Colour_Text.Colour_Codes_On = false;
  EXPECT_EQ(Plain_Text("`!x~C0By"), "`!xy");
  Colour_Text.Colour_Codes_On = true;  // and converts them again once they are on
  EXPECT_EQ(Plain_Text("`!x~C0By"), "xy");
}

TEST_F(Colour_Text_Test, TextWithoutCodesGoesOutInOneWrite) {
  Print_Text("Hello there");
  ASSERT_EQ(Door_Writes().size(), 1u);
  EXPECT_EQ(Door_Writes()[0], "Hello there");
  EXPECT_EQ(Door_Output(), "Hello there");
}

// A colour command sends two sequences, foreground and then background. They appear in the whole
// output but not in the list of writes, which here holds just the visible text.
TEST_F(Colour_Text_Test, LightCyanCodeGivesItsSequencesThenTheLettersInOneWrite) {
  Print_Text("`!Word~C0Eup");
  EXPECT_EQ(Door_Output(), ESC + "[;1;36m" + ESC + "[40mWord" + ESC + "[;1;33m" + ESC + "[40mup");
  // The visible characters between two commands go out together; nothing is left over.
  EXPECT_EQ(Door_Writes(), (std::vector<std::string>{"Word", "up"}));
}

// Light grey on black ends in a reset where other pairs on black send background 40.
TEST_F(Colour_Text_Test, LightGreyCodeResetsTheAttributes) {
  Print_Line("`7grey");
  EXPECT_EQ(Door_Output(), ESC + "[;37m" + ESC + "[0mgrey\r\n");
}

// The first digit of ~C is the background, the second the foreground. Foreground 9 is 8 + 1,
// bright plus colour 1, hence "1;34"; colour 4 is 31, as the two numberings swap red and blue. In
// ~C9E the 8 is taken off the background, leaving 1, which is 44.
TEST_F(Colour_Text_Test, ColourCommandsGiveThePartsSequences) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"~F9x", ESC + "[;1;34mx"},
      {"~F4x", ESC + "[;31mx"},
      {"~C1Ex", ESC + "[;1;33m" + ESC + "[44mx"},
      {"`@x`8y", ESC + "[;1;31m" + ESC + "[40mx" + ESC + "[;1;30m" + ESC + "[40my"},
      {"`2ok", ESC + "[;32m" + ESC + "[40mok"},
      {"`6ok", ESC + "[;33m" + ESC + "[40mok"},
      {"~C9Ex", ESC + "[;1;33m" + ESC + "[44mx"},  // a blinking pair: its plain colours
      {"~BCx", "x"},                               // no background above 7
      {"x~F", "x" + ESC + "[;30m"},                // a missing argument counts as 0
      {"~c0ex", ESC + "[;1;33m" + ESC + "[40mx"},  // letters in either case
  };
  for (const Case& c : cases) {
    test_support::Clear_Door_Output();
    Print_Text(c.text);
    EXPECT_EQ(Door_Output(), c.bytes) << c.text;
  }
}

// The order is fixed: backtick codes are converted, the result is cut at 255, and only then are
// commands read. A backtick code standing where an argument is expected is therefore swallowed as
// that argument.
TEST_F(Colour_Text_Test, CommandsReadTheirArgumentsFromTheConvertedText) {
  struct Case {
    std::string text;
    std::string bytes;
  } cases[] = {
      // "~X`1" is "~X~C01": the column's digits are "~C", and "01" is text.
      {"~Y03~X`1ab", ESC + "[3;1f" + ESC + "[3;0f01ab"},
      // "~F`%x" is "~F~C0Fx": the tilde is the colour digit, "C0Fx" is text.
      {"~F`%x", ESC + "[;30mC0Fx"},
      // The cut at 255 leaves "~C" of the last code: both digits missing, black on black.
      {std::string(253, 'a') + "`!b", std::string(253, 'a') + ESC + "[;30m" + ESC + "[40m"},
      // A backtick before a tilde goes; the command stays.
      {"`~F9x", ESC + "[;1;34mx"},
  };
  for (const Case& c : cases) {
    test_support::Clear_Door_Output();
    Print_Text(c.text);
    EXPECT_EQ(Door_Output(), c.bytes) << c.text;
  }
}

// The removed codes must not split the text: "ab", "cd" and "qe" are gathered up to the next real
// command. The line end is a write of its own.
TEST_F(Colour_Text_Test, CharactersOnBothSidesOfARemovedBacktickGoOutInOneWrite) {
  Print_Line("ab`Bcd`qe~F1fg");
  EXPECT_EQ(Door_Writes(), (std::vector<std::string>{"abcdqe", "fg", "\r\n"}));
  EXPECT_EQ(Door_Output(), "abcdqe" + ESC + "[;34mfg\r\n");
}

TEST_F(Colour_Text_Test, TextEndingInAColourCodeShowsNothingAfterIt) {
  Print_Text("x`%");
  EXPECT_EQ(Door_Output(), "x" + ESC + "[;1;37m" + ESC + "[40m");
}

TEST_F(Colour_Text_Test, BacktickBVanishesAndOtherLettersShow) {
  Print_Text("a`bb`Qc");
  EXPECT_EQ(Door_Output(), "abQc");
}

// ~X keeps the row and ~Y keeps the column, also from one call to the next. After B at column 20
// the cursor stands at 21, so C lands at index 20 of row 3.
TEST_F(Colour_Text_Test, CursorCommandsMoveOnTheCurrentRowOrColumn) {
  Print_Text("~Y12~X05A");
  Print_Text("~X20B~Y03C");
  const auto screen = Screen();
  EXPECT_EQ(screen[11][4], 'A');   // row 12, column 5
  EXPECT_EQ(screen[11][19], 'B');  // column 20 of row 12
  EXPECT_EQ(screen[2][20], 'C');   // row 3, the column after B
}

// The two characters after ~X are used up even when they are letters, and count as 0. The row
// stays 4, and the rendered screen puts column 0 at its left edge.
TEST_F(Colour_Text_Test, ColumnCommandWithLettersMovesToColumnZero) {
  Print_Text("~Y04~X30abc~XqqZ");
  const std::string bytes = Door_Output();
  EXPECT_NE(bytes.find(ESC + "[4;0f"), std::string::npos) << bytes;
  EXPECT_EQ(Screen()[3][0], 'Z');
}

// The sign and the digit after it are both consumed, giving column 0. No minus may reach the
// terminal inside a position sequence.
TEST_F(Colour_Text_Test, SignsAreNoDigitsOfACursorPosition) {
  Print_Text("~Y07~X-5a~X+9b~Y-1c");
  const std::string bytes = Door_Output();
  EXPECT_EQ(bytes.find("-"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(ESC + "[7;0fa"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(ESC + "[7;0fb"), std::string::npos) << bytes;
}

TEST_F(Colour_Text_Test, UnknownTildeAndTrailingTildeAreDropped) {
  Print_Text("~Qabc~");
  EXPECT_EQ(test_support::Strip_Ansi(Door_Output()), "Qabc");
}

TEST_F(Colour_Text_Test, ClearCommandsClearWithABlackBackground) {
  Print_Text("~W");
  Print_Text("~Z");
  const std::string bytes = Door_Output();
  EXPECT_NE(bytes.find(ESC + "[2J"), std::string::npos);
  EXPECT_NE(bytes.find(ESC + "[K"), std::string::npos);
  EXPECT_EQ(bytes.find("~"), std::string::npos);
}

TEST_F(Colour_Text_Test, PrintLineWithCommandsEndsWithAnEmptyLineWrite) {
  Print_Line("`!ab");
  ASSERT_FALSE(Door_Writes().empty());
  EXPECT_EQ(Door_Writes().back(), "\r\n");
  EXPECT_EQ(Door_Output(), ESC + "[;1;36m" + ESC + "[40mab\r\n");
}

// The column is 40 less half the visible length, rounded down: 9 characters give 40 - 4 = 36, ten
// give 35. Colour codes do not count, and a result below 1 becomes 1. Each call ends its line, so
// the rows run 5, 6, 7.
TEST_F(Colour_Text_Test, PrintCentredStartsAtTheColumnOfItsVisibleLength) {
  Print_Text("~Y05");
  test_support::Clear_Door_Output();
  Print_Centred("`!123456789");  // 9 visible characters
  EXPECT_EQ(Door_Output().substr(0, 7), ESC + "[5;36f");
  test_support::Clear_Door_Output();
  Print_Centred("0123456789");  // 10 visible characters
  EXPECT_EQ(Door_Output(), ESC + "[6;35f0123456789\r\n");
  test_support::Clear_Door_Output();
  Print_Centred(std::string(90, 'w'));  // wider than the screen: from its left edge
  EXPECT_EQ(Door_Output().substr(0, 6), ESC + "[7;1f");
}

TEST_F(Colour_Text_Test, BlankLinesWritesExactlyNLineEnds) {
  Blank_Lines(0);
  EXPECT_EQ(Door_Output(), "");
  Blank_Lines(1);
  EXPECT_EQ(Door_Output(), "\r\n");
  test_support::Clear_Door_Output();
  Blank_Lines(3);
  EXPECT_EQ(Door_Output(), "\r\n\r\n\r\n");
}

TEST_F(Colour_Text_Test, GotoMovesTheCursor) {
  // The arguments are column and then row, while the sequence wants the row first.
  Goto_XY(10, 4);
  EXPECT_EQ(Door_Output(), ESC + "[4;10f");
}

TEST_F(Colour_Text_Test, ControlBytesInsideATextReachTheCallerAsStandIns) {
  // A name typed elsewhere may hold ESC, BEL, CR or DEL: none reaches the terminal raw.
  const std::string hostile = std::string("A") + ESC + "[2J\x07\r\x7f" + "B";
  Print_Text(hostile);
  Print_Line("`!" + hostile);
  Print_Centred(hostile);
  const std::string bytes = Door_Output();
  EXPECT_EQ(bytes.find(ESC + "[2J"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('\x07'), std::string::npos);
  EXPECT_EQ(bytes.find('\x7f'), std::string::npos);
  EXPECT_NE(bytes.find("A?[2J???B"), std::string::npos) << bytes;
  // The line end added by the printing function itself must still go out raw; only bytes inside
  // the text are replaced.
  EXPECT_NE(bytes.find("A?[2J???B\r\n"), std::string::npos);
}

TEST_F(Colour_Text_Test, HighBytesGoToTheCallerAsTheyAre) {
  Print_Text("\xb0\xb1\xdb");
  EXPECT_EQ(Door_Output(), "\xb0\xb1\xdb");
}

// Keys outside the set are skipped without ending the wait, including Enter and the blank, and the
// matching key comes back in upper case.
TEST_F(Colour_Text_Test, GetKeyInSetUpperCasesAndIgnoresOtherKeys) {
  test_support::Add_Keys("x1zr");
  EXPECT_EQ(Get_Key_In_Set("RL"), 'R');
  test_support::Add_Keys("\r l");
  EXPECT_EQ(Get_Key_In_Set("RL"), 'L');
}

// No keys are queued, so the wait can end only with the caller gone. It must then end the program
// with 0 and not loop for ever.
TEST_F(Colour_Text_Test, GetKeyInSetEndsTheProgramWhenTheCallerHangsUp) {
  EXPECT_EQ(test_support::Run_Until_End([] { Get_Key_In_Set("RL"); }), 0);
}

TEST_F(Colour_Text_Test, ResetSwitchesCodesOff) {
  Reset_Display();
  EXPECT_FALSE(Colour_Text.Colour_Codes_On);
  Print_Text("`!x");
  EXPECT_EQ(Door_Output(), "`!x");
}

// The door kit's caret colour codes, carried out through the sink: "^\" and two hexadecimal
// digits, background first, and white on black after the text.
TEST_F(Colour_Text_Test, CaretCodesSetTheColoursAndLeaveWhiteOnBlack) {
  struct Case {
    const char* name;
    const char* text;
    std::string bytes;
  } cases[] = {
      {"caret-coded prompt", "^\\02  <^\\0AMORE^\\02>",
       ESC + "[;32m" + ESC + "[40m  <" + ESC + "[;1;32m" + ESC + "[40mMORE" + ESC + "[;32m" + ESC + "[40m>" + ESC +
           "[;1;37m" + ESC + "[40m"},
      {"caret code with a background", "a^\\1eb", "a" + ESC + "[;1;33m" + ESC + "[44mb" + ESC + "[;1;37m" + ESC + "[40m"},
      {"caret without a code is text", "^\\0G^x", "^\\0G^x" + ESC + "[;1;37m" + ESC + "[40m"},
  };
  for (const Case& c : cases) {
    test_support::Clear_Door_Output();
    Door_Write_Caret_Coded(c.text);
    EXPECT_EQ(Door_Output(), c.bytes) << c.name;
  }
  door::Door_Set_Colours(12, 3);
  Door_Write_Caret_Coded("^\\3Ax");
  EXPECT_EQ(door::Door_Get_Foreground(), 15);
  EXPECT_EQ(door::Door_Get_Background(), 0);
  door::Door_Goto_XY(10, 3);
  Door_Write_Caret_Coded("^\\0Eab^\\0Fc");
  EXPECT_EQ(door::Door_Where_X(), 13);
  EXPECT_EQ(door::Door_Where_Y(), 3);
}

}  // namespace
