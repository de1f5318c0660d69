// The run log: the shape of a line, one start and one end line per run with the end's
// reason, the start first and times that never go back, the events the lock and file layers
// write, the size limit that keeps the newest whole lines, the held lines of a run start, and
// a log that cannot be written.
#include "platform/process/run_log.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_locks.h"
#include "platform/process/process_identity.h"
#include "platform/files/run_log_file.h"
#include "platform/process/exit_steps.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/terminal.h"
#include "support/test_support.h"

namespace {

using test_support::Fake_Monotonic_Ms;
using test_support::File_There;
using test_support::Read_File;
using test_support::Run_Until_End;
using test_support::Write_File;

class Run_Log_Test : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    platform::Open_Run_Log(Log(), platform::Append_Run_Log_Lines);
  }
  std::string Log() { return test_support::Scratch_Module_Dir() + "DMDEBUG.TXT"; }
  std::string Module(const std::string& name) { return test_support::Scratch_Module_Dir() + name; }
  // The log's lines without their line ends, each checked to end in CR LF.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::istringstream in(Read_File(Log()));
    for (std::string line; std::getline(in, line);) {
      EXPECT_FALSE(line.empty() || line.back() != '\r') << "not ended by CR LF: " << line;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  // The events of the lines: what follows the mode.
  std::vector<std::string> Events() {
    std::vector<std::string> events;
    const std::string mode = platform::Run_Log.Mode + ": ";
    for (const std::string& line : Lines()) {
      const size_t at = line.find(mode);
      events.push_back(at == std::string::npos ? line : line.substr(at + mode.size()));
    }
    return events;
  }
};

TEST_F(Run_Log_Test, LineHoldsTimeNodeProcessModeAndTheEventWithControlBytesShownAsOnScreen) {
  platform::Set_Run_Mode("visit", 3);
  platform::Log_Run_Start("player \"Sir\x1b[2JCedric\" (record 17), 45 minutes left");
  platform::Set_Run_Mode("REPORT");
  platform::Log_Event("an event");
  const std::string pid = std::to_string(getpid());
  EXPECT_EQ(Read_File(Log()),
            "2007-11-30 12:00:00 node 3 pid " + pid +
                " visit: start: player \"Sir?[2JCedric\" (record 17), 45 minutes left\r\n"
                "2007-11-30 12:00:00 node - pid " + pid + " REPORT: an event\r\n");
  EXPECT_FALSE(File_There(Module("DMDEBUG.TXX"))) << "the lock is given back after the append";
}

TEST_F(Run_Log_Test, OneStartAndOneEndLinePerRunWithTheReason) {
  struct Case {
    const char* name;
    std::vector<platform::Run_End> noted;
    int exit_code;
    const char* end;
  };
  using platform::Run_End;
  const std::vector<Case> cases = {
      {"normal", {}, 0, "end: normal, after 75 min 03 s"},
      {"hang-up", {Run_End::Hang_Up}, 0, "end: hang-up, after 75 min 03 s"},
      {"time limit", {Run_End::Time_Limit, Run_End::Hang_Up}, 0, "end: time limit, after 75 min 03 s"},
      {"idle limit", {Run_End::Idle_Limit}, 0, "end: idle limit, after 75 min 03 s"},
      {"file error", {Run_End::File_Error}, 5, "end: file error (exit code 5), after 75 min 03 s"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(Log());
    Fake_Monotonic_Ms() = 1000;
    platform::Open_Run_Log(Log(), platform::Append_Run_Log_Lines);
    platform::Set_Run_Mode("visit", 1);
    platform::Log_Run_Start("details");
    platform::Log_Run_Start("again");
    for (Run_End reason : c.noted) platform::Note_Run_End(reason);
    Fake_Monotonic_Ms() += 75 * 60000 + 3400;
    platform::Log_Run_End(c.exit_code);
    platform::Log_Run_End(c.exit_code);
    EXPECT_EQ(Events(), (std::vector<std::string>{"start: details", c.end})) << c.name;
  }
}

TEST_F(Run_Log_Test, EndOfTheProgramWritesTheEndAndARunWithoutStartGetsOne) {
  platform::Set_Run_Mode("INSTALL");
  EXPECT_EQ(Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"start", "end: normal, after 0.0 s"}));
}

TEST_F(Run_Log_Test, AHangUpCtrlCOrTheSignalThatStoppedTheRunIsTheEnd) {
  platform::Install_Signal_Handlers();
  constexpr int Ctrl_C_Key = 0;  // no signal: Ctrl-C read as a key
  const struct {
    int signal_number;
    int code;  // a stop's exit code: 128 + the signal; a hang-up is an ordinary end here
    const char* end;
  } cases[] = {
      {SIGHUP, 0, "end: hang-up, after 0.0 s"},
      {SIGTERM, 143, "end: stopped by signal 15 (SIGTERM) (exit code 143), after 0.0 s"},
      {SIGINT, 130, "end: stopped by signal 2 (SIGINT) (exit code 130), after 0.0 s"},
      {Ctrl_C_Key, 130, "end: stopped by Ctrl-C (exit code 130), after 0.0 s"},
  };
  for (const auto& c : cases) {
    test_support::Install_Fake_Door("");  // no hang-up seen yet
    std::filesystem::remove(Log());
    platform::Open_Run_Log(Log(), platform::Append_Run_Log_Lines);
    if (c.signal_number == Ctrl_C_Key)
      platform::Note_Ctrl_C();
    else
      raise(c.signal_number);  // sent to itself, not by a terminal: no Ctrl-C
    EXPECT_EQ(Run_Until_End([] { platform::End_Program(0); }), c.code) << c.signal_number;
    EXPECT_EQ(Events(), (std::vector<std::string>{"start", c.end})) << c.signal_number;
  }
  test_support::Install_Fake_Door("");
}

TEST_F(Run_Log_Test, TheStartLineComesFirstAndTimesNeverGoBack) {
  // The run began at 12:00:00; an event before the start line (a node file missing before
  // the visit knows its player) follows it, and a clock set back shows the latest time again.
  test_support::Set_Fake_Date(2007, 11, 30, 12, 0, 5);
  platform::Log_Event("before the start");
  test_support::Set_Fake_Date(2007, 11, 30, 11, 59, 0);
  platform::Hold_Run_Log();
  platform::Log_Run_Start("details");
  platform::Log_Event("held, with the clock set back");
  test_support::Set_Fake_Date(2007, 11, 30, 12, 0, 7);
  EXPECT_EQ(Run_Until_End([] { platform::End_Program(0); }), 0);
  std::vector<std::string> stamps;
  for (const std::string& line : Lines()) stamps.push_back(line.substr(0, 19));
  EXPECT_EQ(stamps, (std::vector<std::string>{"2007-11-30 12:00:00", "2007-11-30 12:00:05",
                                              "2007-11-30 12:00:05", "2007-11-30 12:00:07"}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"start: details", "before the start",
                                                "held, with the clock set back", "end: normal, after 0.0 s"}));
}

TEST_F(Run_Log_Test, FileErrorGivesItsCodeOperationAndFullPathAndEndsAsFileError) {
  const std::string missing = test_support::Scratch_Varn_Dir() + "player.dat";
  EXPECT_EQ(Run_Until_End([&] { platform::Fail_File(platform::Dos_File_Not_Found, "read", missing); }),
            platform::Dos_File_Not_Found);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "start", "file error 2 (file not found): read " + missing,
                          "end: file error (exit code 2), after 0.0 s"}));
}

TEST_F(Run_Log_Test, LockWaitedForOverASecondAndLockBrokenAsStale) {
  platform::Log_Run_Start("");
  std::filesystem::remove(Log());
  platform::Log_Lock_Wait(Module("DREVPLAY.DAX"), 1000);
  EXPECT_FALSE(File_There(Log())) << "a wait of a second is no event";
  // A lock file nobody gives back: the wait breaks it after the stale time (fake clock).
  Write_File(Module("DREVPLAY.DAX"), "");
  platform::Lock_File(Module("DREVPLAY.DAT"));
  platform::Unlock_File(Module("DREVPLAY.DAT"));
  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].substr(0, 13 + Module("DREVPLAY.DAX").size()), "lock broken: " + Module("DREVPLAY.DAX"));
  EXPECT_NE(events[0].find(" old: it stood unchanged for the stale time while this node waited"),
            std::string::npos)
      << events[0];
  EXPECT_EQ(events[1].substr(0, 11), "lock wait: ");
  EXPECT_NE(events[1].find(" s for " + Module("DREVPLAY.DAX")), std::string::npos) << events[1];

  // A file nobody can judge that the disk's clock shows older than the stale time already:
  // the clearing of a later run and a node that wants the lock both break it at once.
  const std::string why = " s old: its holder could not be judged and by the disk's clock it was older than the stale time";
  for (bool clearing : {true, false}) {
    SCOPED_TRACE(clearing ? "the clearing" : "a take");
    std::filesystem::remove(Log());
    Write_File(Module("DREVTIME.DAX"), "");
    std::filesystem::last_write_time(Module("DREVTIME.DAX"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(40));
    const uint64_t before = Fake_Monotonic_Ms();
    if (clearing) {
      platform::Dos_Names = platform::Dos_Names_State{};
      const char* const names[] = {"DREVTIME.DAX"};
      EXPECT_EQ(platform::Clear_Stale_Locks(test_support::Scratch_Module_Dir(), names), 1);
    } else {
      platform::Lock_File(Module("DREVTIME.DAT"));
      platform::Unlock_File(Module("DREVTIME.DAT"));
      EXPECT_EQ(Fake_Monotonic_Ms(), before) << "nothing waited for";
    }
    ASSERT_EQ(Events().size(), 1u) << "the break, and no wait";
    const std::string broken = Events()[0];
    EXPECT_EQ(broken.substr(0, 15 + Module("DREVTIME.DAX").size()), "lock broken: " + Module("DREVTIME.DAX") + ", ");
    EXPECT_EQ(broken.substr(broken.size() - why.size()), why) << broken;
  }
}

TEST_F(Run_Log_Test, PastTheSizeLimitTheOlderHalfGoesAndTheNewestWholeLinesStay) {
  platform::Run_Log.Size_Limit = 2000;
  platform::Log_Run_Start("");
  for (int i = 0; i < 200; ++i) platform::Log_Event("event number " + std::to_string(i));
  EXPECT_LE(Read_File(Log()).size(), 2000u);
  const auto events = Events();
  ASSERT_GT(events.size(), 10u);
  for (size_t i = 0; i < events.size(); ++i)
    EXPECT_EQ(events[i], "event number " + std::to_string(200 - events.size() + i)) << "line " << i;
  for (const std::string& line : Lines()) EXPECT_EQ(line.substr(0, 5), "2007-") << "a whole line";
}

// The log's lock is a lock file like the others: a writer killed while it appends leaves a
// lock the next writer breaks at once; an empty one (nobody to ask) waits out the stale time.
TEST_F(Run_Log_Test, DeadWritersLogLockIsBrokenAtOnceAndAnEmptyOneWaitedOut) {
  const pid_t writer = fork();
  if (writer == 0) {
    platform::Lock_File(Log());
    _exit(0);  // killed while it appends: no exit steps give the lock back
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(File_There(Module("DMDEBUG.TXX")));
  platform::Log_Run_Start("");
  platform::Log_Event("after a dead writer");
  EXPECT_EQ(Fake_Monotonic_Ms(), 0u) << "a dead writer's lock goes at once";
  Write_File(Module("DMDEBUG.TXX"), "");  // an older program's, naming nobody
  platform::Log_Event("after the stale time");
  EXPECT_GE(Fake_Monotonic_Ms(), static_cast<uint64_t>(platform::Stale_Lock_Ms));
  // Each line the log's own take gave cause to follows the line it wrote.
  const auto events = Events();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0], "start");
  const std::string lock = "lock broken: " + Module("DMDEBUG.TXX") + ", ";
  EXPECT_EQ(events[1].substr(0, lock.size()), lock);
  EXPECT_NE(events[1].find(" old: its holder (" + platform::This_Process().host + " pid " + std::to_string(writer) +
                           ") had ended"),
            std::string::npos)
      << events[1];
  EXPECT_EQ(events[2], "after a dead writer");
  EXPECT_EQ(events[3], "after the stale time");
  EXPECT_EQ(events[4].substr(0, lock.size()), lock);
  EXPECT_NE(events[4].find(" old: it stood unchanged for the stale time while this node waited"), std::string::npos)
      << events[4];
  EXPECT_EQ(events[5].substr(0, 11), "lock wait: ");
  EXPECT_FALSE(File_There(Module("DMDEBUG.TXX")));
}

TEST_F(Run_Log_Test, HeldLinesWaitForTheClearingOfLeftOverLocks) {
  Write_File(Module("DMDEBUG.TXX"), "");
  std::filesystem::last_write_time(Module("DMDEBUG.TXX"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60));
  platform::Hold_Run_Log();
  platform::Log_Run_Start("held");
  EXPECT_TRUE(File_There(Module("DMDEBUG.TXX"))) << "left for the clearing to count";
  EXPECT_FALSE(File_There(Log()));
  const char* const names[] = {"DMDEBUG.TXX"};
  EXPECT_EQ(platform::Clear_Stale_Locks(test_support::Scratch_Module_Dir(), names), 1);
  platform::Release_Run_Log();
  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "start: held");
  EXPECT_EQ(events[1].substr(0, 13), "lock broken: ");
}

TEST_F(Run_Log_Test, LogThatCannotBeWrittenOrIsTurnedOffCostsNothing) {
  platform::Open_Run_Log(test_support::Scratch_Module_Dir() + "missing/DMDEBUG.TXT", platform::Append_Run_Log_Lines);
  platform::Log_Event("dropped");
  EXPECT_EQ(Run_Until_End([] { platform::End_Program(0); }), 0) << "the run ends as it would";
  EXPECT_FALSE(File_There(test_support::Scratch_Module_Dir() + "missing"));

  platform::Settings.Run_Log_On = false;
  platform::Open_Run_Log(Log(), platform::Append_Run_Log_Lines);
  platform::Log_Run_Start("");
  platform::Log_Event("off");
  EXPECT_EQ(Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_FALSE(File_There(Log()));
}

TEST_F(Run_Log_Test, DurationsReadAsSecondsOrMinutes) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0.0 s"}, {450, "0.4 s"}, {59999, "59.9 s"}, {60000, "1 min 00 s"}, {3725000, "62 min 05 s"}, {-5, "0.0 s"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(platform::Duration_Text(ms), text) << ms;
}

}  // namespace
