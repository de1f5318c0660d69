// The day stamp and the new day: the number-by-number date comparison (a clock set back
// included), a lost DREVTIME.DAT or DREVPLAY.DAT, and the rebuild that leaves only the
// player who started the first visit of the day, however the node that made it ended.
#include "data/maintenance.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "data/player_db.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_locks.h"
#include "support/test_support.h"

namespace {

using test_support::Date_Bytes;
using test_support::Read_File;
using test_support::Scratch_Module_Dir;
using test_support::Write_File;

std::string Record_Bytes(const std::string& real, uint8_t visits) {
  data::Igm_Player_Rec r;
  r.Real_Name = real;
  r.Varn_Name = "Knight";
  r.Player_Num = 4;
  r.Visits_Today = visits;
  auto b = data::Encode_Igm_Player(r);
  return std::string(b.begin(), b.end());
}

// The record the first visit of a day leaves: this player, counted once, all else 0.
std::string Fresh_Jane() {
  data::Igm_Player_Rec r;
  r.Real_Name = "Jane Doe";
  r.Varn_Name = "Knight";
  r.Player_Num = 4;
  r.Visits_Today = 1;
  auto b = data::Encode_Igm_Player(r);
  return std::string(b.begin(), b.end());
}

class Maintenance : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    db = Scratch_Module_Dir() + "DREVPLAY.DAT";
    stamp = Scratch_Module_Dir() + "DREVTIME.DAT";
    host::Player_Record.Varn_Player.Real_Name = "Jane Doe";
    host::Player_Record.Varn_Player.Name = "Knight";
    host::Node_Info.Player_Record_No = 4;
    data::Player_Db.Igm_Player = data::Igm_Player_Rec{};
  }
  // A step as Find_Or_Add_Player runs it: under the lock of DREVTIME.DAT.
  void Under_Day_Lock(void (*step)()) {
    platform::Lock_File(stamp);
    step();
    platform::Unlock_File(stamp);
  }
  std::string db, stamp;
};

struct Date_Case {
  int stored[3];
  int today[3];
  bool new_day;
};

TEST_F(Maintenance, DateCases) {
  const Date_Case cases[] = {
      {{2007, 11, 30}, {2007, 11, 30}, false},
      {{2007, 11, 30}, {2007, 12, 1}, true},   // the month is greater
      {{2007, 12, 31}, {2008, 1, 1}, true},    // the year is greater
      {{2007, 12, 10}, {2007, 11, 20}, true},  // clock set back: the day number is greater
      {{2007, 12, 10}, {2007, 12, 5}, false},  // earlier in every number that matters
      {{2007, 11, 29}, {2007, 11, 30}, true},
      {{2008, 12, 31}, {2007, 11, 20}, false},  // earlier in every number
  };
  for (const Date_Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored[0] << "-" << c.stored[1] << "-" << c.stored[2] << " -> "
                                    << c.today[0] << "-" << c.today[1] << "-" << c.today[2]);
    Write_File(stamp, Date_Bytes(c.stored[0], c.stored[1], c.stored[2]));
    Write_File(db, Record_Bytes("Other One", 3) + Record_Bytes("Jane Doe", 1));
    test_support::Set_Fake_Date(c.today[0], c.today[1], c.today[2]);
    data::Player_Db.Igm_Player = data::Igm_Player_Rec{};
    ASSERT_EQ(test_support::Run_Until_End([] { data::Find_Or_Add_Player(); }), -1);
    std::string after = Read_File(db);
    if (c.new_day) {
      EXPECT_EQ(after, Fresh_Jane());  // only the player who started the visit
      EXPECT_EQ(Read_File(stamp), Date_Bytes(c.today[0], c.today[1], c.today[2]));
      EXPECT_EQ(data::Player_Db.Igm_Record_No, 0);
    } else {
      ASSERT_EQ(after.size(), 200u);
      EXPECT_EQ(after.substr(0, 100), Record_Bytes("Other One", 3));
      EXPECT_EQ(static_cast<uint8_t>(after[100 + 73]), 2);
      EXPECT_EQ(Read_File(stamp), Date_Bytes(c.stored[0], c.stored[1], c.stored[2]));
    }
  }
}

TEST_F(Maintenance, DeletedDayStampIsRecreatedAndTheDaysRecordsStay) {
  Write_File(db, Record_Bytes("Other One", 3));
  ASSERT_EQ(test_support::Run_Until_End([] { data::Find_Or_Add_Player(); }), -1);
  EXPECT_EQ(Read_File(stamp), Date_Bytes(2007, 11, 30));
  std::string after = Read_File(db);
  ASSERT_EQ(after.size(), 200u);
  EXPECT_EQ(after.substr(0, 100), Record_Bytes("Other One", 3));
}

TEST_F(Maintenance, MissingDatabaseStartsANewDayWhateverTheStoredDate) {
  Write_File(stamp, Date_Bytes(2009, 12, 31));
  Under_Day_Lock(data::Daily_Maintenance);
  EXPECT_FALSE(data::Player_Db.Database_Current);
  EXPECT_EQ(Read_File(stamp), Date_Bytes(2007, 11, 30));
  EXPECT_EQ(Read_File(db), Fresh_Jane());  // the visiting player's own record, never an empty one
}

TEST_F(Maintenance, SameDayLeavesEverythingAndMarksTheDatabaseCurrent) {
  Write_File(stamp, Date_Bytes(2007, 11, 30));
  Write_File(db, Record_Bytes("Other One", 3));
  Under_Day_Lock(data::Daily_Maintenance);
  EXPECT_TRUE(data::Player_Db.Database_Current);
  EXPECT_EQ(Read_File(db), Record_Bytes("Other One", 3));
  // No lock is left behind by either step.
  EXPECT_FALSE(test_support::File_There(Scratch_Module_Dir() + "DREVTIME.DAX"));
  EXPECT_FALSE(test_support::File_There(Scratch_Module_Dir() + "DREVPLAY.DAX"));
}

TEST_F(Maintenance, StartNewDayStoresTodayAndRebuilds) {
  Write_File(stamp, Date_Bytes(2007, 11, 1));
  Write_File(db, Record_Bytes("Other One", 3) + Record_Bytes("Jane Doe", 1));
  data::Player_Db.Database_Current = true;
  Under_Day_Lock(data::Start_New_Day);
  EXPECT_FALSE(data::Player_Db.Database_Current);
  EXPECT_EQ(Read_File(stamp), Date_Bytes(2007, 11, 30));
  EXPECT_EQ(Read_File(db), Fresh_Jane());
  EXPECT_FALSE(test_support::File_There(Scratch_Module_Dir() + "DREVTIME.DAX"));
}

// A node killed at any file-changing call of the first visit of a new day leaves yesterday's
// records (its day never began) or today's with its player in them, never a record for nobody.
TEST_F(Maintenance, ANodeKilledAnywhereInTheFirstVisitOfADayLeavesNoRecordForNobody) {
  const std::string yesterday = Record_Bytes("Other One", 3) + Record_Bytes("Jane Doe", 2);
  auto prepare = [&] {
    for (const auto& e : std::filesystem::directory_iterator(Scratch_Module_Dir()))
      std::filesystem::remove(e.path());
    Write_File(stamp, Date_Bytes(2007, 11, 29));
    Write_File(db, yesterday);
    data::Player_Db = data::Player_Db_State{};  // as at a visit start
  };
  prepare();
  platform::Faults.Mode = platform::Fault_Mode::Count;
  ASSERT_EQ(test_support::Run_Until_End([] { data::Find_Or_Add_Player(); }), -1);
  const long calls = platform::Faults.Calls;
  platform::Faults = platform::Fault_State{};
  ASSERT_GE(calls, 4);

  for (long k = 1; k <= calls; ++k) {
    prepare();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      platform::Faults.Mode = platform::Fault_Mode::Kill;
      platform::Faults.At = k;
      test_support::Run_Until_End([] { data::Find_Or_Add_Player(); });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill@" << k;
    if (!test_support::File_There(db)) continue;  // the next visit starts the day anew
    const std::string after = Read_File(db);
    EXPECT_TRUE(after == yesterday || after == Fresh_Jane()) << "kill@" << k << ": " << after.size() << " bytes";
  }
}

}  // namespace
