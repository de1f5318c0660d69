// VARN's node information file: short and long files, the values handed to the door kit,
// the fairy and minutes written back, a missing file, and the host interface's exit step.
#include "host/node_info.h"

#include <vector>

#include "host/news.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "platform/files/dos_errors.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using test_support::Read_File;
using test_support::Write_File;

// Joins the lines as VARN's files hold them, each one ended by CR LF, the last included.
std::string Lines(const std::vector<std::string>& lines) { return platform::Dos_Lines(lines); }

// Node 1 and the scratch game path together make INFO.1 in the scratch directory the file that
// Read_Node_Info looks for.
class Node_Info_Test : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    // PLAYER.DAT with 256 players, each named by its number.
    std::string players;
    for (int i = 0; i < 256; ++i) {
      std::array<uint8_t, host::Varn_Record_Size> b{};
      std::string name = "P" + std::to_string(i);
      // The name is stored as a length byte followed by its characters: "P17" becomes 3, 'P', '1',
      // '7'.
      b[0] = static_cast<uint8_t>(name.size());
      std::copy(name.begin(), name.end(), b.begin() + 1);
      players.append(b.begin(), b.end());
    }
    Write_File(Varn("PLAYER.DAT"), players);
    door::Session.Door_Node = 1;
    door::Session.Door_Game_Path = test_support::Scratch_Varn_Dir();
  }
  std::string Varn(const std::string& name) { return test_support::Scratch_Varn_Dir() + name; }
  std::string Info() { return Varn("INFO.1"); }
};

TEST_F(Node_Info_Test, NineLineFile) {
  Write_File(Info(), Lines({"17", "AB", "RIP yes", "FAIRY YES", "45", "Zeke Tester", "Zeke", "Tester", "0"}));
  host::Read_Node_Info();

  EXPECT_EQ(host::Paths.Node_Info_Path, Info());
  // The kit gets the bare file name in lower case, while Node_Info_Path keeps the directory and
  // the upper case.
  EXPECT_EQ(door::Session.Door_Drop_File, "info.1");
  EXPECT_EQ(host::Node_Info.Player_Record_No, 17);
  EXPECT_TRUE(host::Node_Info.Rip_Mode);
  EXPECT_TRUE(host::Node_Info.Has_Fairy);
  EXPECT_EQ(host::Node_Info.Info_Minutes, 45);
  EXPECT_EQ(door::Session.Door_Time_Limit, 45);
  EXPECT_EQ(door::Session.Door_User_Name, "Zeke Tester");
  EXPECT_EQ(door::Session.Door_User_Alias, "Zeke Tester");
  EXPECT_EQ(door::Session.Door_First_Name, "Zeke");
  EXPECT_EQ(door::Session.Door_Last_Name, "Tester");
  EXPECT_EQ(door::Session.Door_Port, 0);
  EXPECT_TRUE(door::Session.Door_Local);
  EXPECT_TRUE(host::Node_Info.Clean_Mode) << "an empty line 14 means clean mode on";
  EXPECT_EQ(door::Session.Door_Node, 1);
  EXPECT_TRUE(host::Player_Record.Host_Record_Read);
  EXPECT_EQ(host::Player_Record.Varn_Player.Name, "P17");
  EXPECT_EQ(host::Paths.Player_Dat_Path, Varn("PLAYER.DAT"));
  EXPECT_EQ(host::Paths.News_Path, Varn("LOGNOW.TXT"));

  // The clock has not moved since the read, so the minutes go back as the same 45. "RIP yes"
  // returns in capitals because the line is built anew from the flag.
  host::Write_Node_Info();
  EXPECT_EQ(Read_File(Info()), Lines({"17", "AB", "RIP YES", "FAIRY YES", "45", "Zeke Tester", "Zeke",
                                      "Tester", "0", "0", "0", "", "", "CLEAN MODE ON"}));
}

TEST_F(Node_Info_Test, SixteenLineFile) {
  const std::string line_13 = "  kept as it was, blanks and all  ";
  Write_File(Info(), Lines({"3", "ABCD", "RIP NO", "FAIRY NO", "120", "Ann Other",
                            "Annabelle-Josephine-Mary", "Other", "2", "123456", "38400",
                            "123456789", line_13, "clean mode off", "LINE 15", "LINE 16"}));
  host::Read_Node_Info();
  EXPECT_EQ(host::Node_Info.Player_Record_No, 3);
  EXPECT_FALSE(host::Node_Info.Rip_Mode);
  EXPECT_FALSE(host::Node_Info.Has_Fairy);
  EXPECT_EQ(door::Session.Door_Port, 2);
  EXPECT_FALSE(door::Session.Door_Local);
  EXPECT_EQ(door::Session.Door_Kept_Number, 123456);
  EXPECT_EQ(door::Session.Door_Speed, 38400);
  // The first name has 24 characters and is cut to 20, which ends it at the second hyphen.
  EXPECT_EQ(door::Session.Door_First_Name, "Annabelle-Josephine-");
  EXPECT_FALSE(host::Node_Info.Clean_Mode);

  host::Write_Node_Info();
  EXPECT_EQ(Read_File(Info()), Lines({"3", "AB", "RIP NO", "FAIRY NO", "120", "Ann Other",
                                      "Annabelle-Josephine-", "Other", "2", "123456", "38400",
                                      "12345678", line_13, "CLEAN MODE OFF"}));
}

TEST_F(Node_Info_Test, FairyIsReadFromAnyYesAndWrittenBackAsItIsAtTheEnd) {
  struct Case {
    const char* line_4;
    bool fairy;
  } cases[] = {
      {"FAIRY YES", true}, {"fairy yes", true}, {"yEs", true}, {"EYESORE", true},
      {"FAIRY NO", false}, {"", false},         {"Y E S", false},
  };
  for (const auto& c : cases) {
    Write_File(Info(), Lines({"0", "", "", c.line_4, "30"}));
    host::Read_Node_Info();
    EXPECT_EQ(host::Node_Info.Has_Fairy, c.fairy) << c.line_4;
    // What is written follows the flag at that moment and not the line that was read, so both
    // values are tried after every reading.
    for (bool at_end : {true, false}) {
      host::Node_Info.Has_Fairy = at_end;
      host::Write_Node_Info();
      std::vector<std::string> lines;
      ASSERT_EQ(platform::Read_Text_Lines(Info(), lines), platform::Dos_Ok);
      ASSERT_EQ(lines.size(), 14u);
      EXPECT_EQ(lines[3], at_end ? "FAIRY YES" : "FAIRY NO") << c.line_4;
    }
  }
}

// The name has three limits: 50 characters in the node information, 30 as the kit's user name and
// 20 as its alias. The file is written from the longest of them, so the kit's shorter copies cost
// VARN nothing.
TEST_F(Node_Info_Test, LongUserNameIsCutTo50AndHandedToTheKitCutTo30And20) {
  const std::string name(60, 'n');
  Write_File(Info(), Lines({"0", "", "", "", "30", name}));
  host::Read_Node_Info();
  EXPECT_EQ(host::Node_Info.Info_User_Name, name.substr(0, 50));
  EXPECT_EQ(door::Session.Door_User_Name, name.substr(0, 30));
  EXPECT_EQ(door::Session.Door_User_Alias, name.substr(0, 20));
  host::Write_Node_Info();
  std::vector<std::string> lines;
  ASSERT_EQ(platform::Read_Text_Lines(Info(), lines), platform::Dos_Ok);
  EXPECT_EQ(lines.at(5), name.substr(0, 50));
}

// Blanks around the number are ignored, but the rest must be a whole number from 0 to 255.
// Anything else gives 255 and is not wrapped into a byte: 256 does not become 0, nor -5 become
// 251.
TEST_F(Node_Info_Test, RecordNumberLine) {
  struct Case {
    const char* line_1;
    int record;
  } cases[] = {
      {"0", 0}, {"7", 7}, {" 42 ", 42}, {"255", 255}, {"abc", 255}, {"-1", 255},
      {"", 255}, {"12x", 255}, {"256", 255}, {"-5", 255},
  };
  for (const auto& c : cases) {
    Write_File(Info(), Lines({c.line_1, "", "", "", "30"}));
    host::Read_Node_Info();
    EXPECT_EQ(host::Node_Info.Player_Record_No, c.record) << "'" << c.line_1 << "'";
    // The name comes from PLAYER.DAT, so this checks that the record was fetched with the
    // corrected number as well.
    EXPECT_EQ(host::Player_Record.Varn_Player.Name, "P" + std::to_string(c.record))
        << "'" << c.line_1 << "'";
  }
}

TEST_F(Node_Info_Test, MinutesNotANumberCountAsMinusOne) {
  Write_File(Info(), Lines({"0", "", "", "", "lots"}));
  host::Read_Node_Info();
  EXPECT_EQ(host::Node_Info.Info_Minutes, -1);
}

// The program ends with code 0 in spite of the error. Nothing has been read by then, so the exit
// step must neither create an INFO.1 nor touch PLAYER.DAT.
TEST_F(Node_Info_Test, MissingFileIsAFatalErrorAndNoneIsCreatedAtTheEnd) {
  const std::string players = Read_File(Varn("PLAYER.DAT"));
  // The step is registered before the read so that it runs when the read itself ends the program.
  host::Register_Host_Exit_Step();
  EXPECT_EQ(test_support::Run_Until_End(host::Read_Node_Info), 0);
  EXPECT_NE(test_support::Strip_Ansi(test_support::Door_Output())
                .find("ERROR: Error1 opening " + Info() + " File, screaching to program halt!\r\n"),
            std::string::npos);
  EXPECT_FALSE(host::Node_Info.Node_Info_Was_Read);
  EXPECT_FALSE(host::Player_Record.Host_Record_Read);
  EXPECT_FALSE(test_support::File_There(Info()));
  EXPECT_EQ(Read_File(Varn("PLAYER.DAT")), players);
}

// An empty game path gives an empty directory, which leaves the bare name INFO.1, relative to
// wherever the program was started.
TEST_F(Node_Info_Test, ShortGamePathLooksInTheCurrentDirectory) {
  door::Session.Door_Game_Path = "";  // "/GC:\" keeps nothing
  EXPECT_EQ(test_support::Run_Until_End(host::Read_Node_Info), 0);
  EXPECT_EQ(host::Paths.Varn_Dir, "");
  EXPECT_EQ(host::Paths.Node_Info_Path, "INFO.1");
  EXPECT_NE(test_support::Strip_Ansi(test_support::Door_Output()).find("Error1 opening INFO.1 File"),
            std::string::npos);
}

TEST_F(Node_Info_Test, ExitStepWritesTheNodeFileAndThePlayerRecordBack) {
  Write_File(Info(), Lines({"2", "", "", "FAIRY YES", "45", "Zeke", "", "", "0"}));
  host::Register_Host_Exit_Step();
  host::Read_Node_Info();
  // Both values are changed only in memory; the exit step alone has to bring them into the two
  // files.
  host::Node_Info.Has_Fairy = false;  // the castle took it
  host::Player_Record.Varn_Player.Gold = 999;
  // The faked clock moves on by 600,000 ms without any waiting, which takes the 45 minutes down to
  // 35.
  test_support::Fake_Monotonic_Ms() += 10 * 60 * 1000;  // ten minutes in the castle

  EXPECT_EQ(test_support::Run_Until_End([] { door::Door_End(0); }), 0);

  std::vector<std::string> lines;
  ASSERT_EQ(platform::Read_Text_Lines(Info(), lines), platform::Dos_Ok);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], "FAIRY NO");
  EXPECT_EQ(lines[4], "35");
  std::array<uint8_t, host::Varn_Record_Size> record{};
  // Records count from 0, so number 2 is the third one, "P2". The name is checked along with the
  // gold to show that the right record was changed.
  ASSERT_EQ(platform::Read_Record(Varn("PLAYER.DAT"), 2, record), platform::Dos_Ok);
  EXPECT_EQ(host::Decode_Varn_Player(record).Gold, 999);
  EXPECT_EQ(host::Decode_Varn_Player(record).Name, "P2");
}

// A missing separator is added in the style of the path, a backslash after "C:\VARN" and a slash
// after "varn". A bare drive and an empty path stay as they are. The case is kept, so "varn" does
// not become "VARN/".
TEST_F(Node_Info_Test, VarnDirOf) {
  struct Case {
    const char* game_path;
    const char* dir;
  } cases[] = {
      {"", ""},
      {"C:\\VARN", "C:\\VARN\\"},
      {"C:\\VARN\\", "C:\\VARN\\"},
      {"D:", "D:"},
      {"/srv/varn", "/srv/varn/"},
      {"/srv/varn/", "/srv/varn/"},
      {"varn", "varn/"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::Varn_Dir_Of(c.game_path), c.dir) << c.game_path;
}

}  // namespace
