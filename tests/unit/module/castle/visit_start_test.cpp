// The visit start: the order of its steps, the daily visit limit over several visits of
// one day and the next day's fresh start, and left-over locks reported first.
#include "module/castle/visit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "data/config.h"
#include "data/player_db.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/pronouns.h"
#include "platform/process/run_log.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using test_support::Door_Output;
using test_support::Read_File;
using test_support::Scratch_Module_Dir;
using test_support::Scratch_Varn_Dir;
using test_support::Strip_Ansi;
using test_support::Write_File;

// One PLAYER.DAT record with its two names in place and the given numbers.
std::string Varn_Record(const std::string& name, const std::string& real, int16_t level) {
  host::Varn_Player_Rec p;
  p.raw[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), p.raw.begin() + 1);
  p.raw[21] = static_cast<uint8_t>(real.size());
  std::copy(real.begin(), real.end(), p.raw.begin() + 22);
  p.Level = level;
  p.Hit_Points = p.Hit_Max = 10;
  p.Uses_Death_Knight = 1;
  p.Married_To = -1;
  auto b = host::Encode_Varn_Player(p);
  return std::string(b.begin(), b.end());
}

std::vector<data::Igm_Player_Rec> Records_In(const std::string& path) {
  std::string bytes = Read_File(path);
  std::vector<data::Igm_Player_Rec> out;
  for (size_t at = 0; at + 100 <= bytes.size(); at += 100) {
    std::array<uint8_t, 100> b{};
    std::copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 100, b.begin());
    out.push_back(data::Decode_Igm_Player(b));
  }
  return out;
}

class Visit_Start : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    db = Scratch_Module_Dir() + "DREVPLAY.DAT";
    Write_File(host::Paths.Player_Dat_Path, Varn_Record("Bard", "Other One", 2) +
                                                Varn_Record("Knight", "Jane Doe", 3) +
                                                Varn_Record("Rogue", "Third Player", 1));
    Write_File(Scratch_Module_Dir() + "DREVMOOR.DAT", Scratch_Varn_Dir() + "\r\n" + Scratch_Module_Dir() +
                                                          "\r\nSYSOP\r\nSysop\r\nThe Board\r\n3\r\n");
  }
  // What a new run of the program starts from, for the player of the given record.
  void New_Run(int record, const std::string& keys) {
    test_support::Install_Fake_Door(keys);
    host::Node_Info.Player_Record_No = record;
    host::Player_Record.Host_Record_Read = false;
    host::Player_Record.Varn_Player = host::Varn_Player_Rec{};
    data::Player_Db.Igm_Player = data::Igm_Player_Rec{};
    data::Player_Db.Igm_Record_No = 0;
    data::Player_Db.Database_Current = false;
    data::Config.Igm_Config = data::Igm_Config_Rec{};
    castle::Visit.Departing = castle::Visit.Forced_Forest_Event = false;
    castle::Death.Player_Is_Dead = false;
    castle::Death.Death_Code = 0;
  }
  // A whole visit of the player, ended by the caller hanging up at the first key wait
  // after the given keys; the text the player saw.
  std::string Visit(int record, const std::string& keys = "\r\r\r\r") {
    New_Run(record, keys);
    EXPECT_EQ(test_support::Run_Until_End([] { castle::Start_Visit(); }), 0);
    return Strip_Ansi(Door_Output());
  }
  uint8_t Visits_Of(const std::string& real) {
    for (const auto& r : Records_In(db))
      if (r.Real_Name == real) return r.Visits_Today;
    return 0;
  }
  std::string db;
};

const char* const Sorry = "   Sorry, this IGM limits users to 3 Visits per Day.";

TEST_F(Visit_Start, ThreeVisitsAdmittedThenRefusedUntilTheNextDay) {
  for (int i = 1; i <= 3; ++i) {
    std::string text = Visit(1);
    EXPECT_EQ(text.find("Sorry"), std::string::npos) << "visit " << i;
    EXPECT_NE(text.find("Welcome to the Drevmoor Castle, Knight"), std::string::npos) << "visit " << i;
    EXPECT_EQ(Visits_Of("Jane Doe"), i);
  }
  for (int i = 4; i <= 5; ++i) {
    std::string text = Visit(1);
    size_t at = text.find(Sorry);
    ASSERT_NE(at, std::string::npos) << "visit " << i;
    const std::string lines[] = {
        "   You have visited here " + std::to_string(i) + " times today, so it is ",
        "   time for you to visit some different IGMs now.",
        "    You're too tired to visit The Drevmoor Castle again today.",
        "      Skee-daddle on home, and get some shut-eye, pardner.",
    };
    for (const std::string& line : lines) {
      at = text.find(line + "\r\n", at);
      ASSERT_NE(at, std::string::npos) << line;
    }
    EXPECT_EQ(text.find("Welcome to the Drevmoor Castle"), std::string::npos);
    EXPECT_EQ(Visits_Of("Jane Doe"), i);
  }
  // Another player of the same day is still let in.
  EXPECT_EQ(Visit(0).find("Sorry"), std::string::npos);
  EXPECT_EQ(Visits_Of("Other One"), 1);

  test_support::Set_Fake_Date(2007, 12, 1);
  std::string text = Visit(1);
  EXPECT_EQ(text.find("Sorry"), std::string::npos);
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].Real_Name, "Jane Doe");
  EXPECT_EQ(recs[0].Visits_Today, 1);
}

TEST_F(Visit_Start, ALimitOfZeroRefusesEveryVisit) {
  Write_File(Scratch_Module_Dir() + "DREVMOOR.DAT",
             Scratch_Varn_Dir() + "\r\n" + Scratch_Module_Dir() + "\r\nSYSOP\r\nSysop\r\nThe Board\r\n0\r\n");
  std::string text = Visit(1);
  EXPECT_NE(text.find("   Sorry, this IGM limits users to 0 Visits per Day."), std::string::npos);
  EXPECT_NE(text.find("   You have visited here 1 times today, so it is "), std::string::npos);
  EXPECT_EQ(Visits_Of("Jane Doe"), 1);
}

TEST_F(Visit_Start, StepsRunInTheirOrder) {
  // A stat to repair and three locks left by a crashed node, old enough to be left-overs;
  // the configuration's own take breaks its lock, which the clearing counts too.
  std::string player = Read_File(host::Paths.Player_Dat_Path);
  player[host::Varn_Record_Size + 109 + 3] = static_cast<char>(0x80);  // Gold negative
  Write_File(host::Paths.Player_Dat_Path, player);
  for (const char* name : {"DREVPLAY.DAX", "DREV-USE.TXX", "DREVMOOR.DAX"}) {
    std::string lock = Scratch_Module_Dir() + name;
    Write_File(lock, "");
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  New_Run(1, "\r");
  ASSERT_EQ(test_support::Run_Until_End([] { castle::Prepare_Visit(); }), -1);
  std::string text = Strip_Ansi(Door_Output());
  const char* steps[] = {
      "   You are running The Drevmoor Castle VARN IGM. ",
      "  Deleted 3 temporary IGM data files. 3 seconds delay. ",
      "  NOTICE:  Repaired Negative Gold in Hand. RESET to 600 Coins. ",
      "  You begin your trip to The Drevmoor Castle in the Forest ...",
      "  Running Daily Maintenance process.  Stand by ... ",
      "MORE",
  };
  EXPECT_EQ(test_support::First_Out_Of_Order(text, steps), "");
  EXPECT_EQ(host::Player_Record.Varn_Player.Gold, 600);
  EXPECT_FALSE(castle::Is_Female());
  EXPECT_EQ(data::Player_Db.Igm_Player.Real_Name, "Jane Doe");
  EXPECT_EQ(data::Player_Db.Igm_Player.Player_Num, 1);
  EXPECT_FALSE(castle::Over_Daily_Limit());
  EXPECT_FALSE(castle::Visit.Forced_Forest_Event);
  EXPECT_FALSE(test_support::File_There(Scratch_Module_Dir() + "DREV-USE.TXX"));
}

TEST_F(Visit_Start, MissingConfigurationEndsBeforeAnythingIsCounted) {
  std::filesystem::remove(Scratch_Module_Dir() + "DREVMOOR.DAT");
  std::string player = Read_File(host::Paths.Player_Dat_Path);
  player[host::Varn_Record_Size + 127] = 0;  // level 0 would be repaired
  Write_File(host::Paths.Player_Dat_Path, player);
  std::string text = Visit(1);
  EXPECT_NE(text.find("Read_Config Error"), std::string::npos);
  EXPECT_EQ(text.find("NOTICE"), std::string::npos);
  EXPECT_FALSE(test_support::File_There(db));
}

TEST_F(Visit_Start, FemaleFlagTimeLimitAndAuthor) {
  std::string player = Read_File(host::Paths.Player_Dat_Path);
  player[host::Varn_Record_Size + 162] = 5;
  Write_File(host::Paths.Player_Dat_Path, player);
  New_Run(1, "\r");
  host::Node_Info.Info_Minutes = 240;
  door::Session.Door_Time_Limit = 180;
  platform::Settings.Author_Setting = "";
  ASSERT_EQ(test_support::Run_Until_End([] { castle::Prepare_Visit(); }), -1);
  EXPECT_TRUE(castle::Is_Female());
  EXPECT_EQ(door::Session.Door_Time_Limit, 240);
  EXPECT_EQ(door::Session.Door_Author, "the Drevmoor project team");
}

// With waits scaled to nothing the opening screen still reaches the caller before the
// player database and its backup are touched, and VARN's record is read only once.
TEST_F(Visit_Start, TheOpeningScreenGoesOutBeforeTheDatabaseIsTouched) {
  New_Run(1, "\r");
  host::Read_Host_Player();  // as the door kit's start does
  host::Player_Record.Varn_Player.Gold = 1234;  // a second read would undo this
  platform::Settings.Delay_Scale = 0;
  static std::string sent;
  static bool database_there_at_opening;
  sent.clear();
  database_there_at_opening = true;
  door::Current_Line.send = [](const platform::Terminal_Output& output) {
    const bool opening = sent.find("You are running") == std::string::npos &&
                         std::string(output.bytes).find("You are running") != std::string::npos;
    sent.append(output.bytes);
    if (opening)
      database_there_at_opening = test_support::File_There(Scratch_Module_Dir() + "DREVPLAY.DAT") ||
                                  test_support::File_There(Scratch_Module_Dir() + "DREVBACK.DAT");
    return true;
  };
  ASSERT_EQ(test_support::Run_Until_End([] { castle::Prepare_Visit(); }), -1);
  EXPECT_NE(sent.find("You are running"), std::string::npos);
  EXPECT_FALSE(database_there_at_opening);
  EXPECT_TRUE(test_support::File_There(db));
  EXPECT_EQ(host::Player_Record.Varn_Player.Gold, 1234);
}

// The visit's start line, its count and what was logged between reach the run log in one
// append, after the left-over locks were cleared.
TEST_F(Visit_Start, TheStartAndTheCountGoToTheRunLogInOneAppend) {
  static std::vector<std::string> appends;
  appends.clear();
  platform::Open_Run_Log(Scratch_Module_Dir() + "DMDEBUG.TXT",
                         [](const std::string&, const std::string& lines, size_t) { appends.push_back(lines); });
  platform::Set_Run_Mode("visit", 1);
  platform::Hold_Run_Log();
  New_Run(1, "\r");
  ASSERT_EQ(test_support::Run_Until_End([] { castle::Prepare_Visit(); }), -1);
  ASSERT_EQ(appends.size(), 1u);
  const char* lines[] = {"visit: start: player \"Knight\" (record 1)", "visit: visit counted: 1 of 3 allowed today"};
  EXPECT_EQ(test_support::First_Out_Of_Order(appends[0], lines), "");
  platform::Open_Run_Log("", nullptr);
}

}  // namespace
