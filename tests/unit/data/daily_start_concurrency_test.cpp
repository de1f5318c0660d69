// Eight nodes starting the first visits of a new day at the same moment, each a separate
// process with its own player: every one of them ends up in the rebuilt database.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "data/igm_record.h"
#include "data/player_db.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/visit.h"
#include "platform/process/clock.h"
#include "support/test_support.h"

namespace {

using test_support::Date_Bytes;
using test_support::Read_File;
using test_support::Scratch_Module_Dir;
using test_support::Scratch_Varn_Dir;
using test_support::Write_File;

constexpr int Nodes = 8;

std::string Varn_Record(const std::string& name, const std::string& real) {
  host::Varn_Player_Rec p;
  p.raw[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), p.raw.begin() + 1);
  p.raw[21] = static_cast<uint8_t>(real.size());
  std::copy(real.begin(), real.end(), p.raw.begin() + 22);
  p.Level = 1;
  p.Hit_Points = p.Hit_Max = 10;
  p.Married_To = -1;
  auto b = host::Encode_Varn_Player(p);
  return std::string(b.begin(), b.end());
}

std::string Igm_Record(const std::string& real) {
  data::Igm_Player_Rec r;
  r.Real_Name = real;
  r.Visits_Today = 2;
  auto b = data::Encode_Igm_Player(r);
  return std::string(b.begin(), b.end());
}

class Daily_Start_Concurrency : public test_support::Door_Test {};

TEST_F(Daily_Start_Concurrency, EightNodesStartingANewDayTogetherKeepEveryRecord) {
  std::string players;
  for (int i = 0; i < Nodes; ++i) players += Varn_Record("Hero" + std::to_string(i), "Player Number " + std::to_string(i));
  Write_File(host::Paths.Player_Dat_Path, players);
  Write_File(Scratch_Module_Dir() + "DREVMOOR.DAT",
             Scratch_Varn_Dir() + "\r\n" + Scratch_Module_Dir() + "\r\nSYSOP\r\nSysop\r\nThe Board\r\n3\r\n");

  // Several rounds, each a new day after a day with players of its own. Some rounds run
  // the whole visit start; the others go straight to the database step, so that all eight
  // meet there at the same moment instead of being spaced out by the earlier locks.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const bool whole_start = round % 3 == 0;
    const int day = 10 + round;
    Write_File(Scratch_Module_Dir() + "DREVTIME.DAT", Date_Bytes(2007, 11, day - 1));
    Write_File(Scratch_Module_Dir() + "DREVPLAY.DAT", Igm_Record("Yesterday One") + Igm_Record("Yesterday Two"));

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int node = 0; node < Nodes; ++node) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(go[1]);
        // Each node its own process: its own line, player and clock. Lock waits and stale
        // times run on the real clock, only the date is fixed.
        // The kit counts the caller's time from when it starts, so the real clock comes first.
        test_support::Use_Real_Clock();
        platform::Clock.now = [day] { return platform::Date_Time{2007, 11, day, 0, 9, 0, 0}; };
        test_support::Install_Fake_Door("\r\r\r");
        host::Node_Info.Player_Record_No = node;
        host::Player_Record.Host_Record_Read = false;
        data::Player_Db.Igm_Player = data::Igm_Player_Rec{};
        data::Player_Db.Database_Current = false;
        if (!whole_start && test_support::Run_Until_End([] { host::Read_Host_Player(); }) != -1) _exit(99);
        char c;
        (void)!read(go[0], &c, 1);  // returns when the parent closes its end: all start together
        int code = test_support::Run_Until_End([whole_start] {
          if (whole_start) castle::Prepare_Visit();
          else data::Find_Or_Add_Player();
        });
        _exit(code == -1 ? 0 : 100 + code);
      }
      children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    ASSERT_NO_FATAL_FAILURE(test_support::Expect_Children_Exit_Zero(children));

    std::string bytes = Read_File(Scratch_Module_Dir() + "DREVPLAY.DAT");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(Nodes) * data::Igm_Record_Size);
    std::set<std::string> names;
    for (int i = 0; i < Nodes; ++i) {
      std::array<uint8_t, data::Igm_Record_Size> b{};
      std::copy(bytes.begin() + i * 100, bytes.begin() + (i + 1) * 100, b.begin());
      data::Igm_Player_Rec r = data::Decode_Igm_Player(b);
      EXPECT_EQ(r.Visits_Today, 1) << r.Real_Name;
      names.insert(r.Real_Name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(Nodes));
    for (int i = 0; i < Nodes; ++i) EXPECT_EQ(names.count("Player Number " + std::to_string(i)), 1u);
    EXPECT_EQ(Read_File(Scratch_Module_Dir() + "DREVTIME.DAT"), Date_Bytes(2007, 11, day));
    for (const char* lock : {"DREVPLAY.DAX", "DREVTIME.DAX", "DREVBACK.DAX", "DREVMOOR.DAX"})
      EXPECT_FALSE(test_support::File_There(Scratch_Module_Dir() + lock)) << lock;
  }
}

}  // namespace
