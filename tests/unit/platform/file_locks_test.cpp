// Lock files: names, taking and giving back, the stale rule on the monotonic clock, the
// clearing of left-over module locks, and several processes sharing one lock.
#include "platform/file_locks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/paths.h"
#include "module/entry.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/file_ops.h"
#include "support/test_support.h"

namespace {

using test_support::File_There;
using test_support::Write_File;

class Locks_Test : public test_support::Door_Test {
 protected:
  std::string Module(const std::string& name) { return test_support::Scratch_Module_Dir() + name; }
  std::string Varn(const std::string& name) { return test_support::Scratch_Varn_Dir() + name; }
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
  EXPECT_EQ(test_support::Read_File(Module("DREVPLAY.DAX")), "") << "a lock file is empty";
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

  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 2);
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
  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 7);
  EXPECT_EQ(platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names), 0);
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
      int status = 0;
      for (int round = 0; round < Rounds; ++round) {
        platform::Lock_File(counter);
        if (platform::Create_Exclusive(marker) != platform::Dos_Ok)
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
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }

  uint8_t record[4];
  ASSERT_EQ(platform::Read_Record(counter, 0, record), platform::Dos_Ok);
  uint32_t value = record[0] | record[1] << 8 | record[2] << 16 | uint32_t(record[3]) << 24;
  EXPECT_EQ(value, uint32_t{Children * Rounds});
  EXPECT_FALSE(File_There(clashes)) << test_support::Read_File(clashes).size() << " overlaps";
  EXPECT_FALSE(File_There(Module("COUNTER.DAX")));
}

}  // namespace
