// The entrance and castle menus (key sets, the test board's line, the per-visit quotas)
// and the normal departure (its saves, the forest draw, the questions for the sysop).
#include <array>
#include <cstring>
#include <ostream>
#include <string>

#include "data/config.h"
#include "data/player_db.h"
#include "data/usage_reports.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/menus.h"
#include "module/castle/visit.h"
#include "platform/process/random.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

// The text fields are written into a zeroed raw record and decoded, so they have the form they
// would have when read from the player file. The numbers are then set on the decoded struct;
// fields not named here keep what the zero bytes decode to.
host::Varn_Player_Rec Visitor() {
  std::array<uint8_t, host::Varn_Record_Size> raw{};
  // A text is stored as a length byte followed by its characters. The length is not checked, so a
  // text must fit its field: with more than 20 characters the one at offset 0 would run into the
  // next at 21.
  auto put = [&raw](int offset, const std::string& s) {
    raw[offset] = static_cast<uint8_t>(s.size());
    std::memcpy(&raw[offset + 1], s.data(), s.size());
  };
  put(0, "Aldric");
  put(21, "Tomas Brenner");
  put(82, "Axe");
  put(131, "Leather Vest");
  host::Varn_Player_Rec p = host::Decode_Varn_Player(raw);
  p.Level = 4;
  p.Hit_Points = 71;
  p.Hit_Max = 78;
  p.Weapon_Num = 4;
  p.Armour_Num = 4;
  p.Forest_Fights = 15;
  p.Player_Fights = 3;
  p.Gold = 1850;
  p.Bank = 12000;
  p.Strength = 48;
  p.Defense = 22;
  p.Charm = 9;
  p.Experience = 2350;
  p.Sex = 1;
  p.Skill_Class = 1;
  p.Married_To = -1;
  p.On_Now = 1;
  return p;
}

// Reads a little-endian number from the highest byte down. 5555 is stored as B3 15 00 00, so v
// goes 0, 0, 0x15, 0x15B3. The cast to uint8_t keeps a byte such as B3 from being sign-extended.
// The caller must make sure that four bytes exist at the offset.
int32_t Int32_At(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + i]);
  return static_cast<int32_t>(v);
}

// Each test starts with the same player and module records in memory and on disk, both at record
// number 0. A test that changes a field in memory can therefore tell from the file whether a save
// took place.
class Menus_Test : public Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    host::Player_Record.Varn_Player = Visitor();
    host::Player_Record.Host_Record_Read = true;
    host::Node_Info.Player_Record_No = 0;
    auto varn = host::Encode_Varn_Player(host::Player_Record.Varn_Player);
    Write_File(host::Paths.Player_Dat_Path, std::string(varn.begin(), varn.end()));

    data::Player_Db.Igm_Player.Real_Name = "Tomas Brenner";
    data::Player_Db.Igm_Player.Varn_Name = "Aldric";
    data::Player_Db.Igm_Player.Visits_Today = 1;
    // Encoding and decoding once gives the record in memory the same form as the one about to be
    // written, so the two cannot differ by anything the file format does not keep.
    data::Player_Db.Igm_Player =
        data::Decode_Igm_Player(data::Encode_Igm_Player(data::Player_Db.Igm_Player));
    auto igm = data::Encode_Igm_Player(data::Player_Db.Igm_Player);
    Write_File(host::Player_Db_Path(), std::string(igm.begin(), igm.end()));
    data::Player_Db.Igm_Record_No = 0;

    data::Config.Igm_Config.Varn_Path = Scratch_Varn_Dir();
    data::Config.Igm_Config.Igm_Path = Scratch_Module_Dir();
    data::Config.Igm_Config.Sysop_Varn_Name = "Gatekeeper";
    data::Config.Igm_Config.Bbs_Name = "SAMPLE HOLLOW BBS";
    // The limit matters to the questions at departure: a visit count of 3 is still within it, 4 is
    // not.
    data::Config.Igm_Config.Max_Visits = 3;
  }

  std::string Shown() { return Strip_Ansi(Door_Output()); }
};

TEST_F(Menus_Test, UsedUpQuotasShowTheCountAndStartNoEvent) {
  castle::Visit.Ghost_Uses = castle::Visit.Ogre_Uses = castle::Visit.Vampire_Uses = 5;
  // The keys choose the ghost, the ogre and the vampire in turn. Each is refused and leads back to
  // the menu, where the keys then run out.
  Add_Keys("145");
  EXPECT_EQ(Run_Until_End([] { castle::Castle_Menu(); }), 0);  // the line hangs up at the menu
  std::string text = Shown();
  for (std::string event : {"Castle Ghost", "Ogre Fight", "Vampire Fight"}) {
    EXPECT_NE(text.find("  You have used up your quota of 5 " + event + " event uses \r\n"
                        "  for this visit.  Try something else. Returning to Events Menu.\r\n"
                        "\r\n"
                        "  The " + event + " Event was used 5 times during this visit.\r\n"),
              std::string::npos)
        << event << ":\n" << text;
    // This is the start of the notice for a permitted use, which must not appear with a refusal.
    EXPECT_EQ(text.find("Players are allowed to use the " + event), std::string::npos) << event;
  }
  // A refused try is not counted, so the counts stay at 5 instead of going to 6.
  EXPECT_EQ(castle::Visit.Ghost_Uses, 5);
  EXPECT_EQ(castle::Visit.Ogre_Uses, 5);
  EXPECT_EQ(castle::Visit.Vampire_Uses, 5);
  // Back at the options after each refusal.
  EXPECT_EQ(Count(text, "These are your options inside the Castle:  Pick one."), 4u);
}

TEST_F(Menus_Test, AUseBelowTheQuotaIsCountedBeforeTheEvent) {
  // With four uses behind the player, the fifth is the last one permitted. The notice gives the
  // number after counting, so it says #5.
  castle::Visit.Ogre_Uses = 4;
  Add_Keys("4");
  // The result is not checked, because the fight gets no keys of its own and the test is only
  // about what comes before it.
  Run_Until_End([] { castle::Castle_Menu(); });
  EXPECT_EQ(castle::Visit.Ogre_Uses, 5);
  EXPECT_NE(Shown().find("  NOTICE:  Players are allowed to use the Ogre Fight \r\n"
                         "  event 5 times per visit. \r\n"
                         "\r\n"
                         "  This will be Ogre Fight Event usage #5.\r\n"),
            std::string::npos);
}

class Castle_Menu_Board_Test : public Menus_Test, public ::testing::WithParamInterface<bool> {};

TEST_P(Castle_Menu_Board_Test, Option8IsListedOnlyOnTheTestBoard) {
  data::Config.Test_Board = GetParam();
  // No keys are queued: the menu is drawn once and the run ends at its prompt.
  EXPECT_EQ(Run_Until_End([] { castle::Castle_Menu(); }), 0);
  std::string text = Shown();
  EXPECT_NE(text.find("  You pull open the old, rusted gate, and enter the Castle.\r\n"),
            std::string::npos);
  // The prompt names 8 on both kinds of board; only the line that describes the option depends on
  // the setting.
  EXPECT_NE(text.find("    X: Run back to Town  (Skips normal exit stuff) \r\n"
                      + std::string(GetParam() ? "    8: Execute Adopt Child. \r\n" : "") +
                      "\r\n  What is your choice? [1,2,3,4,5,6,8,Q,X] "),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Execute Adopt Child") != std::string::npos, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Boards, Castle_Menu_Board_Test, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "test_board" : "other_board"; });

TEST_F(Menus_Test, KeysOutsideTheSetAreIgnoredAndLettersWorkInEitherCase) {
  // The first three keys are not in the menu's set. The v is, and it is echoed as a capital.
  Add_Keys("z7ev");
  Run_Until_End([] { castle::Castle_Menu(); });
  std::string text = Shown();
  // The echo follows the prompt on its line; only the accepted key is echoed.
  EXPECT_NE(text.find("  What is your choice? [1,2,3,4,5,6,8,Q,X]   V\r\n"), std::string::npos)
      << text;
  // Ignored keys are looked for in both cases, since an echo could show them as typed or as
  // capitals.
  for (const char* ignored : {"  Z\r\n", "  7\r\n", "  E\r\n", "  z\r\n", "  e\r\n"})
    EXPECT_EQ(text.find(ignored), std::string::npos) << ignored;
  EXPECT_NE(text.find("Aldric's Stats"), std::string::npos);
}

TEST_F(Menus_Test, EntranceVShowsTheStatsThenRedrawsTheWholeEntrance) {
  host::Player_Record.Varn_Player.Horse = 1;
  Add_Keys("v   ");  // V, the two pages' MORE, the MORE after them
  EXPECT_EQ(Run_Until_End([] { castle::Entrance_Menu(); }), 0);
  std::string text = Shown();
  EXPECT_EQ(castle::Visit.Greeting_Name, "Aldric");
  EXPECT_TRUE(castle::Visit.Horse_Flag);
  // Two of each: the first display and the redraw after the statistics. The keys are then used up,
  // which ends the run with 0 at the second prompt.
  EXPECT_EQ(Count(text, "  Welcome to the Drevmoor Castle, Aldric\r\n"), 2u);
  EXPECT_EQ(Count(text, "  of a very old-looking, mysterious Castle!  Sounds of wailing can\r\n"), 2u);
  EXPECT_EQ(Count(text, "   [L,Q] - Leave this place. Return to VARN.\r\n"), 2u);
  EXPECT_EQ(Count(text, "     What is your choice?  {EWVLQ} "), 2u);
  EXPECT_EQ(Count(text, "Aldric's Misc. IGM Stats"), 1u);
  size_t reload = text.find("  Reloading IGM's Main Menu screen.\r\n\r\n\r\n  Welcome to");
  EXPECT_NE(reload, std::string::npos) << text;
  // The reload line has to come after the statistics; the search above already ties it to the
  // welcome that follows.
  EXPECT_GT(reload, text.find("Aldric's Misc. IGM Stats"));
}

TEST_F(Menus_Test, EntranceTakesItsKeysInEitherCaseAndIgnoresOthers) {
  Add_Keys("x6e");
  Run_Until_End([] { castle::Entrance_Menu(); });
  std::string text = Shown();
  EXPECT_NE(text.find("     What is your choice?  {EWVLQ}   E\r\n"), std::string::npos) << text;
  EXPECT_EQ(Count(text, "   E\r\n"), 1u);
  EXPECT_NE(text.find("  You pull open the old, rusted gate, and enter the Castle."), std::string::npos);
}

TEST_F(Menus_Test, HorseFlagOnlyForHorse1) {
  // A value of 2 shows that the flag is set by a comparison with 1, not by any value other than
  // zero. The entrance sets it before its first prompt, so no keys are needed.
  host::Player_Record.Varn_Player.Horse = 2;
  Run_Until_End([] { castle::Entrance_Menu(); });
  EXPECT_FALSE(castle::Visit.Horse_Flag);
}

TEST_F(Menus_Test, DepartSavesBothRecordsAndTheReportAndEndsWith0) {
  platform::Forced_Draws.push_back(0);  // no forest event
  // The file still holds 1850 gold, so finding 5555 there later proves that the departure saved
  // the record.
  host::Player_Record.Varn_Player.Gold = 5555;
  // The saved byte must be 1 although memory holds 0 here, so the departure has to turn it on
  // before it writes.
  host::Player_Record.Varn_Player.On_Now = 0;
  data::Player_Db.Igm_Player.Gold_Today = 777;
  Add_Keys(" ");
  EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
  EXPECT_TRUE(castle::Visit.Departing);
  std::string varn = Read_File(host::Paths.Player_Dat_Path);
  ASSERT_EQ(varn.size(), 236u);
  EXPECT_EQ(Int32_At(varn, 109), 5555);
  EXPECT_EQ(static_cast<uint8_t>(varn[170]), 1);
  std::string igm = Read_File(host::Player_Db_Path());
  // The check guards the read of the four bytes at offset 88 that follows.
  ASSERT_GE(igm.size(), 100u);
  EXPECT_EQ(Int32_At(igm, 88), 777);
  EXPECT_TRUE(File_There(host::Usage_Report_Path()));

  std::string text = Shown();
  EXPECT_NE(text.find("  As you depart the Castle Grounds, you somehow feel assured \r\n"
                      "  that the dreaded Red Dragon's Poop will not ensare you ...\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("  Checking your VARN stats for Negative/Over-Range values ...\r\n"),
            std::string::npos);
  // The fixture's player is neither the sysop nor on the test board, so no questions are asked.
  EXPECT_EQ(text.find("Do you wish to see"), std::string::npos);
  size_t thanks = text.find("\r\n  Thanks for using The Drevmoor Castle VARN IGM today. \r\n");
  EXPECT_NE(thanks, std::string::npos);
  EXPECT_NE(text.find("  will have the courage to risk exploring the Castle again. \r\n\r\n", thanks),
            std::string::npos);
}

TEST_F(Menus_Test, DepartMeetsTheForestEventOnADrawOf1OrWhenForced) {
  struct Case { uint32_t draw; bool forced; bool event; };
  // Without the force flag only a draw of 1 brings the event. With it, draws of 0 and 2 bring it
  // too.
  const Case cases[] = {{0, false, false}, {1, false, true}, {2, false, false}, {0, true, true},
                        {2, true, true}};
  for (const Case& c : cases) {
    Install_Fake_Door(" ");
    castle::Visit.Forced_Forest_Event = c.forced;
    // Assigning the list, rather than adding to it, drops a value left over from the case before;
    // without an event the second draw is not used.
    platform::Forced_Draws = {c.draw, 0};  // the event's own draw: the lesson learned
    EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
    std::string text = Shown();
    EXPECT_EQ(text.find("Weird Event in the Forest") != std::string::npos, c.event)
        << c.draw << " " << c.forced;
    // The assurance is the counterpart of the event: exactly one of the two texts must appear in
    // each case.
    EXPECT_EQ(text.find("will not ensare you") == std::string::npos, c.event)
        << c.draw << " " << c.forced;
  }
}

TEST_F(Menus_Test, DepartOfADeadPlayerDrawsNoForestEvent) {
  // Both the force flag and the draw of 1 would bring the event to a living player, so only the
  // death can be what prevents it.
  host::Player_Record.Varn_Player.Dead = 5;
  castle::Visit.Forced_Forest_Event = true;
  platform::Forced_Draws.push_back(1);
  Add_Keys(" ");
  EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
  EXPECT_EQ(platform::Forced_Draws.size(), 1u) << "no draw is made for a dead player";
  std::string text = Shown();
  EXPECT_EQ(text.find("feel assured"), std::string::npos);
  EXPECT_NE(text.find("Thanks for using The Drevmoor Castle"), std::string::npos);
}

struct Question_Case {
  const char* name;
  bool sysop, test_board;
  uint8_t visits;
  bool asked;
};

// GoogleTest finds this function through the type of its argument, so it must stay in the same
// namespace as the struct. Failures then show the name of the case instead of its raw bytes.
void PrintTo(const Question_Case& c, std::ostream* os) { *os << c.name; }

class Depart_Question_Test : public Menus_Test, public ::testing::WithParamInterface<Question_Case> {};

TEST_P(Depart_Question_Test, AskedOnlyOfTheSysopOrOnTheTestBoardWithinTheLimit) {
  const Question_Case& c = GetParam();
  data::Config.Sysop_Playing = c.sysop;
  data::Config.Test_Board = c.test_board;
  data::Player_Db.Igm_Player.Visits_Today = c.visits;
  // A draw of 2 keeps the forest event, and the draw and key it would need, out of the run.
  platform::Forced_Draws.push_back(2);
  // The two Enters take the default answer, No, for both questions; the space is for the last
  // pause.
  Add_Keys("\r\r ");
  EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
  std::string text = Shown();
  // One long string fixes the order as well as the wording: statistics first, then the reports,
  // then the thanks, with nothing between them.
  std::string both =
      "\r\n  Do you wish to see the Stats Screen? [y/N] No\r\n"
      "\r\n    Skipping display of your final VARN/IGM Stats.\r\n"
      "\r\n  Do you wish to see the IGM Usage Reports? [y/N] No\r\n"
      "\r\n    Skipping display of the IGM Usage Reports.\r\n"
      "\r\n  Thanks for using";
  if (c.asked) {
    EXPECT_NE(text.find(both), std::string::npos) << text;
  } else {
    EXPECT_EQ(text.find("Do you wish to see"), std::string::npos) << text;
  }
}

// Being the sysop or being on the test board is enough by itself, and a visit count equal to the
// limit of 3 still qualifies. The last case has both but is on visit 4, and the limit wins.
INSTANTIATE_TEST_SUITE_P(
    Who, Depart_Question_Test,
    ::testing::Values(Question_Case{"sysop", true, false, 1, true},
                      Question_Case{"test_board", false, true, 3, true},
                      Question_Case{"ordinary_player", false, false, 1, false},
                      Question_Case{"refused_sysop_on_test_board", true, true, 4, false}),
    [](const ::testing::TestParamInfo<Question_Case>& info) { return std::string(info.param.name); });

TEST_F(Menus_Test, DepartYesShowsTheStatsWithTheDepartingHorse) {
  data::Config.Sysop_Playing = true;
  host::Player_Record.Varn_Player.Horse = 1;
  platform::Forced_Draws.push_back(0);
  Add_Keys("y  n ");  // yes, the two pages' MORE, no reports, the last MORE
  EXPECT_EQ(Run_Until_End([] { castle::Depart(); }), 0);
  std::string text = Shown();
  size_t yes = text.find("Do you wish to see the Stats Screen? [y/N] Yes\r\n");
  ASSERT_NE(yes, std::string::npos) << text;
  // The search starts at the answer, so the line must come from the screen that the Yes opened.
  // Riding needs both the horse and the departing flag, which this test leaves for the departure
  // to set.
  EXPECT_NE(text.find("  You are departing the Drevmoor Castle, riding your Horse.", yes),
            std::string::npos);
  EXPECT_NE(text.find("Aldric's Misc. IGM Stats", yes), std::string::npos);
  EXPECT_NE(text.find("IGM Usage Reports? [y/N] No\r\n\r\n    Skipping display of the IGM Usage Reports."),
            std::string::npos);
}

}  // namespace
