// The door kit's warnings before its limits, on the fake clock: a bell and a line a minute
// before the inactivity limit that a key clears, the prompt drawn again as it was; the
// notices of the caller's last 5 and 1 minutes; and nothing of them far from the limits.
#include <deque>
#include <string>
#include <vector>

#include "platform/process/clock.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using test_support::Count;
using test_support::Door_Output;
using test_support::Fake_Monotonic_Ms;
using test_support::Render_Screen;
using test_support::Run_Until_End;

constexpr uint64_t Minute = 60000;
constexpr char Idle_Warning[] = "Still there?  Press a key within 1 minute to stay in the game.";

// A caller who types each key at its time on the fake clock, and nothing after the last.
struct Timed_Key {
  uint64_t at;
  char key;
};
std::deque<Timed_Key> typed;
// When each piece of output went out, and what the kit said all of it leaves changed.
std::vector<std::pair<uint64_t, std::string>> sent;
platform::Terminal_Changes sent_changes;

void Install_Caller(std::vector<Timed_Key> keys) {
  typed.assign(keys.begin(), keys.end());
  sent.clear();
  sent_changes = {};
  door::Current_Line.receive = [](int timeout_ms) {
    uint64_t& now = Fake_Monotonic_Ms();
    if (!typed.empty() && timeout_ms != 0 &&
        (timeout_ms < 0 || typed.front().at <= now + static_cast<uint64_t>(timeout_ms))) {
      if (typed.front().at > now) now = typed.front().at;
      const char key = typed.front().key;
      typed.pop_front();
      return static_cast<int>(static_cast<unsigned char>(key));
    }
    if (timeout_ms < 0) return -2;
    now += static_cast<uint64_t>(timeout_ms);
    return -1;
  };
  door::Current_Line.send = [](const platform::Terminal_Output& output) {
    sent.emplace_back(Fake_Monotonic_Ms(), std::string(output.bytes));
    sent_changes += output.changes;
    return true;
  };
}

std::string All_Sent() {
  door::Door_Flush();
  std::string all;
  for (const auto& piece : sent) all += piece.second;
  return all;
}

// When the first piece of output that holds the text went out.
uint64_t Sent_At(const std::string& text) {
  door::Door_Flush();
  for (const auto& piece : sent)
    if (piece.second.find(text) != std::string::npos) return piece.first;
  ADD_FAILURE() << "never sent: " << text;
  return 0;
}

class Door_Kit_Warnings : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    door::Session.Door_Time_Limit = 60;
    door::Session.Door_Idle_Limit = 15;
  }
};

TEST_F(Door_Kit_Warnings, IdleCallerIsWarnedAMinuteBeforeTheLimitWithABell) {
  Install_Caller({});
  door::Door_Write("What is your choice? ");
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  EXPECT_EQ(Sent_At(Idle_Warning), 14 * Minute);
  EXPECT_EQ(Sent_At("Inactivity timeout"), 15 * Minute);
  const std::string out = All_Sent();
  EXPECT_NE(out.find("\x1b[0m\r\x1b[K\a\x1b[;1;31m  NOTICE:  \x1b[;1;33m" + std::string(Idle_Warning) +
                     "\x1b[0m"),
            std::string::npos)
      << "the warning takes the prompt's row, in the colours of a notice";
  EXPECT_EQ(Count(out, "\a"), 1u);
  const auto screen = Render_Screen(out);
  EXPECT_EQ(screen[0].substr(0, 11 + sizeof Idle_Warning - 1), "  NOTICE:  " + std::string(Idle_Warning));
  EXPECT_EQ(screen[1].substr(0, 47), "Inactivity timeout - returning you to the game.");
}

TEST_F(Door_Kit_Warnings, AKeyClearsTheWarningBringsThePromptBackAndStartsTheWaitAgain) {
  // The key that answers the warning only says the caller is there; the prompt's answer
  // comes later, and a second warning only 14 minutes after that key.
  Install_Caller({{14 * Minute + 30000, 'x'}, {28 * Minute, 'q'}});
  door::Door_Set_Foreground(14);
  door::Door_Write("Your choice? ");
  door::Door_Set_Background(1);
  door::Door_Write("[");
  door::Door_Goto_XY(14, door::Door_Where_Y());  // back under the bracket, as the MORE prompt does
  EXPECT_EQ(door::Door_Read_Key(), 'q');
  EXPECT_EQ(Fake_Monotonic_Ms(), 28 * Minute);
  EXPECT_EQ(door::Door_Where_X(), 14);
  EXPECT_EQ(Count(All_Sent(), Idle_Warning), 1u);
  const std::string after_key = All_Sent().substr(All_Sent().rfind(Idle_Warning));
  EXPECT_NE(after_key.find("\x1b[0m\r\x1b[K\x1b[;1;33mYour choice? \x1b[44m[\x1b[14G"), std::string::npos)
      << "the row again as it was sent, colours and cursor move included";
  door::Door_Write("#");
  const auto screen = Render_Screen(All_Sent());
  EXPECT_EQ(screen[0].substr(0, 20), "Your choice? #      ") << "the cursor is where the prompt left it";
  EXPECT_EQ(screen[1], std::string(80, ' '));
}

TEST_F(Door_Kit_Warnings, TheRowDrawnAgainHoldsAllItWasSentAcrossFlushes) {
  Install_Caller({{14 * Minute + 30000, 'x'}, {20 * Minute, 'q'}});
  door::Door_Set_Foreground(9);
  door::Door_Write(std::string(79, '-') + "ab");  // "b" starts the second row
  // More colour changes than one flush takes, then a flush of its own: the row's start
  // has gone out long before the warning takes its place.
  std::string changes;
  for (int i = 0; i < 600; ++i) {
    door::Door_Set_Foreground(i % 2 == 0 ? 14 : 9);
    changes += i % 2 == 0 ? "\x1b[;1;33m" : "\x1b[;1;34m";
  }
  door::Door_Flush();
  door::Door_Write("c");
  EXPECT_EQ(door::Door_Read_Key(), 'q');
  const std::string out = All_Sent();
  const std::string again = "\x1b[0m\r\x1b[K\x1b[;1;34mb" + changes + "c";
  ASSERT_NE(out.find(Idle_Warning), std::string::npos);
  EXPECT_EQ(out.substr(out.find(Idle_Warning) + sizeof Idle_Warning - 1 + 4), again)
      << "the row again: its colours when it began, then all it was sent";
  EXPECT_GT(sent.size(), 2u) << "the row went out in more than one piece";
}

TEST_F(Door_Kit_Warnings, NoWarningWithAnInactivityLimitOfAMinuteOrNone) {
  for (int limit : {1, 0}) {
    test_support::Install_Fake_Door("");
    door::Session.Door_Time_Limit = 20;
    door::Session.Door_Idle_Limit = limit;
    Install_Caller({});
    EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
    EXPECT_EQ(All_Sent().find(Idle_Warning), std::string::npos) << "limit " << limit;
  }
}

TEST_F(Door_Kit_Warnings, LastFiveMinutesAndLastMinuteAreEachAnnouncedOnce) {
  door::Session.Door_Time_Limit = 7;
  Install_Caller({{1 * Minute, 'a'}, {3 * Minute, 'b'}, {4 * Minute, 'c'}, {6 * Minute + 30000, 'd'}});
  door::Door_Write("Choice: ");
  EXPECT_EQ(door::Door_Read_Key(), 'a');
  EXPECT_EQ(All_Sent().find("NOTICE"), std::string::npos) << "6 minutes left: nothing yet";
  EXPECT_EQ(door::Door_Read_Key(), 'b');
  EXPECT_EQ(Sent_At("You have 5 minutes left today."), 2 * Minute) << "in the middle of the wait";
  EXPECT_EQ(door::Door_Read_Key(), 'c');
  door::Door_Write_Line("");
  door::Door_Write("Again: ");
  EXPECT_EQ(door::Door_Read_Key(), 'd');
  EXPECT_EQ(Sent_At("You have 1 minute left today."), 6 * Minute);
  EXPECT_EQ(Run_Until_End([] { door::Door_Read_Key(); }), 0);
  const std::string out = All_Sent();
  EXPECT_EQ(Count(out, "minutes left today."), 1u);
  EXPECT_EQ(Count(out, "minute left today."), 1u);
  EXPECT_EQ(Count(out, "\a"), 0u) << "no bell for the time notices";
  const auto screen = Render_Screen(out);
  EXPECT_EQ(screen[0].substr(0, 41), "  NOTICE:  You have 5 minutes left today.");
  EXPECT_EQ(screen[1].substr(0, 9), "Choice:  ") << "the prompt again under the notice";
  EXPECT_EQ(screen[2].substr(0, 40), "  NOTICE:  You have 1 minute left today.");
  EXPECT_EQ(screen[3].substr(0, 8), "Again:  ");
  EXPECT_EQ(screen[4].substr(0, 42), "Sorry, you have run out of time for today.");
}

TEST_F(Door_Kit_Warnings, AVisitThatStartsWithLittleTimeIsToldAtTheFirstKeyWait) {
  door::Session.Door_Time_Limit = 3;
  Install_Caller({{0, 'a'}});
  EXPECT_EQ(door::Door_Read_Key(), 'a');
  EXPECT_NE(All_Sent().find("You have 3 minutes left today."), std::string::npos);
  door::Session.Door_Time_Limit = 1;  // as if the minutes ran out at once
  Install_Caller({{0, 'b'}});
  EXPECT_EQ(door::Door_Read_Key(), 'b');
  EXPECT_NE(All_Sent().find("You have 1 minute left today."), std::string::npos);
}

TEST_F(Door_Kit_Warnings, TimeNoticeDuringTheIdleWarningKeepsTheWarning) {
  door::Session.Door_Time_Limit = 20;  // 5 minutes left at 15 minutes
  Fake_Monotonic_Ms() = 30000;         // the wait begins half a minute into the visit
  Install_Caller({{15 * Minute + 10000, 'k'}, {16 * Minute, 'z'}});
  door::Door_Write("Choice: ");
  EXPECT_EQ(door::Door_Read_Key(), 'z');
  EXPECT_EQ(Sent_At(Idle_Warning), 14 * Minute + 30000);
  EXPECT_EQ(Sent_At("You have 5 minutes left today."), 15 * Minute);
  EXPECT_EQ(Count(All_Sent(), Idle_Warning), 2u) << "the warning stays, under the notice";
  const auto screen = Render_Screen(All_Sent());
  EXPECT_EQ(screen[0].substr(0, 41), "  NOTICE:  You have 5 minutes left today.");
  EXPECT_EQ(screen[1].substr(0, 9), "Choice:  ") << "the key cleared the warning";
}

// A notice ends in plain colours whatever the kit's colours are; the row drawn again under it
// ends in the row's own: what the kit says its output leaves changed is what the bytes do.
TEST_F(Door_Kit_Warnings, NoticesAndTheRowAgainSayWhatTheyLeaveChanged) {
  struct Case {
    const char* name;
    int time_limit;
    std::vector<Timed_Key> keys;
    int foreground, background;  // the prompt's colours
    std::string undo;
  } cases[] = {
      {"the warning cleared under a coloured prompt", 60, {{14 * Minute + 30000, 'x'}, {20 * Minute, 'q'}}, 14, 1,
       "\x1b[0m"},
      {"the warning cleared under a plain prompt", 60, {{14 * Minute + 30000, 'x'}, {20 * Minute, 'q'}}, 7, 0, ""},
      {"the warning, then the limit's end", 60, {}, 14, 0, ""},
      {"a time notice under a coloured prompt", 3, {{0, 'a'}}, 7, 2, "\x1b[0m"},
      {"a time notice under a plain prompt", 3, {{0, 'a'}}, 7, 0, ""},
  };
  for (const Case& c : cases) {
    Fake_Monotonic_Ms() = 0;
    test_support::Install_Fake_Door("");
    door::Session.Door_Time_Limit = c.time_limit;
    door::Session.Door_Idle_Limit = 15;
    Install_Caller(c.keys);
    door::Door_Set_Colours(c.foreground, c.background);
    door::Door_Write("Your choice? ");
    Run_Until_End([] { door::Door_Read_Key(); });
    const std::string out = All_Sent();
    EXPECT_NE(out.find("NOTICE"), std::string::npos) << c.name;
    EXPECT_EQ(platform::Undo_Bytes(sent_changes), c.undo) << c.name;
    EXPECT_EQ(test_support::Undo_Read_From(out), c.undo) << c.name << ": the bytes themselves";
  }
}

TEST_F(Door_Kit_Warnings, FarFromTheLimitsNothingIsAdded) {
  std::vector<Timed_Key> keys;
  for (int i = 1; i <= 20; ++i) keys.push_back({static_cast<uint64_t>(i) * 2 * Minute, 'k'});
  Install_Caller(keys);
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    door::Door_Write("Choice " + std::to_string(i) + ": ");
    expected += "Choice " + std::to_string(i) + ": ";
    EXPECT_EQ(door::Door_Read_Key(), 'k');
  }
  EXPECT_EQ(All_Sent(), expected);
}

}  // namespace
