// Lock files: names, taking and giving back, the stale rule on the monotonic clock, the
// holder each file names and how it is judged, the clearing of left-over module locks,
// holders killed while they hold locks, and several processes sharing one lock.
#include "platform/files/file_locks.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "host/paths.h"
#include "module/entry.h"
#include "platform/files/disk_clock.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_ops.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/process/process_identity.h"
#include "support/test_support.h"

namespace {

using test_support::File_There;
using test_support::Start_Child;
using test_support::Write_File;

// The line a holder writes into its lock file, byte for byte.
std::string Note(char mark, const std::string& host, const std::string& boot, long long pid,
                 unsigned long long start) {
  auto pad = [](std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
  };
  return std::string(1, mark) + " host=" + pad(host, 64) + " boot=" + pad(boot, 36) +
         " pid=" + pad(std::to_string(pid), 10) + " start=" + pad(std::to_string(start), 20) + "\n";
}

// Makes the file only if nothing has its name, in one atomic step: two holds that overlap show
// as a make that finds the other's file.
bool Made_New(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  return true;
}

int Exit_Code(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A process id that was in use a moment ago and is free now.
pid_t Ended_Process() {
  pid_t pid = Start_Child([] { return 0; });
  Exit_Code(pid);
  return pid;
}

// A clock for child processes on which the stale time passes quickly: every poll moves it
// on as the lock layer asked but really sleeps only a millisecond.
void Use_Fast_Clock() {
  static uint64_t now = 0;
  platform::Clock.monotonic_ms = [] { return now; };
  platform::Clock.sleep_ms = [](int ms) {
    now += static_cast<uint64_t>(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
}

// Makes this process take the lock of data_file the plain way, as on a disk without
// unnamed files: an exclusive create, then the hold byte and the note.
void Use_Plain_Create(const std::string& data_file) {
  platform::Lock_File(data_file);
  platform::Unlock_File(data_file);
  platform::File_Locks.Places.at(platform::Lock_Name_Of(data_file)).whole_create = false;
}

void Wait_Readable(int fd) {
  char byte;
  while (read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

// A child that takes the locks of the files in order and waits, holding them, to be killed;
// returns once it holds them all.
pid_t Start_Holder(const std::vector<std::string>& data_files, bool plain = false) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t holder = Start_Child([&] {
    close(ready[0]);
    for (const std::string& file : data_files) {
      if (plain) Use_Plain_Create(file);
      platform::Lock_File(file);
    }
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
    return 0;
  });
  close(ready[1]);
  Wait_Readable(ready[0]);
  close(ready[0]);
  return holder;
}

class Locks_Test : public test_support::Door_Test {
 protected:
  std::string Module(const std::string& name) { return test_support::Scratch_Module_Dir() + name; }
  std::string Varn(const std::string& name) { return test_support::Scratch_Varn_Dir() + name; }
  // The clearing at the start of a later run, from a look at the directory of its own.
  int Next_Runs_Clearing() {
    platform::Dos_Names = platform::Dos_Names_State{};
    return platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names);
  }
  // Makes the file look as if it was last changed the given time ago.
  void Age(const std::string& path, std::chrono::milliseconds age) {
    namespace fs = std::filesystem;
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
  }
};

TEST_F(Locks_Test, LockNameReplacesTheLastCharacterByX) {
  struct Case {
    const char* name;
    const char* lock;
  } cases[] = {
      {"DREVPLAY.DAT", "DREVPLAY.DAX"},
      {"LOGNOW.TXT", "LOGNOW.TXX"},
      {"DREVEDIT.CFG", "DREVEDIT.CFX"},
      {"C:\\VARN\\PLAYER.DAT", "C:\\VARN\\PLAYER.DAX"},
      {"/srv/varn/MARBARD.DAT", "/srv/varn/MARBARD.DAX"},
      {"ODD.DAX", "ODD.DAX"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Lock_Name_Of(c.name), c.lock) << c.name;
}

TEST_F(Locks_Test, FreeLockIsTakenAtOnceAndGivenBack) {
  const std::string data_file = Module("DREVPLAY.DAT");
  platform::Lock_File(data_file);
  EXPECT_TRUE(File_There(Module("DREVPLAY.DAX")));
  EXPECT_EQ(test_support::Fake_Monotonic_Ms(), 0u) << "no wait for a free lock";
  const platform::Process_Identity& me = platform::This_Process();
  EXPECT_EQ(test_support::Read_File(Module("DREVPLAY.DAX")), Note('H', me.host, me.boot, getpid(), me.start))
      << "the holder names itself";
  platform::Lock_File(data_file);  // held already: taken again at once
  EXPECT_EQ(test_support::Fake_Monotonic_Ms(), 0u);
  EXPECT_EQ(platform::File_Locks.Longest_Wait.ms, 0u);
  platform::Unlock_File(data_file);
  EXPECT_TRUE(File_There(Module("DREVPLAY.DAX"))) << "the first take is not given back yet";
  platform::Unlock_File(data_file);
  EXPECT_FALSE(File_There(Module("DREVPLAY.DAX")));
  platform::Unlock_File(data_file);  // no lock file: nothing happens
  EXPECT_FALSE(File_There(Module("DREVPLAY.DAX")));
}

TEST_F(Locks_Test, StaleLockIsBrokenAfterAboutThreeSecondsAndTheWaiterHoldsItsOwn) {
  const std::string data_file = Varn("LOGNOW.TXT");
  const std::string lock = Varn("LOGNOW.TXX");
  Write_File(lock, "");  // left behind by a node that stopped half-way
  const auto left_behind = platform::Identity_Of(lock);

  platform::Lock_File(data_file);
  const uint64_t waited = test_support::Fake_Monotonic_Ms();
  EXPECT_GE(waited, static_cast<uint64_t>(platform::Stale_Lock_Ms));
  EXPECT_LE(waited, static_cast<uint64_t>(platform::Stale_Lock_Ms) + 100);
  ASSERT_TRUE(File_There(lock));
  EXPECT_NE(platform::Identity_Of(lock), left_behind) << "a new lock file of our own";

  platform::Unlock_File(data_file);
  EXPECT_FALSE(File_There(lock)) << "the waiter holds the lock it made";
  ASSERT_EQ(platform::File_Locks.Broken_Locks.size(), 1u);
  EXPECT_EQ(platform::File_Locks.Broken_Locks[0].lock, lock);
  EXPECT_EQ(platform::File_Locks.Broken_Locks[0].reason, platform::Break_Reason::stale_time);
  EXPECT_EQ(platform::File_Locks.Longest_Wait.lock, lock);
  EXPECT_EQ(platform::File_Locks.Longest_Wait.ms, waited);
}

TEST_F(Locks_Test, LockTakenAgainByAnotherHolderStartsANewCount) {
  const std::string data_file = Module("DREVTIME.DAT");
  const std::string lock = Module("DREVTIME.DAX");
  Write_File(lock, "");
  bool retaken = false;
  auto fake_sleep = platform::Clock.sleep_ms;
  platform::Clock.sleep_ms = [&](int ms) {
    fake_sleep(ms);
    if (!retaken && test_support::Fake_Monotonic_Ms() >= 2000) {
      // The holder gives it back and another node takes it: a different lock file.
      retaken = true;
      ASSERT_EQ(platform::Replace_Whole(lock, ""), platform::Dos_Ok);
    }
  };

  platform::Lock_File(data_file);
  ASSERT_TRUE(retaken);
  const uint64_t waited = test_support::Fake_Monotonic_Ms();
  EXPECT_GE(waited, 2000u + platform::Stale_Lock_Ms);
  EXPECT_LE(waited, 2000u + platform::Stale_Lock_Ms + 200);
  platform::Unlock_File(data_file);
  EXPECT_FALSE(File_There(lock));
}

TEST_F(Locks_Test, WaiterTakesTheLockAsSoonAsItsHolderGivesItBack) {
  const std::string data_file = Module("DREVPLAY.DAT");
  const std::string lock = Module("DREVPLAY.DAX");
  Write_File(lock, "");
  auto fake_sleep = platform::Clock.sleep_ms;
  int polls = 0;
  platform::Clock.sleep_ms = [&](int ms) {
    fake_sleep(ms);
    ++polls;
    if (test_support::Fake_Monotonic_Ms() >= 500 && File_There(lock)) platform::Delete_File(lock);
  };
  platform::Lock_File(data_file);
  EXPECT_GE(test_support::Fake_Monotonic_Ms(), 500u);
  EXPECT_LE(test_support::Fake_Monotonic_Ms(), 560u);
  EXPECT_GE(polls, 2) << "the wait polls with short sleeps";
  ASSERT_TRUE(File_There(lock));
  platform::Unlock_File(data_file);
  EXPECT_FALSE(File_There(lock));
}

TEST_F(Locks_Test, UnlockNeverDeletesAnotherHoldersLock) {
  // Somebody else's lock on a file we never locked.
  Write_File(Module("DREVMOOR.DAX"), "");
  platform::Unlock_File(Module("DREVMOOR.DAT"));
  EXPECT_TRUE(File_There(Module("DREVMOOR.DAX")));

  // Our lock was broken as stale and another node holds a new one now.
  platform::Lock_File(Module("DREVPLAY.DAT"));
  ASSERT_EQ(platform::Replace_Whole(Module("DREVPLAY.DAX"), ""), platform::Dos_Ok);
  platform::Unlock_File(Module("DREVPLAY.DAT"));
  EXPECT_TRUE(File_There(Module("DREVPLAY.DAX")));
}

TEST_F(Locks_Test, ReleaseHeldLocksDeletesOnlyOurs) {
  Write_File(Module("DREVBACK.DAX"), "");
  platform::Lock_File(Module("DREVPLAY.DAT"));
  platform::Lock_File(Varn("PLAYER.DAT"));
  platform::Release_Held_Locks();
  EXPECT_FALSE(File_There(Module("DREVPLAY.DAX")));
  EXPECT_FALSE(File_There(Varn("PLAYER.DAX")));
  EXPECT_TRUE(File_There(Module("DREVBACK.DAX")));
  platform::Unlock_File(Module("DREVPLAY.DAT"));  // already given back: nothing left to do
}

TEST_F(Locks_Test, LockFileThatCannotBeCreatedEndsTheProgram) {
  int code = test_support::Run_Until_End(
      [] { platform::Lock_File(test_support::Scratch_Module_Dir() + "missing/DREVPLAY.DAT"); });
  EXPECT_EQ(code, platform::Dos_Path_Not_Found);
}

TEST_F(Locks_Test, ClearStaleLocksCountsLeftOversAndLeavesFreshOnes) {
  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 0)
      << "none present";

  const auto old = std::chrono::seconds(10);
  for (const char* name : {"DREVPLAY.DAX", "DMDEBUG.TXX"}) {
    Write_File(Module(name), "");
    Age(Module(name), old);
  }
  Write_File(Module("DREVTIME.DAX"), "");  // a node is using DREVTIME.DAT right now
  Write_File(Module("OTHER.DAX"), "");     // not one of the module's lock files
  Age(Module("OTHER.DAX"), old);
  Write_File(Varn("PLAYER.DAX"), "");  // VARN's locks are left to the stale rule
  Age(Varn("PLAYER.DAX"), old);

  EXPECT_EQ(Next_Runs_Clearing(), 2);
  EXPECT_FALSE(File_There(Module("DREVPLAY.DAX")));
  EXPECT_FALSE(File_There(Module("DMDEBUG.TXX")));
  EXPECT_TRUE(File_There(Module("DREVTIME.DAX")));
  EXPECT_TRUE(File_There(Module("OTHER.DAX")));
  EXPECT_TRUE(File_There(Varn("PLAYER.DAX")));

  // All seven names, each left over.
  for (const char* name : {"DREVPLAY.DAX", "DREVBACK.DAX", "DREVTIME.DAX", "DREVMOOR.DAX",
                           "DREVEDIT.CFX", "DREV-USE.TXX", "DMDEBUG.TXX"}) {
    Write_File(Module(name), "");
    Age(Module(name), old);
  }
  EXPECT_EQ(Next_Runs_Clearing(), 7);
  EXPECT_EQ(Next_Runs_Clearing(), 0);
}

TEST_F(Locks_Test, ClearStaleLocksLeavesALockThisProgramHolds) {
  platform::Lock_File(Module("DREV-USE.TXT"));
  Age(Module("DREV-USE.TXX"), std::chrono::seconds(10));
  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 0);
  EXPECT_TRUE(File_There(Module("DREV-USE.TXX")));
}

// Several processes take the same lock many times and each adds one to a shared counter
// record while it holds the lock; a marker file made with create-if-absent shows whether
// two ever held it at once.
TEST_F(Locks_Test, ProcessesSharingALockNeverHoldItTogetherAndLoseNoUpdate) {
  constexpr int Children = 4;
  constexpr int Rounds = 150;
  const std::string counter = Module("COUNTER.DAT");
  const std::string marker = Module("HOLDER.MRK");
  const std::string clashes = Module("CLASHES.TXT");
  const uint8_t zero[4] = {0, 0, 0, 0};
  ASSERT_EQ(platform::Replace_Whole(counter, std::string_view(reinterpret_cast<const char*>(zero), 4)),
            platform::Dos_Ok);

  std::fflush(nullptr);
  std::vector<pid_t> children;
  for (int child = 0; child < Children; ++child) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A lock is held for a moment only, so no wait may ever count as stale here; the
      // polls really sleep, briefly.
      platform::Clock.monotonic_ms = [] { return uint64_t{0}; };
      platform::Clock.sleep_ms = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
      if (child % 2 == 1) Use_Plain_Create(counter);  // both ways of making the file meet
      int status = 0;
      for (int round = 0; round < Rounds; ++round) {
        platform::Lock_File(counter);
        if (!Made_New(marker))
          platform::Append_Whole(clashes, "!");
        uint8_t record[4];
        if (platform::Read_Record(counter, 0, record) != platform::Dos_Ok) status = 2;
        uint32_t value = record[0] | record[1] << 8 | record[2] << 16 | uint32_t(record[3]) << 24;
        ++value;
        for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(value >> (8 * i));
        if (platform::Write_Record(counter, 0, record) != platform::Dos_Ok) status = 3;
        platform::Delete_File(marker);
        platform::Unlock_File(counter);
      }
      std::_Exit(status);
    }
    children.push_back(pid);
  }
  ASSERT_NO_FATAL_FAILURE(test_support::Expect_Children_Exit_Zero(children));

  uint8_t record[4];
  ASSERT_EQ(platform::Read_Record(counter, 0, record), platform::Dos_Ok);
  uint32_t value = record[0] | record[1] << 8 | record[2] << 16 | uint32_t(record[3]) << 24;
  EXPECT_EQ(value, uint32_t{Children * Rounds});
  EXPECT_FALSE(File_There(clashes)) << test_support::Read_File(clashes).size() << " overlaps";
  EXPECT_FALSE(File_There(Module("COUNTER.DAX")));
}

// What a waiter and the clean-up make of a lock file nobody holds an advisory lock on, by
// what the file names: a holder of this machine that has ended is judged at once; anything
// that cannot be judged waits out the stale time.
TEST_F(Locks_Test, LockFileNobodyKeepsIsJudgedByTheHolderItNames) {
  const platform::Process_Identity& me = platform::This_Process();
  const pid_t ended = Ended_Process();
  const std::string lock = Module("DREVPLAY.DAX");
  const std::string whole = Note('H', me.host, me.boot, ended, 0);
  struct Case {
    const char* what;
    std::string content;
    std::optional<platform::Break_Reason> at_once;  // nullopt: after the stale time
    std::string holder = "";                        // as a broken lock names it
  } cases[] = {
      {"an older program's empty file", "", std::nullopt},
      {"a note cut short while being written", whole.substr(0, 90), std::nullopt},
      {"a holder on another machine", Note('H', "elsewhere", me.boot, ended, 0), std::nullopt},
      {"this host name under another boot", Note('H', me.host, "0000-another-boot", ended, 0), std::nullopt},
      {"a process of this machine that still runs", Note('H', me.host, me.boot, getpid(), me.start), std::nullopt},
      {"a process of this machine that has ended", whole, platform::Break_Reason::holder_gone,
       me.host + " pid " + std::to_string(ended)},
      {"a process id another process now has", Note('H', me.host, me.boot, getpid(), me.start + 1),
       platform::Break_Reason::holder_gone, me.host + " pid " + std::to_string(getpid())},
      {"given back to a waiter that never came", Note('F', me.host, me.boot, ended, 0),
       platform::Break_Reason::given_back, me.host + " pid " + std::to_string(ended)},
  };
  size_t observed_breaks = 0;  // counted before each clearing of the breaks kept
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The clean-up at a visit start: a fresh file goes only when it is judged at once.
    Write_File(lock, c.content);
    observed_breaks += platform::File_Locks.Broken_Locks.size();
    platform::File_Locks.Broken_Locks.clear();
    EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), c.at_once ? 1 : 0);
    EXPECT_EQ(File_There(lock), !c.at_once);
    if (c.at_once) {
      ASSERT_EQ(platform::File_Locks.Broken_Locks.size(), 1u);
      EXPECT_EQ(platform::File_Locks.Broken_Locks[0].reason, *c.at_once);
      EXPECT_EQ(platform::File_Locks.Broken_Locks[0].holder, c.holder);
      EXPECT_GE(platform::File_Locks.Broken_Locks[0].age_ms, 0);
    }

    // A node that wants the lock.
    Write_File(lock, c.content);
    observed_breaks += platform::File_Locks.Broken_Locks.size();
    platform::File_Locks = platform::File_Locks_State{};
    test_support::Fake_Monotonic_Ms() = 0;
    platform::Lock_File(Module("DREVPLAY.DAT"));
    const uint64_t waited = test_support::Fake_Monotonic_Ms();
    if (c.at_once) {
      EXPECT_EQ(waited, 0u);
    } else {
      EXPECT_GE(waited, static_cast<uint64_t>(platform::Stale_Lock_Ms));
      EXPECT_LE(waited, static_cast<uint64_t>(platform::Stale_Lock_Ms) + 100);
    }
    const size_t breaks = c.at_once == platform::Break_Reason::given_back ? 0u : 1u;  // taken as it is
    ASSERT_EQ(platform::File_Locks.Broken_Locks.size(), breaks);
    if (breaks == 1) {
      EXPECT_EQ(platform::File_Locks.Broken_Locks[0].reason, c.at_once.value_or(platform::Break_Reason::stale_time));
    }
    EXPECT_EQ(test_support::Read_File(lock), Note('H', me.host, me.boot, getpid(), me.start));
    platform::Unlock_File(Module("DREVPLAY.DAT"));
    EXPECT_FALSE(File_There(lock));
  }
  observed_breaks += platform::File_Locks.Broken_Locks.size();
  EXPECT_EQ(observed_breaks, 3u + 7u);  // three by the clean-up, seven by the waiter
}

// A file nobody can judge that the disk's clock shows older than the stale time already
// has nothing left to wait for: a node that wants the lock breaks it at once, as the
// clean-up does. One younger than that is waited out as any other.
TEST_F(Locks_Test, LockNobodyCanJudgeThatIsOldOnTheDiskIsBrokenAtOnce) {
  const platform::Process_Identity& me = platform::This_Process();
  const std::string lock = Module("DREVPLAY.DAX");
  struct Case {
    const char* what;
    std::string content;
    std::chrono::milliseconds age;
    bool at_once;
  } cases[] = {
      {"an older program's empty file, a minute old", "", std::chrono::minutes(1), true},
      {"a holder on another machine, ten seconds old", Note('H', "elsewhere", me.boot, 1, 0), std::chrono::seconds(10), true},
      {"a live process's file it does not hold, a minute old", Note('H', me.host, me.boot, getpid(), me.start),
       std::chrono::minutes(1), true},
      {"an empty file just past the stale time", "", std::chrono::milliseconds(platform::Stale_Lock_Ms + 500), true},
      {"an empty file two seconds old", "", std::chrono::seconds(2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool clearing : {false, true}) {
      platform::File_Locks = platform::File_Locks_State{};
      test_support::Fake_Monotonic_Ms() = 0;
      Write_File(lock, c.content);
      Age(lock, c.age);
      if (clearing) {
        EXPECT_EQ(Next_Runs_Clearing(), c.at_once ? 1 : 0);
        EXPECT_EQ(File_There(lock), !c.at_once);
      } else {
        platform::Lock_File(Module("DREVPLAY.DAT"));
        if (c.at_once)
          EXPECT_EQ(test_support::Fake_Monotonic_Ms(), 0u) << "nothing waited for";
        else
          EXPECT_GE(test_support::Fake_Monotonic_Ms(), static_cast<uint64_t>(platform::Stale_Lock_Ms));
        EXPECT_EQ(test_support::Read_File(lock), Note('H', me.host, me.boot, getpid(), me.start));
        platform::Unlock_File(Module("DREVPLAY.DAT"));
      }
      ASSERT_EQ(platform::File_Locks.Broken_Locks.size(), clearing && !c.at_once ? 0u : 1u);
      if (clearing && !c.at_once) {
        std::filesystem::remove(lock);
        continue;
      }
      const platform::Broken_Lock& broken = platform::File_Locks.Broken_Locks[0];
      EXPECT_EQ(broken.reason, c.at_once ? platform::Break_Reason::old_on_disk : platform::Break_Reason::stale_time);
      EXPECT_GE(broken.age_ms, c.at_once ? platform::Stale_Lock_Ms : 0);
      EXPECT_EQ(platform::Locks_Broken_In(host::Paths.Igm_Dir, host::Module_Lock_Names), 1);
      const char* const others[] = {"DREVTIME.DAX"};
      EXPECT_EQ(platform::Locks_Broken_In(host::Paths.Igm_Dir, others), 0);
    }
  }
}

// A lock just given back to a waiting node stands free for a moment before that node
// takes it: the clean-up of a visit start that looks then must leave it.
TEST_F(Locks_Test, GivenBackLockThatANodeWaitsForIsNotLeftOver) {
  const platform::Process_Identity& me = platform::This_Process();
  const std::string lock = Module("DREVPLAY.DAX");
  Write_File(lock, Note('F', me.host, me.boot, Ended_Process(), 0));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t waiter = Start_Child([&] {  // marks the file as waited for, as a waiter does
    const int fd = open(lock.c_str(), O_RDWR);
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = 1;
    mark.l_len = 1;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &mark) != 0) return 1;
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
    return 0;
  });
  close(ready[1]);
  Wait_Readable(ready[0]);
  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 0);
  EXPECT_TRUE(File_There(lock));
  kill(waiter, SIGKILL);
  Exit_Code(waiter);
  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 1)
      << "with nobody waiting any more it is left over";
}

// A node killed while it holds a lock leaves the file behind with its note; the next
// taker sees at once that the holder is gone and waits out nothing.
TEST_F(Locks_Test, LockOfAKilledHolderIsTakenAtOnce) {
  const std::string data_file = Varn("PLAYER.DAT");
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "made by an exclusive create" : "made whole, then named");
    platform::File_Locks = platform::File_Locks_State{};
    test_support::Fake_Monotonic_Ms() = 0;
    const pid_t holder = Start_Holder({data_file}, plain);
    ASSERT_TRUE(File_There(Varn("PLAYER.DAX")));
    kill(holder, SIGKILL);  // not reaped yet: for a moment it is still ending, then a zombie

    const auto began = std::chrono::steady_clock::now();
    platform::Lock_File(data_file);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    RecordProperty(plain ? "killed_holder_plain_ms" : "killed_holder_ms", static_cast<int>(took.count()));
    EXPECT_EQ(test_support::Fake_Monotonic_Ms(), 0u) << "no poll and no stale time waited out";
    EXPECT_LT(took.count(), platform::Stale_Lock_Ms);
    ASSERT_EQ(platform::File_Locks.Broken_Locks.size(), 1u);
    EXPECT_EQ(platform::File_Locks.Broken_Locks[0].reason, platform::Break_Reason::holder_gone);
    EXPECT_NE(platform::File_Locks.Broken_Locks[0].holder.find("pid " + std::to_string(holder)), std::string::npos);
    platform::Unlock_File(data_file);
    EXPECT_FALSE(File_There(Varn("PLAYER.DAX")));
    EXPECT_EQ(Exit_Code(holder), 128 + SIGKILL);
  }
}

// A node killed inside the locked visit start holds DREVTIME.DAX and DREVPLAY.DAX; the
// nodes starting after it get both at once, one after the other, never two inside.
TEST_F(Locks_Test, NodesAfterAHolderKilledWithTwoLocksGetInAtOnceAndOneAtATime) {
  const std::string time_file = Module("DREVTIME.DAT"), db_file = Module("DREVPLAY.DAT");
  const std::string inside = Module("INSIDE.MRK"), clashes = Module("CLASHES.TXT"), waits = Module("WAITS.TXT");
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  const pid_t holder = Start_Holder({time_file, db_file});
  kill(holder, SIGKILL);

  constexpr int Nodes = 3;
  std::vector<pid_t> nodes;
  for (int i = 0; i < Nodes; ++i) {
    nodes.push_back(Start_Child([&] {
      close(start[1]);
      Wait_Readable(start[0]);  // all start together
      test_support::Use_Real_Clock();
      platform::Lock_File(time_file);
      if (!Made_New(inside)) platform::Append_Whole(clashes, "!");
      platform::Lock_File(db_file);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      platform::Unlock_File(db_file);
      platform::Delete_File(inside);
      platform::Unlock_File(time_file);
      platform::Append_Whole(waits, std::to_string(platform::File_Locks.Longest_Wait.ms) + " " +
                                        std::to_string(platform::File_Locks.Broken_Locks.size()) + "\n");
      return 0;
    }));
  }
  close(start[0]);
  close(start[1]);
  for (pid_t node : nodes) EXPECT_EQ(Exit_Code(node), 0);
  EXPECT_EQ(Exit_Code(holder), 128 + SIGKILL);

  EXPECT_FALSE(File_There(clashes)) << "two nodes inside the locked start at once";
  std::vector<std::string> lines;
  ASSERT_EQ(platform::Read_Text_Lines(waits, lines), platform::Dos_Ok);
  ASSERT_EQ(lines.size(), size_t{Nodes});
  unsigned long longest = 0, breaks = 0;
  for (const std::string& line : lines) {
    longest = std::max(longest, std::stoul(line));
    breaks += std::stoul(line.substr(line.find(' ') + 1));
  }
  RecordProperty("longest_wait_ms", static_cast<int>(longest));
  EXPECT_LT(longest, static_cast<unsigned long>(platform::Stale_Lock_Ms)) << "a stale time was waited out";
  EXPECT_EQ(breaks, 2u) << "each of the two locks broken once";
  EXPECT_FALSE(File_There(Module("DREVTIME.DAX")));
  EXPECT_FALSE(File_There(Module("DREVPLAY.DAX")));
}

// Several nodes wait on one left-over lock, reach its stale time together and break it
// together; whoever gets the lock then keeps it longer than the stale time, and nobody
// breaks a lock its holder still keeps.
TEST_F(Locks_Test, BreakersOfOneStaleLockNeverBreakTheLiveLockThatFollows) {
  const std::string data_file = Module("DREVPLAY.DAT"), lock = Module("DREVPLAY.DAX");
  const std::string inside = Module("INSIDE.MRK"), clashes = Module("CLASHES.TXT");
  Write_File(lock, "");
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  constexpr int Breakers = 4;
  std::vector<pid_t> breakers;
  for (int i = 0; i < Breakers; ++i) {
    breakers.push_back(Start_Child([&] {
      close(start[1]);
      Wait_Readable(start[0]);
      Use_Fast_Clock();  // the stale time passes in about 120 ms of real time
      platform::Lock_File(data_file);
      if (!Made_New(inside)) platform::Append_Whole(clashes, "!");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      platform::Delete_File(inside);
      platform::Unlock_File(data_file);
      return static_cast<int>(platform::File_Locks.Broken_Locks.size());
    }));
  }
  close(start[0]);
  close(start[1]);
  int breaks = 0;
  for (pid_t breaker : breakers) breaks += Exit_Code(breaker);
  EXPECT_FALSE(File_There(clashes)) << "a live lock was broken";
  EXPECT_EQ(breaks, 1) << "only the left-over lock is broken, once";
  EXPECT_FALSE(File_There(lock));
}

// A node whose clock runs ahead sees another node's fresh lock as old; a lock whose
// holder lives is still never deleted, neither by the clean-up nor by a waiter.
TEST_F(Locks_Test, LiveLockSurvivesAClockThatRunsAhead) {
  const std::string data_file = Module("DREVPLAY.DAT"), lock = Module("DREVPLAY.DAX");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t holder = Start_Child([&] {
    close(go[1]);
    platform::Lock_File(data_file);
    (void)!write(ready[1], "x", 1);
    Wait_Readable(go[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // still working
    const bool ours = File_There(lock);
    platform::Unlock_File(data_file);
    return ours ? 0 : 1;
  });
  close(ready[1]);
  close(go[0]);
  Wait_Readable(ready[0]);
  Age(lock, std::chrono::seconds(10));  // as a clock 10 s ahead reads the lock's time

  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 0);
  EXPECT_TRUE(File_There(lock));

  // Every poll of this waiter would let ten seconds pass.
  platform::Clock.sleep_ms = [](int) { test_support::Fake_Monotonic_Ms() += 10000; };
  close(go[1]);
  platform::Lock_File(data_file);
  EXPECT_EQ(Exit_Code(holder), 0) << "the holder's lock was deleted under it";
  EXPECT_TRUE(platform::File_Locks.Broken_Locks.empty());
  platform::Unlock_File(data_file);
  EXPECT_FALSE(File_There(lock));
}

}  // namespace
