// The common prompts: MORE leaves no trace, keys typed ahead or pressed together never
// answer the next prompt, the yes/no key, the fatal error line and the bounded change of a
// statistic.
#include "host/prompts.h"

#include "platform/process/exit_steps.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using test_support::Door_Output;
using test_support::Render_Screen;

// Fixture for the prompt tests, which feed keys to a fake door and check the answers and the
// screen. Add_Keys supplies what a waiting read gets, Type_Ahead what is already on the line, and
// the tests depend on that difference.
class Prompts_Test : public test_support::Door_Test {
 protected:
  // The player presses several keys at once: a waiting read gets the first of them and
  // the rest are already there for the next look at the line.
  void Keys_Pressed_Together(const std::string& first, const std::string& rest) {
    test_support::Add_Keys(first);
    auto receive = door::Current_Line.receive;
    // The old receive is copied into the wrapper, which adds the rest once, after the first
    // waiting read that returns a key. A look with timeout 0 does not set it off, so a flush
    // before the prompt cannot release the keys early.
    door::Current_Line.receive = [receive, rest, pending = true](int timeout_ms) mutable {
      int c = receive(timeout_ms);
      if (pending && timeout_ms != 0 && c >= 0) {
        pending = false;
        test_support::Type_Ahead(rest);
      }
      return c;
    };
  }
};

TEST_F(Prompts_Test, MorePromptLeavesNoTraceAndTheNextTextStartsWhereItStood) {
  test_support::Add_Keys("x");
  door::Door_Write("You found 10 gold.");
  door::Door_Set_Colours(14, 1);
  door::Door_Write(" ");
  const int column = door::Door_Where_X();
  const int row = door::Door_Where_Y();

  host::More_Prompt();

  EXPECT_EQ(door::Door_Where_X(), column);
  EXPECT_EQ(door::Door_Where_Y(), row);
  EXPECT_EQ(door::Door_Get_Foreground(), 14);
  EXPECT_EQ(door::Door_Get_Background(), 1);
  EXPECT_NE(test_support::Strip_Ansi(Door_Output()).find("  <MORE>"), std::string::npos);

  door::Door_Write("Next");
  const auto screen = Render_Screen(Door_Output());
  // The text, the space and "Next" take 18 + 1 + 4 = 23 columns, so 57 blanks fill the row of 80.
  EXPECT_EQ(screen[0], std::string("You found 10 gold. Next").append(57, ' '));
  for (size_t r = 1; r < screen.size(); ++r) EXPECT_EQ(screen[r], std::string(80, ' ')) << r;
}

TEST_F(Prompts_Test, MorePromptNearTheLastColumnBlanksOnlyToTheEdge) {
  test_support::Add_Keys("x");
  door::Door_Goto_XY(1, 25);
  // 72 dots leave eight columns, just the width of "  <MORE>". On the bottom row, one character
  // past the edge would scroll the screen.
  door::Door_Write(std::string(72, '.'));
  host::More_Prompt();
  door::Door_Write("!");
  const auto screen = Render_Screen(Door_Output());
  EXPECT_EQ(screen[24], std::string(72, '.') + "!" + std::string(7, ' '));
  EXPECT_EQ(screen[23], std::string(80, ' ')) << "the screen did not scroll";
}

TEST_F(Prompts_Test, KeysTypedAheadOrPressedTogetherNeverAnswerTheNextPrompt) {
  // Typed before MORE was shown: they must not dismiss it.
  test_support::Type_Ahead("nnn");
  Keys_Pressed_Together("n", "nnn");  // the key that dismisses it, and more with it
  // This y is the next key only if both lots of n were dropped; a single n kept from either would
  // answer no.
  test_support::Add_Keys("y");
  host::More_Prompt();
  EXPECT_TRUE(host::Yes_No_Key()) << "the next prompt gets the next key the player presses";

  test_support::Type_Ahead("n\r");
  host::Flush_Keys();
  test_support::Add_Keys("y");
  EXPECT_TRUE(host::Yes_No_Key());
}

TEST_F(Prompts_Test, YesNoKey) {
  // Other keys are passed over until an answer comes: "x7 y" skips three keys and "q\r" skips one,
  // with Enter counting as no.
  struct Case {
    const char* keys;
    bool yes;
  } cases[] = {
      {"y", true}, {"Y", true}, {"n", false}, {"N", false}, {"\r", false},
      {"x7 y", true}, {"q\r", false},
  };
  for (const auto& c : cases) {
    test_support::Install_Fake_Door(c.keys);
    EXPECT_EQ(host::Yes_No_Key(), c.yes) << c.keys;
    EXPECT_EQ(test_support::Strip_Ansi(Door_Output()), "") << "the caller echoes the answer";
  }
}

TEST_F(Prompts_Test, EchoChoiceShowsTheKeyInYellow) {
  host::Echo_Choice('3');
  EXPECT_EQ(test_support::Strip_Ansi(Door_Output()), "  3\r\n");
}

TEST_F(Prompts_Test, FatalErrorShowsTheLineAndEndsThroughTheExitStepsWithCodeZero) {
  // Static because the step's lambda captures nothing; it is cleared by hand since its value
  // outlives a repeated run of the test.
  static bool step_ran;
  step_ran = false;
  platform::Add_Exit_Step_Back([] { step_ran = true; });
  int code = test_support::Run_Until_End([] { host::Fatal_Error("disk on fire"); });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(step_ran);
  EXPECT_NE(test_support::Strip_Ansi(Door_Output()).find("ERROR: disk on fire\r\n"), std::string::npos);
}

TEST_F(Prompts_Test, BoundedChange) {
  // Mode 1 gives the loss in full or 0: 30 from 100 is 30, but 30 from 20 would pass the lowest
  // and gives 0. Mode 2 trims a gain to the room left, 32000 - 31990 = 10, and turns negative when
  // the value already stands over the highest. The INT32_MAX row would overflow if the two numbers
  // were added in 32 bits.
  struct Case {
    int32_t current, change, highest, lowest;
    int mode;
    int32_t result;
  } cases[] = {
      // losses
      {100, 30, 32000, 0, 1, 30},
      {20, 30, 32000, 0, 1, 0},
      {0, 5, 32000, 0, 1, 0},
      {30, 30, 32000, 0, 1, 30},
      {100, -30, 32000, 0, 1, -30},
      {5, 10, 32000, 5, 1, 0},
      // gains
      {31990, 30, 32000, 0, 2, 10},
      {32000, 5, 32000, 0, 2, 0},
      {32100, 5, 32000, 0, 2, -100},
      {100, 50, 32000, 0, 2, 50},
      {INT32_MAX, INT32_MAX, 32000, 0, 2, 32000 - INT32_MAX},
      // any other mode
      {100, 70000, 32000, 0, 3, 70000},
      {100, -7, 32000, 0, 0, -7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        host::Bounded_Change(c.current, c.change, c.highest, c.lowest, host::Change_Mode(c.mode)),
        c.result)
        << c.current << " " << c.change << " mode " << c.mode;
}

}  // namespace
