// The door kit's input and its endings: line ends and NUL bytes folded into keys,
// telnet commands removed on a socket only, the caller's time limit and the inactivity
// limit on the fake clock, and a hang-up that ends the run without another write.
#include <deque>
#include <string>
#include <vector>

#include "platform/process/clock.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using test_support::Door_Output;
using test_support::Fake_Monotonic_Ms;
using test_support::Run_Until_End;

constexpr uint64_t Minute = 60000;

class Door_Kit_Input : public test_support::Door_Test {};

// A line that holds the given bytes as already received; a read finds none after them.
void Install_Received_Bytes(const std::string& bytes, bool socket) {
  // Static, because the callbacks below capture nothing and must outlive this call. Each call
  // refills the queue, so bytes left from an earlier case are gone.
  static std::deque<unsigned char> pending;
  static bool is_socket;
  pending.assign(bytes.begin(), bytes.end());
  is_socket = socket;
  door::Current_Line.receive = [](int) {
    // -1 says that nothing has arrived, which is not the same as the -2 that other tests use for a
    // hang-up. The queue holds unsigned char so that the byte 0xff comes out as 255 and is not
    // mistaken for -1.
    if (pending.empty()) return -1;
    int c = pending.front();
    pending.pop_front();
    return c;
  };
  door::Current_Line.is_socket = [] { return is_socket; };
}

std::string Keys_Waiting() {
  // Reads only after the poll has said that a key is there, so the loop cannot enter a key wait
  // and stops at the first poll that finds none.
  std::string keys;
  while (door::Door_Key_Waiting()) keys += door::Door_Read_Key();
  return keys;
}

TEST_F(Door_Kit_Input, ReceivedBytesBecomeKeys) {
  struct Case {
    const char* name;
    std::string received;
    bool socket;
    std::string keys;
  };
  // Strings with a NUL inside are given their length, since they would otherwise end at the NUL.
  // Literals are split where a hex escape is followed by a letter such as 'b', which would be read
  // as part of it. In "\r\n\n" the first LF belongs to the CR and the second stands alone, which
  // makes two Enters.
  const std::vector<Case> cases = {
      {"plain keys", "ab1", false, "ab1"},
      {"CR LF is one Enter", "a\r\nb", false, "a\rb"},
      {"CR NUL is one Enter", std::string("a\r\0b", 4), false, "a\rb"},
      {"a lone LF is Enter", "a\nb", false, "a\rb"},
      {"two CRs are two Enters", "\r\r", false, "\r\r"},
      {"CR LF then a lone LF", "\r\n\n", false, "\r\r"},
      {"NUL dropped", std::string("a\0\0b", 4), false, "ab"},
      {"Escape and DOS characters pass", "\x1b[A\xe9", false, "\x1b[A\xe9"},
      {"telnet bytes kept on a plain line", "\xff\xfb\x01x", false, "\xff\xfb\x01x"},
      {"WILL with its option removed", "\xff\xfb\x01x", true, "x"},
      {"WONT, DO, DONT removed", "a\xff\xfc\x03" "b\xff\xfd\x18" "c\xff\xfe\x1f" "d", true, "abcd"},
      {"escaped 255 kept once", "\xff\xff", true, "\xff"},
      {"subnegotiation removed", std::string("\xff\xfa\x18\x00xterm\xff\xf0" "b", 12), true, "b"},
      {"escaped 255 inside a subnegotiation", "\xff\xfa\x01\xff\xff\x02\xff\xf0" "d", true, "d"},
      {"other command and one byte", "\xff\xf1" "c\xff\xf3" "e", true, "ce"},
      {"CR NUL on a socket", std::string("\r\0x", 3), true, "\rx"},
      {"CR, command, LF", "\r\xff\xfb\x01\n", true, "\r"},
  };
  for (const auto& c : cases) {
    test_support::Install_Fake_Door("");
    // Must come after Install_Fake_Door, so that these callbacks replace those of the fake line
    // and not the other way round.
    Install_Received_Bytes(c.received, c.socket);
    EXPECT_EQ(Keys_Waiting(), c.keys) << c.name;
  }
}

// The Enter is handed out before its line feed exists, so the kit has to remember the CR between
// reads. Otherwise the late LF would count as a second Enter and answer the next prompt.
TEST_F(Door_Kit_Input, LineFeedArrivingAfterItsCarriageReturnWasReadIsNoKey) {
  test_support::Install_Fake_Door("\r");
  EXPECT_EQ(door::Door_Read_Key(), '\r');
  test_support::Type_Ahead("\n");
  EXPECT_FALSE(door::Door_Key_Waiting());
  test_support::Add_Keys("q");
  EXPECT_EQ(door::Door_Read_Key(), 'q');
}

TEST_F(Door_Kit_Input, KeyWaitingKeepsTheKeyForTheNextRead) {
  test_support::Type_Ahead("k");
  EXPECT_TRUE(door::Door_Key_Waiting());
  // Asked twice on purpose: the first poll has already taken the byte off the line, and the second
  // must find it held back and not lose or double it.
  EXPECT_TRUE(door::Door_Key_Waiting());
  EXPECT_EQ(door::Door_Read_Key(), 'k');
  EXPECT_FALSE(door::Door_Key_Waiting());
}

TEST_F(Door_Kit_Input, TimeLimitEndsTheVisitWithANotice) {
  test_support::Install_Fake_Door("ab");
  door::Session.Door_Time_Limit = 5;
  EXPECT_EQ(door::Door_Minutes_Left(), 5);
  EXPECT_EQ(door::Door_Read_Key(), 'a');
  // Two and a half of the five minutes are gone. The 2.5 left are shown as 3, so part of a minute
  // counts as a whole one.
  Fake_Monotonic_Ms() += 2 * Minute + 30000;
  EXPECT_EQ(door::Door_Minutes_Left(), 3);
  EXPECT_EQ(door::Door_Read_Key(), 'b');
  door::Door_Write("prompt");
  // No key is left, so the wait itself moves the fake clock up to the limit.
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  EXPECT_EQ(Fake_Monotonic_Ms(), 5 * Minute) << "the wait ends when the time is up, not later";
  EXPECT_EQ(door::Door_Minutes_Left(), 0);
  // The notices of the last minutes come before (door_kit_warnings_test.cpp); the end is this.
  const std::string end = "prompt\r\nSorry, you have run out of time for today.\r\n";
  ASSERT_GE(Door_Output().size(), end.size());
  EXPECT_EQ(Door_Output().substr(Door_Output().size() - end.size()), end);
}

TEST_F(Door_Kit_Input, TimeAlreadyUsedUpEndsAtTheNextKeyWait) {
  test_support::Add_Keys("x");
  door::Session.Door_Time_Limit = 10;
  Fake_Monotonic_Ms() += 11 * Minute;
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  // The notice comes without a leading line break because nothing stands on the row; after
  // "prompt" in the test before, it first moves to a new line. The 'x' that was ready does not
  // save the visit.
  EXPECT_EQ(Door_Output(), "Sorry, you have run out of time for today.\r\n");
}

TEST_F(Door_Kit_Input, TimeLimitRaisedDuringTheVisitCounts) {
  door::Session.Door_Time_Limit = 240;  // set back above the cap after the start
  Fake_Monotonic_Ms() += 200 * Minute;
  EXPECT_EQ(door::Door_Minutes_Left(), 40);
  // With the usual 15 minutes the inactivity limit would end this wait at minute 215, long before
  // the time limit at 240 that is being tested.
  door::Session.Door_Idle_Limit = 0;
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  EXPECT_EQ(Fake_Monotonic_Ms(), 240 * Minute);
}

TEST_F(Door_Kit_Input, InactivityEndsTheVisitWithANotice) {
  door::Session.Door_Time_Limit = 60;
  door::Session.Door_Idle_Limit = 15;
  test_support::Add_Keys("a");
  EXPECT_EQ(door::Door_Read_Key(), 'a');
  Fake_Monotonic_Ms() += 14 * Minute;  // time between key waits is no inactivity
  door::Door_Write_Line("Your choice?");
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  // The inactivity count starts with the key wait, at minute 14, so it runs out at 14 + 15 = 29.
  // Counting from the last key would have ended the visit at 15.
  EXPECT_EQ(Fake_Monotonic_Ms(), 29 * Minute);
  // The warning a minute before (door_kit_warnings_test.cpp) stands on the row after the prompt.
  const std::string end = "\x1b[0m\r\nInactivity timeout - returning you to the game.\r\n";
  EXPECT_EQ(Door_Output().substr(0, 14), "Your choice?\r\n");
  ASSERT_GE(Door_Output().size(), end.size());
  EXPECT_EQ(Door_Output().substr(Door_Output().size() - end.size()), end);
}

TEST_F(Door_Kit_Input, NoInactivityLimitWhenItIsZero) {
  door::Session.Door_Time_Limit = 30;
  door::Session.Door_Idle_Limit = 0;
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  EXPECT_EQ(Fake_Monotonic_Ms(), 30 * Minute);
  EXPECT_NE(Door_Output().find("run out of time"), std::string::npos);
}

TEST_F(Door_Kit_Input, TheEarlierLimitWins) {
  door::Session.Door_Time_Limit = 20;
  door::Session.Door_Idle_Limit = 15;
  // The wait starts at minute 10, so inactivity would end it at 25 and the time limit at 20.
  Fake_Monotonic_Ms() += 10 * Minute;
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  EXPECT_EQ(Fake_Monotonic_Ms(), 20 * Minute);
  EXPECT_NE(Door_Output().find("run out of time"), std::string::npos);
}

// Exit steps that write, wait and read, as the goodbye and the write-back do.
int steps_run;
// Tries writing, both kinds of delay and a clear. On a dead line none of it may reach the line or
// move the clock, yet the step has to return so that the steps after it can run.
void Writing_Step() {
  ++steps_run;
  door::Door_Write_Line("Goodbye");
  door::Door_Delay(1500);
  platform::Delay_Ms(1200);
  door::Door_Clear_Screen();
}
// A key read on a dead line must not cut the chain of exit steps short, which Last_Step, added
// after this one, shows.
void Reading_Step() {
  ++steps_run;
  door::Door_Read_Key();
}
void Last_Step() { ++steps_run; }

// What the line callbacks record. It is kept in a static object because they capture nothing.
struct Hang_Up_Line {
  int sends = 0;
  int receives_after_hang_up = 0;
  bool dead = false;
};

TEST_F(Door_Kit_Input, HangUpDuringAKeyWaitEndsAndWritesNothingMore) {
  static Hang_Up_Line line;
  line = {};
  steps_run = 0;
  // Makes the delays real on the fake clock. Writing_Step asks for 2700 ms in all, so an unchanged
  // clock shows that they were skipped because of the hang-up.
  platform::Settings.Delay_Scale = 1;
  door::Current_Line.send = [](const platform::Terminal_Output&) {
    ++line.sends;
    return !line.dead;
  };
  door::Current_Line.receive = [](int) {
    if (line.dead) ++line.receives_after_hang_up;
    // The first receive reports the hang-up and marks the line dead. Calls after that are counted,
    // and there should be none.
    line.dead = true;
    return -2;
  };
  platform::Add_Exit_Step_Back(Writing_Step);
  platform::Add_Exit_Step_Back(Reading_Step);
  platform::Add_Exit_Step_Back(Last_Step);
  door::Door_Write("Choose: ");
  uint64_t before = Fake_Monotonic_Ms();
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  EXPECT_EQ(steps_run, 3) << "every exit step runs";
  EXPECT_EQ(line.sends, 1) << "only the output before the key wait was sent";
  EXPECT_EQ(line.receives_after_hang_up, 0) << "no read of the dead line";
  EXPECT_EQ(Fake_Monotonic_Ms(), before) << "no wait after the hang-up";
  // Polled outside Run_Until_End: once the run has ended, the poll just says no and does not end
  // the program again.
  EXPECT_FALSE(door::Door_Key_Waiting());
}

TEST_F(Door_Kit_Input, DeadLineDuringOutputEndsAtOnce) {
  static int sends;
  sends = 0;
  steps_run = 0;
  door::Current_Line.send = [](const platform::Terminal_Output&) {
    ++sends;
    return false;
  };
  platform::Add_Exit_Step_Back(Writing_Step);
  platform::Add_Exit_Step_Back(Last_Step);
  static bool returned;
  returned = false;
  int code = Run_Until_End([] {
    // If a failed write were only noted, the loop would finish and set returned. The count of 1
    // further down also covers Writing_Step, whose output must not be tried on the line.
    for (int i = 0; i < 1000; ++i) door::Door_Write_Line("A line of the castle's history.");
    returned = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(returned) << "the run ends at the first failed write";
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(steps_run, 2);
}

TEST_F(Door_Kit_Input, DeadLineFoundByAWaitEndsTheRun) {
  platform::Settings.Delay_Scale = 1;  // a wait that waits sends what was written first
  door::Current_Line.send = [](const platform::Terminal_Output&) { return false; };
  // The text is only held here. Were it sent at once, the failed write would end the program
  // outside Run_Until_End; the delay sends it, and so the delay is where the dead line is found.
  door::Door_Write("text");
  bool returned = false;
  EXPECT_EQ(Run_Until_End([&] {
    door::Door_Delay(100);
    returned = true;
  }), 0);
  EXPECT_FALSE(returned);
}

TEST_F(Door_Kit_Input, HangUpDuringAPollEndsTheRun) {
  door::Current_Line.receive = [](int) { return -2; };
  EXPECT_EQ(Run_Until_End([] { door::Door_Key_Waiting(); }), 0);
}

TEST_F(Door_Kit_Input, ResetBringsBackALiveKit) {
  door::Current_Line.receive = [](int) { return -2; };
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  // Installing the door again must clear the hang-up, the old output and the limits. "again" has
  // five letters, so the cursor stands in column 6.
  test_support::Install_Fake_Door("z");
  door::Door_Write("again");
  EXPECT_EQ(door::Door_Read_Key(), 'z');
  EXPECT_EQ(Door_Output(), "again");
  EXPECT_EQ(door::Door_Where_X(), 6);
  EXPECT_EQ(door::Session.Door_Time_Limit, 60);
  EXPECT_EQ(door::Session.Door_Idle_Limit, 15);
}

// The local status line: row 25 under a scroll region of rows 1 to 24.
class Door_Kit_Local : public test_support::Door_Test {
 protected:
  // The session is filled after the door is installed, which sets it back to its defaults, and
  // before the start, which draws the status line from it. The second argument makes the visit
  // local. The Escape in the user name tests that it is not sent as a control byte but shown as
  // '?'.
  void SetUp() override {
    Door_Test::SetUp();
    test_support::Install_Fake_Door("", true);
    door::Session.Door_Program_Name = "The Drevmoor Castle v2.30";
    door::Session.Door_Version = " v2.30";
    door::Session.Door_User_Name = "Lady \x1b" "Ann";
    door::Session.Door_Time_Limit = 30;
    door::Session.Door_Test_Status_Line = true;
    door::Door_Start_For_Test(true);
  }
};

TEST_F(Door_Kit_Local, StatusLineStaysOnTheBottomRow) {
  door::Door_Write_Line("First line");
  // Thirty lines are more than the 24 rows of the region, so the text scrolls while row 25 has to
  // stay.
  for (int i = 0; i < 30; ++i) door::Door_Write_Line("scrolling " + std::to_string(i));
  std::string out = Door_Output();
  EXPECT_NE(out.find("\x1b[1;24r"), std::string::npos);
  auto screen = test_support::Render_Screen(out);
  const std::string start = " The Drevmoor Castle v2.30  |  Lady ?Ann  ";
  const std::string end = "Time left: 30 min  ";
  EXPECT_EQ(screen[24].substr(0, start.size()), start) << screen[24];
  EXPECT_EQ(screen[24].substr(80 - end.size()), end) << screen[24];
  // The last line ended with a line break, so the cursor is on the empty row 24 and "scrolling 29"
  // is one row above it, at index 22.
  EXPECT_EQ(screen[22].substr(0, 13), "scrolling 29 ");
  EXPECT_EQ(door::Door_Where_Y(), 24);
}

TEST_F(Door_Kit_Local, MinutesLeftShowEvenWithLongTexts) {
  door::Session.Door_Author = "the Drevmoor project team";
  door::Session.Door_User_Name = "Al";
  // This name does not hold the version, so the line shows "Castle v2.30". The name set in SetUp
  // already contains it, and there it is not added twice.
  door::Session.Door_Program_Name = "Castle";
  door::Door_Show_Status_Line();
  auto screen = test_support::Render_Screen(Door_Output());
  EXPECT_NE(screen[24].find("|  the Drevmoor project team "), std::string::npos) << screen[24];
  door::Session.Door_User_Name = std::string(30, 'U');
  door::Door_Show_Status_Line();
  screen = test_support::Render_Screen(Door_Output());
  EXPECT_EQ(screen[24].find("project team"), std::string::npos) << "the author gives way first";
  EXPECT_NE(screen[24].find(" Castle v2.30  |  " + std::string(30, 'U') + " "), std::string::npos)
      << screen[24];
  EXPECT_NE(screen[24].find("Time left: 30 min"), std::string::npos);
  door::Session.Door_Program_Name = std::string(70, 'P');
  door::Door_Show_Status_Line();
  screen = test_support::Render_Screen(Door_Output());
  // The time text is 19 characters long and ends at the right edge, so it begins at index 80 - 19
  // = 61. A name of 70 characters is cut rather than allowed to cover it.
  EXPECT_EQ(screen[24].substr(61), "Time left: 30 min  ") << screen[24];
}

TEST_F(Door_Kit_Local, ClearAndCursorMovesKeepTheStatusLine) {
  door::Door_Write("junk");
  test_support::Clear_Door_Output();
  door::Door_Clear_Screen();
  // The colours are reset before the clear because a terminal may fill the cleared cells with the
  // current background.
  EXPECT_EQ(Door_Output().substr(0, 11), "\x1b[0m\x1b[2J\x1b[H");
  // Row 25 belongs to the status line, so the move is held at row 24. Column 5 puts four blanks
  // before the 'x'.
  door::Door_Goto_XY(5, 25);
  door::Door_Write("x");
  EXPECT_EQ(door::Door_Where_Y(), 24);
  auto screen = test_support::Render_Screen(Door_Output());
  EXPECT_NE(screen[24].find("Time left"), std::string::npos);
  EXPECT_EQ(screen[23].substr(0, 6), "    x ");
  test_support::Clear_Door_Output();
  door::Door_Show_Status_Line();
  std::string redraw = Door_Output();
  // ESC 7 saves the cursor and ESC 8 brings it back, so a redraw of the line does not disturb
  // where the program is writing.
  EXPECT_EQ(redraw.substr(0, 2), "\x1b" "7");
  EXPECT_EQ(redraw.substr(redraw.size() - 2), "\x1b" "8");
}

TEST_F(Door_Kit_Local, MinutesLeftFollowTheKeyWaitAndTheEndFreesTheScreen) {
  door::Session.Door_Idle_Limit = 15;
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  std::string out = Door_Output();
  EXPECT_NE(out.find("Time left: 29 min"), std::string::npos);
  EXPECT_NE(out.find("Time left: 16 min"), std::string::npos);
  // The wait lasts 15 of the 30 minutes and then ends through inactivity. The line is redrawn as
  // the minutes go by and cannot get down to 14.
  EXPECT_EQ(out.find("Time left: 14 min"), std::string::npos);
  EXPECT_NE(out.find("Inactivity timeout"), std::string::npos);
  size_t reset = out.rfind("\x1b[r");
  ASSERT_NE(reset, std::string::npos) << "the scroll region is given back at the end";
  auto screen = test_support::Render_Screen(out);
  EXPECT_EQ(screen[24], std::string(80, ' '));
}

// Step by step through a local visit's screen: what the kit says its output leaves changed is
// what the bytes sent leave, and the screen's close leaves nothing to undo.
TEST_F(Door_Kit_Local, WhatTheKitSendsSaysWhatItLeavesChanged) {
  using test_support::Colours_Undone, test_support::Region_Undone;
  // The steps build on each other: each starts with the colours and the region that the one before
  // it left, so their order is part of the test.
  const test_support::Undo_Step steps[] = {
      {"the start: the status line's region", [] {}, Region_Undone},
      {"a bright colour", [] { door::Door_Set_Colours(11, 0); door::Door_Write("x"); }, Region_Undone + Colours_Undone},
      {"the status line drawn in its own colours", [] { door::Door_Show_Status_Line(); }, Region_Undone + Colours_Undone},
      {"a clear in plain colours", [] { door::Door_Set_Foreground(7); door::Door_Clear_Screen(); }, Region_Undone},
      {"a background", [] { door::Door_Set_Background(4); door::Door_Write("y"); }, Region_Undone + Colours_Undone},
      {"a clear to the row's end in black", [] { door::Door_Clear_To_Eol(); }, Region_Undone},
      {"a yellow row moved along", [] { door::Door_Set_Foreground(14); door::Door_Goto_XY(9, 3); }, Region_Undone + Colours_Undone},
      {"the screen's close", [] { platform::Run_Close_Screens(); }, ""},
  };
  for (const auto& step : steps) {
    step.action();
    // Two views are held against one expected value: what the kit reports as changed, and what a
    // reading of all the bytes sent finds. If they parted, the close would undo too little or too
    // much.
    EXPECT_EQ(platform::Undo_Bytes(test_support::Door_Changes()), step.undo) << step.name;
    EXPECT_EQ(test_support::Undo_Read_From(Door_Output()), step.undo) << step.name << ": the bytes themselves";
  }
}

TEST_F(Door_Kit_Local, DosCharactersBecomeUtf8WhenAskedFor) {
  platform::Settings.Charset_Setting = platform::Charset::utf8;
  test_support::Install_Fake_Door("", true);
  door::Door_Write("\xb0\xdb" "a");
  EXPECT_EQ(Door_Output(), "\u2591\u2588a");
  // Three characters were written, so the cursor is in column 4, although they took seven bytes in
  // UTF-8. Columns are counted by character, not by byte.
  EXPECT_EQ(door::Door_Where_X(), 4);
  platform::Settings.Charset_Setting = platform::Charset::cp437;
  test_support::Install_Fake_Door("", true);
  door::Door_Write("\xb0");
  EXPECT_EQ(Door_Output(), "\xb0");
  platform::Settings.Charset_Setting = platform::Charset::utf8;
  test_support::Install_Fake_Door("", false);
  door::Door_Write("\xb0");
  EXPECT_EQ(Door_Output(), "\xb0") << "a remote caller gets the bytes";
}

}  // namespace

namespace {

int hook_calls;
// Stands in for the module that fills the session. Its 500 minutes are above the kit's cap, so the
// start has to cut them to 180.
void Sample_Hook() {
  ++hook_calls;
  door::Session.Door_Port = 2;
  door::Session.Door_Time_Limit = 500;
  door::Session.Door_User_Name = "Jane Doe";
}

class Door_Kit_Start : public test_support::Door_Test {
 protected:
  void TearDown() override {
    // The hook is cleared here so that a door started by a later test does not call it.
    door::Session.Door_Module_Hook = nullptr;
    Door_Test::TearDown();
  }
  void Start(std::vector<std::string> words) {
    test_support::Install_Fake_Door("");
    // Install_Fake_Door leaves a started kit, and this takes it back to the state before
    // Door_Start. The hook is set after both calls.
    door::Door_Reset_For_Test();  // not started: Door_Start does that
    door::Session.Door_Module_Hook = Sample_Hook;
    hook_calls = 0;
    // Takes the program's place as argv[0], and it has to go in before the pointers are collected,
    // since an insertion moves the strings they point to.
    words.insert(words.begin(), "drevmoor");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    // The closing null follows the convention of main and is not counted in the number passed on.
    argv.push_back(nullptr);
    door::Door_Start(static_cast<int>(words.size()), argv.data());
  }
};

TEST_F(Door_Kit_Start, ModuleModeCallsTheHookAndCapsTheTime) {
  Start({"/N2", "/G/srv/varn/"});
  EXPECT_TRUE(door::Door_Started());
  EXPECT_EQ(hook_calls, 1);
  EXPECT_EQ(door::Session.Door_Node, 2);
  EXPECT_EQ(door::Session.Door_Game_Path, "/srv/varn/");
  EXPECT_EQ(door::Session.Door_Time_Limit, 180);
  EXPECT_EQ(door::Door_Minutes_Left(), 180);
  EXPECT_FALSE(door::Session.Door_Local);
  EXPECT_EQ(Door_Output(), "") << "a remote caller gets nothing before the program writes";
  door::Door_Write("x");
  EXPECT_EQ(Run_Until_End([] { door::Door_End(0); }), 0);
  // The end of a remote visit adds nothing of its own: no clear and no release of a scroll region,
  // which only the local screen has.
  EXPECT_EQ(Door_Output(), "x");
}

TEST_F(Door_Kit_Start, WithoutGamePathNoHookAndLocalMode) {
  Start({"/N1"});
  EXPECT_EQ(hook_calls, 0);
  EXPECT_TRUE(door::Session.Door_Local);
  EXPECT_EQ(door::Session.Door_Time_Limit, 60);
  std::string out = Door_Output();
  // Plain colours, a clear, the region of rows 1 to 24 and the cursor home, in that order; the ESC
  // 7 after them already begins the first drawing of the status line.
  EXPECT_EQ(out.substr(0, 20), "\x1b[0m\x1b[2J\x1b[1;24r\x1b[H\x1b" "7");
  EXPECT_EQ(Run_Until_End([] { door::Door_End(0); }), 0);
  EXPECT_NE(Door_Output().find("\x1b[r"), std::string::npos);
}

}  // namespace
