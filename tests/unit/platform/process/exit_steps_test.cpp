// The exit steps: their order, each run at most once, an end from inside a step, and
// the final hooks.
#include <string>

#include <gtest/gtest.h>

#include "platform/process/exit_steps.h"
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

class Exit_Steps_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    trace.clear();
    platform::Clear_Exit_Steps();
    saved_before = platform::Before_Final_Exit;
    platform::Before_Final_Exit = Before_Final;
  }
  void TearDown() override {
    platform::Before_Final_Exit = saved_before;
    platform::Clear_Exit_Steps();
  }
  void (*saved_before)() = nullptr;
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
  platform::Clear_Exit_Steps();
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(trace, "!");
}

void Restore() { trace += platform::Program_Ending() ? "R" : "r"; }

TEST_F(Exit_Steps_Test, TheTerminalIsGivenBackLastOnEveryEnd) {
  auto saved_restore = platform::Restore_Terminal;
  platform::Restore_Terminal = Restore;
  platform::Add_Exit_Step_Back(Step_A);
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  // A nested end from the final hook goes straight out, and still gives the terminal back.
  platform::Before_Final_Exit = [] {
    trace += "!";
    platform::End_Program(5);
  };
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 5);
  platform::Restore_Terminal = saved_restore;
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

TEST(Exit_Steps_Process, TheRealFinalExitEndsTheProcessWithTheCode) {
  EXPECT_EXIT(
      {
        platform::Final_Exit = nullptr;  // falls back to the system's end
        platform::Clear_Exit_Steps();
        platform::End_Program(80);
      },
      ::testing::ExitedWithCode(80), "");
}

}  // namespace
