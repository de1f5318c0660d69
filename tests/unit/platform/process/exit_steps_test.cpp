// The exit steps: their order, each run at most once, an end from inside a step, and
// the end's hooks after them.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/signals.h"
#include "support/test_support.h"

namespace {

std::string trace;
int nested_code = 0;

void Step_A() { trace += "A"; }
void Step_B() { trace += "B"; }
void Step_C() { trace += "C"; }
void Step_Failing() {
  trace += "F";
  platform::End_Program(nested_code);  // as a file error inside a step does
}
void Before_Final() { trace += platform::Program_Ending() ? "!" : "?"; }
constexpr platform::Hooks Closing_Screen{.close_screen = Before_Final};

class Exit_Steps_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    platform::Clear_Exit_Steps_For_Test();
    saved_hooks = platform::Hooks_Registry;
    platform::Push_Hooks(Closing_Screen);
  }
  void TearDown() override {
    platform::Hooks_Registry = saved_hooks;
    platform::Clear_Exit_Steps_For_Test();
  }
  platform::Hooks_Registry_State saved_hooks;
};

TEST_F(Exit_Steps_Test, StepsRunFrontFirstThenBackInOrderThenTheFinalHook) {
  platform::Add_Exit_Step_Back(Step_B);
  platform::Add_Exit_Step_Back(Step_C);
  platform::Add_Exit_Step_Front(Step_A);
  EXPECT_FALSE(platform::Program_Ending());
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(trace, "ABC!");
  EXPECT_FALSE(platform::Program_Ending());  // a later run in the same process starts clean

  // The steps ran: a second end has none left.
  trace.clear();
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(7); }), 7);
  EXPECT_EQ(trace, "!");
}

TEST_F(Exit_Steps_Test, AnEndInsideAStepRunsTheRestOnceWithItsOwnCode) {
  nested_code = 101;
  platform::Add_Exit_Step_Back(Step_A);
  platform::Add_Exit_Step_Back(Step_Failing);
  platform::Add_Exit_Step_Back(Step_B);
  platform::Add_Exit_Step_Back(Step_C);
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 101);
  EXPECT_EQ(trace, "AFBC!");
}

TEST_F(Exit_Steps_Test, NoStepsAndClearedSteps) {
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(3); }), 3);
  EXPECT_EQ(trace, "!");
  trace.clear();
  platform::Add_Exit_Step_Back(Step_A);
  platform::Clear_Exit_Steps_For_Test();
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(trace, "!");
}

void Restore() { trace += platform::Program_Ending() ? "R" : "r"; }

TEST_F(Exit_Steps_Test, TheTerminalIsGivenBackLastOnEveryEnd) {
  platform::Push_Hooks({.give_terminal_back = Restore});
  platform::Add_Exit_Step_Back(Step_A);
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  // A nested end from a screen's close goes straight out, and still gives the terminal back.
  platform::Pop_Hooks(Closing_Screen);
  platform::Push_Hooks({.close_screen = [] {
    trace += "!";
    platform::End_Program(5);
  }});
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 5);
  EXPECT_EQ(trace, "A!R" "!R");
}

TEST_F(Exit_Steps_Test, AStopEndsTheRunAfterAWaitButNotWhileItEnds) {
  platform::Reset_Signals_For_Test();
  platform::End_If_Stopped();  // no stop: the run goes on
  platform::Note_Hang_Up();
  platform::Add_Exit_Step_Back([] {
    trace += "S";
    platform::End_If_Stopped();  // already ending: the steps go on
  });
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_If_Stopped(); }), 0);
  EXPECT_EQ(trace, "S!");
  platform::Reset_Signals_For_Test();
}

// A shell tells a stopped command by 128 + the signal; the host of a door expects a caller's
// hang-up to end the door as it ends normally.
TEST_F(Exit_Steps_Test, AStoppedRunEndsWith128AndItsSignalAndAHangUpAsTheRunCountsIt) {
  constexpr int Ctrl_C_Key = -1, Line_Gone = -2, No_Stop = 0;
  const struct {
    const char* name;
    int stop;
    bool hang_up_is_stop;
    int code;
  } cases[] = {
      {"SIGTERM", SIGTERM, false, 143},
      {"SIGINT", SIGINT, true, 130},
      {"Ctrl-C read as a key", Ctrl_C_Key, true, 130},
      {"SIGHUP in a door run", SIGHUP, false, 0},
      {"SIGHUP in a sysop's run", SIGHUP, true, 129},
      {"the line found gone in a door run", Line_Gone, false, 0},
      {"the terminal found gone in a sysop's run", Line_Gone, true, 129},
      {"no stop", No_Stop, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Reset_Signals_For_Test();
    platform::Install_Signal_Handlers();
    platform::Count_Hang_Up_As_Stop(c.hang_up_is_stop);
    if (c.stop == Ctrl_C_Key)
      platform::Note_Ctrl_C();
    else if (c.stop == Line_Gone)
      platform::Note_Hang_Up();
    else if (c.stop != No_Stop)
      raise(c.stop);
    EXPECT_EQ(platform::Stop_Exit_Code(), c.code);
    EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), c.code);
    // A file error's code is the end's, whatever stopped the run.
    EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(5); }), 5);
  }
  platform::Reset_Signals_For_Test();
}

TEST(Exit_Steps_Process, TheRealFinalExitEndsTheProcessWithTheCode) {
  EXPECT_EXIT(
      {
        platform::Hooks_Registry = {};  // no final exit of a test: the system's end
        platform::Clear_Exit_Steps_For_Test();
        platform::End_Program(80);
      },
      ::testing::ExitedWithCode(80), "");
}

}  // namespace
