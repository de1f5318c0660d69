// The configuration file: the visit limit and its repair, directories from another
// installation replaced with one rewrite and one MORE, a missing or short file, and the
// test-board and sysop switches.
#include "data/config.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/entry.h"
#include "platform/files/drive_table.h"
#include "support/test_support.h"

namespace {

using test_support::Count;
using test_support::Door_Output;
using test_support::Read_File;
using test_support::Scratch_Module_Dir;
using test_support::Scratch_Varn_Dir;
using test_support::Strip_Ansi;
using test_support::Write_File;

// Each test writes DREVMOOR.DAT into the scratch module directory, runs Read_Config through Read,
// and then looks at three things: the values in data::Config, the bytes of the file, and the text
// the caller saw. Comparing the file with its content before the read shows whether it was
// repaired.
class Config : public test_support::Door_Test {
 protected:
  void SetUp() override {
    // The base comes first: it makes the scratch directory that path is built from, and it resets
    // Player_Record, which would wipe a name set earlier.
    Door_Test::SetUp();
    path = Scratch_Module_Dir() + "DREVMOOR.DAT";
    host::Player_Record.Varn_Player.Name = "Knight";
  }
  // Writes the six lines in the file's order: VARN directory, IGM directory, the sysop's real
  // name, the sysop's name in VARN, the board's name, the visit limit. The real name is the same
  // in all tests that use this.
  void Write_Config_File(const std::string& varn, const std::string& igm, const std::string& max,
                         const std::string& sysop = "Sysop", const std::string& bbs = "The Board") {
    Write_File(path, varn + "\r\n" + igm + "\r\n" + "SYSOP REAL\r\n" + sysop + "\r\n" + bbs + "\r\n" + max + "\r\n");
  }
  // The whole file as a repair should leave it: the directories in use and the default names of
  // Write_Config_File. It fits only tests that kept those defaults.
  std::string Good(const std::string& max) {
    return Scratch_Varn_Dir() + "\r\n" + Scratch_Module_Dir() + "\r\nSYSOP REAL\r\nSysop\r\nThe Board\r\n" + max + "\r\n";
  }
  // Gives -1 when Read_Config returned and the visit can go on, or the exit code when it ended the
  // program.
  int Read() { return test_support::Run_Until_End([] { data::Read_Config(); }); }
  std::string path;
};

TEST_F(Config, AFittingFileIsReadAndLeftAlone) {
  Write_Config_File(Scratch_Varn_Dir(), Scratch_Module_Dir(), "3");
  std::string before = Read_File(path);
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(data::Config.Igm_Config.Max_Visits, 3);
  EXPECT_EQ(data::Config.Igm_Config.Sysop_Real_Name, "SYSOP REAL");
  EXPECT_EQ(data::Config.Igm_Config.Bbs_Name, "The Board");
  EXPECT_EQ(Read_File(path), before);
  EXPECT_EQ(Strip_Ansi(Door_Output()), "");
  EXPECT_FALSE(data::Config.Config_Changed);
}

TEST_F(Config, VisitLimitAboveTenBecomesTenAndIsWritten) {
  Write_Config_File(Scratch_Varn_Dir(), Scratch_Module_Dir(), "12");
  // The key answers the MORE prompt that follows a notice. Tests that expect no repair script no
  // key.
  test_support::Add_Keys("x");
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(data::Config.Igm_Config.Max_Visits, 10);
  EXPECT_EQ(Read_File(path), Good("10"));
  std::string text = Strip_Ansi(Door_Output());
  EXPECT_EQ(Count(text, "  NOTICE:  Reset Invalid Visits/Day Limit config value to 10."), 1u);
  EXPECT_EQ(Count(text, "MORE"), 1u);
  // The rewrite left nothing beside the file.
  size_t entries = 0;
  // Each regular file adds 1, so the expected count of 1 is DREVMOOR.DAT itself; a leftover
  // temporary file would make it 2.
  for (auto& e : std::filesystem::directory_iterator(Scratch_Module_Dir())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);
}

// The cut to eight bits comes before the check against ten: 256 becomes 0 and is accepted, while
// 300 becomes 44, which is above ten, so it is set to 10 and written. Text without leading digits
// counts as 0, and "7 visits" as 7.
TEST_F(Config, VisitLimitKeepsOnlyItsLowEightBits) {
  struct Case {
    const char* line;
    int expected;
    bool rewritten;
  };
  const Case cases[] = {{"0", 0, false}, {"256", 0, false}, {"300", 10, true}, {"", 0, false},
                        {"abc", 0, false}, {"7 visits", 7, false}, {"10", 10, false}, {"11", 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Write_Config_File(Scratch_Varn_Dir(), Scratch_Module_Dir(), c.line);
    std::string before = Read_File(path);
    // A new door for each case, so that a key left unread by a case without a MORE does not carry
    // over to the next one.
    test_support::Install_Fake_Door("x");
    EXPECT_EQ(Read(), -1);
    EXPECT_EQ(data::Config.Igm_Config.Max_Visits, c.expected);
    // Checks both ways: a corrected limit must reach the disk, and an accepted one must leave the
    // file as it is, even where the value read differs from the text, as with "256".
    EXPECT_EQ(Read_File(path) != before, c.rewritten);
  }
}

TEST_F(Config, AFileFromAnotherInstallationGetsBothNoticesOneRewriteOneMore) {
  Write_Config_File("C:\\VARN\\", "C:\\VARN\\DREV\\", "5");
  test_support::Add_Keys("x");
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(data::Config.Igm_Config.Igm_Path, host::Paths.Igm_Dir);
  EXPECT_EQ(data::Config.Igm_Config.Varn_Path, host::Paths.Varn_Dir);
  EXPECT_EQ(Read_File(path), Good("5"));
  std::string text = Strip_Ansi(Door_Output());
  // In the order they must appear: the IGM directory's notices come before VARN's, although the
  // file has the VARN line first.
  const std::string lines[] = {
      "  ERROR:  Invalid IGM Directory Path detected in DREVMOOR.DAT.",
      "  IGM Path reset to:  " + host::Paths.Igm_Dir,
      "  IGM Config File rewritten to use corrected IGM Path.",
      "  ERROR:  Invalid VARN Directory Path detected in DREVMOOR.DAT.",
      "  VARN Path reset to:  " + host::Paths.Varn_Dir,
      "  IGM Config File rewritten to use corrected VARN Path.",
  };
  EXPECT_EQ(test_support::First_Out_Of_Order(text, lines), "");
  EXPECT_EQ(Count(text, "MORE"), 1u);
  // The rewrite clears the flag, so no change is left waiting to be written.
  EXPECT_FALSE(data::Config.Config_Changed);
}

TEST_F(Config, PathsDifferingOnlyInLetterCaseMatchButAMissingSeparatorDoesNot) {
  std::string igm = Scratch_Module_Dir();
  // Cuts the last character of the VARN line, its "/"; the IGM line stays correct.
  Write_Config_File(Scratch_Varn_Dir().substr(0, Scratch_Varn_Dir().size() - 1), test_support::Scratch_Module_Dir(), "3");
  // Only the VARN line lost its separator: only its notice appears.
  test_support::Add_Keys("x");
  EXPECT_EQ(Read(), -1);
  std::string text = Strip_Ansi(Door_Output());
  EXPECT_EQ(Count(text, "Invalid IGM Directory Path"), 0u);
  EXPECT_EQ(Count(text, "Invalid VARN Directory Path"), 1u);
  EXPECT_EQ(data::Config.Igm_Config.Varn_Path, Scratch_Varn_Dir());

  // The second half uses the same directory in capitals. On Linux that would be another directory
  // on disk, but the comparison of the two names ignores letter case.
  std::string upper = igm;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Write_Config_File(Scratch_Varn_Dir(), upper, "3");
  // The VARN notice of the first half must go, or the count of "Invalid" below would find it.
  test_support::Clear_Door_Output();
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(Count(Strip_Ansi(Door_Output()), "Invalid"), 0u);
}

TEST_F(Config, DosDirectoriesThatTheDriveTableMapsHereAreKeptAsWritten) {
  // A board moved from DOS: drive C: is the scratch installation, and VARN started the
  // module with /GC:\VARN.
  const std::string root = Scratch_Module_Dir().substr(0, Scratch_Module_Dir().size() - 8);
  platform::Drives = platform::Parse_Drive_Lines("C: " + root + "\r\n");
  // Only VARN's directory in use is in DOS form; the module's own stays in Linux form. The cases
  // therefore cover a comparison of like forms and one across forms.
  host::Paths.Varn_Dir = "C:\\VARN\\";
  struct Case {
    const char* name;
    std::string varn, igm;
    size_t igm_notices, varn_notices;
  } cases[] = {
      {"both in DOS form", "C:\\VARN\\", "C:\\MODULE\\", 0, 0},
      {"any letter case", "c:\\varn\\", "c:/module/", 0, 0},
      {"VARN's in Linux form, /G in DOS form", Scratch_Varn_Dir(), "C:\\MODULE\\", 0, 0},
      {"a separator missing", "C:\\VARN\\", "C:\\MODULE", 1, 0},
      {"another directory", "C:\\MODULE\\", "C:\\VARN\\", 1, 1},
      // A drive that the table cannot map names neither: repaired, and the visit goes on.
      {"an unmapped drive", "E:\\VARN\\", "E:\\MODULE\\", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write_Config_File(c.varn, c.igm, "3");
    const std::string before = Read_File(path);
    test_support::Clear_Door_Output();
    test_support::Add_Keys("x");
    EXPECT_EQ(Read(), -1);
    const std::string text = Strip_Ansi(Door_Output());
    EXPECT_EQ(Count(text, "Invalid IGM Directory Path"), c.igm_notices);
    EXPECT_EQ(Count(text, "Invalid VARN Directory Path"), c.varn_notices);
    // The file may change exactly when a notice was shown: a silent rewrite fails here, and so
    // does a notice without one.
    EXPECT_EQ(Read_File(path) == before, c.igm_notices + c.varn_notices == 0);
  }
  // Looks at the state after the last case, the unmapped drive: each directory was replaced in the
  // form in which it is in use, so VARN's stays in DOS form.
  EXPECT_EQ(data::Config.Igm_Config.Igm_Path, Scratch_Module_Dir());
  EXPECT_EQ(data::Config.Igm_Config.Varn_Path, "C:\\VARN\\");
}

TEST_F(Config, DirectoriesLongerThanTheFileHoldsAreRepairedOnce) {
  // The file keeps 100 characters of each directory; a deeper installation must not be
  // "repaired" again at every visit.
  const std::string deep = Scratch_Module_Dir() + std::string(110, 'd') + "/";
  // Only the module's directory is created, because the configuration file lies in it. VARN's long
  // directory is needed just as a name.
  std::filesystem::create_directories(deep);
  host::Paths.Igm_Dir = deep;
  host::Paths.Varn_Dir = Scratch_Varn_Dir() + std::string(120, 'v') + "/";
  path = deep + "DREVMOOR.DAT";
  Write_Config_File("C:\\VARN\\", "C:\\VARN\\DREV\\", "3");
  test_support::Add_Keys("x");
  EXPECT_EQ(Read(), -1);
  std::string text = Strip_Ansi(Door_Output());
  // The notice shows the directory in full, while the value kept and stored is cut to 100
  // characters.
  EXPECT_NE(text.find("  IGM Path reset to:  " + deep), std::string::npos);
  EXPECT_NE(text.find("  VARN Path reset to:  " + host::Paths.Varn_Dir), std::string::npos);
  EXPECT_EQ(data::Config.Igm_Config.Igm_Path, deep.substr(0, 100));
  EXPECT_EQ(data::Config.Igm_Config.Varn_Path, host::Paths.Varn_Dir.substr(0, 100));

  // The second read compares a stored name of 100 characters with a longer one in use. It must
  // accept the cut name, or each visit would bring the notices and the rewrite again.
  const std::string written = Read_File(path);
  test_support::Clear_Door_Output();
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(Strip_Ansi(Door_Output()), "");
  EXPECT_EQ(Read_File(path), written);
}

TEST_F(Config, AByteOrderMarkAndBlanksAroundTheLinesAreNoPartOfTheValues) {
  // As an editor on another system saves it, or a sysop types it by hand.
  Write_File(path, "\xEF\xBB\xBF" + Scratch_Varn_Dir() + " \r\n\t" + Scratch_Module_Dir() +
                       "\r\n SYSOP REAL\r\n Knight \r\n Castle Brenhal\t\r\n 7 \r\n");
  // The marks and blanks are ignored in reading but not cleaned out of the file, so the bytes must
  // be the same afterwards.
  const std::string before = Read_File(path);
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(Strip_Ansi(Door_Output()), "") << "nothing to repair";
  EXPECT_EQ(Read_File(path), before);
  EXPECT_EQ(data::Config.Igm_Config.Varn_Path, Scratch_Varn_Dir());
  EXPECT_EQ(data::Config.Igm_Config.Sysop_Real_Name, "SYSOP REAL");
  EXPECT_EQ(data::Config.Igm_Config.Max_Visits, 7);
  // Both switches depend on the trimming: the board's name must match without its space and tab,
  // and " Knight " must match the player's name from SetUp.
  EXPECT_TRUE(data::Config.Test_Board);
  EXPECT_TRUE(data::Config.Sysop_Playing);
}

TEST_F(Config, TheDirectoryInUseIsStoredWholeNeverEmptyAndADrivesRootIsItsDirectory) {
  const std::string here = std::filesystem::current_path().string() + "/";
  const std::string varn = Scratch_Varn_Dir();
  // D: stands for the scratch VARN directory, so "D:", "D:\\" and its Linux path all name the same
  // place, and none of them calls for a repair when another is in use.
  platform::Drives = platform::Parse_Drive_Lines("D: " + varn + "\r\n");
  struct Case {
    const char* name;
    std::string in_use, stored;  // VARN's directory from /G, and as DREVMOOR.DAT holds it
    std::string written;         // what the repair stores; empty: no repair
  } cases[] = {
      {"/GD: and its root stored", "D:", "D:\\", ""},
      {"/GD:\\ and the drive stored", "D:\\", "D:", ""},
      {"/GD:\\ and the drive's directory stored", "D:\\", varn, ""},
      {"/GD: for another directory stored", "D:", "/srv/elsewhere/", "D:"},
      {"no /G: the current directory, in full", "", "D:\\", here},
      {"the current directory stored in full", "", here, ""},
      {"a relative /G, in full", "VARN/", "D:\\", here + "VARN/"},
      {"a DOS /G with slashes, in DOS form", "c:/old/varn/", "D:\\", "C:\\OLD\\VARN\\"},
  };
  // Takes each case through up to two visits. With "VARN/" in use and "D:\\" stored, the names
  // differ, so the first read stores the current directory plus "VARN/"; the second must find that
  // this is the directory in use.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Paths.Varn_Dir = c.in_use;
    Write_Config_File(c.stored, Scratch_Module_Dir(), "3");
    const std::string before = Read_File(path);
    // The new door also clears the output, so the notice searched for below can only come from
    // this case.
    test_support::Install_Fake_Door("x");
    EXPECT_EQ(Read(), -1);
    if (c.written.empty()) {
      EXPECT_EQ(Read_File(path), before);
      continue;
    }
    EXPECT_EQ(data::Config.Igm_Config.Varn_Path, c.written);
    EXPECT_NE(Strip_Ansi(Door_Output()).find("  VARN Path reset to:  " + c.written), std::string::npos);
    // Stored so, it names the directory in use at the next visit: no repair again.
    const std::string written = Read_File(path);
    // A key is scripted here as well, so that an unwanted second repair would get past its MORE
    // and show up as a changed file.
    test_support::Install_Fake_Door("x");
    EXPECT_EQ(Read(), -1);
    EXPECT_EQ(Read_File(path), written);
  }
}

// Only the VARN line is there, and it fits. The missing IGM line reads as empty, which is no
// match, so that directory is repaired; the rewrite then fills the file up to six lines, with
// three empty names and a limit of 0.
TEST_F(Config, ShortFileReadsMissingLinesAsEmpty) {
  Write_File(path, Scratch_Varn_Dir() + "\r\n");
  test_support::Add_Keys("x");
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(data::Config.Igm_Config.Max_Visits, 0);
  EXPECT_EQ(data::Config.Igm_Config.Igm_Path, Scratch_Module_Dir());
  EXPECT_EQ(Read_File(path), Scratch_Varn_Dir() + "\r\n" + Scratch_Module_Dir() + "\r\n\r\n\r\n\r\n0\r\n");
}

// The sysop's name keeps 20 of its 30 characters and the board's name 50 of its 70. Each cut line
// still ends where it did, so the fields after it are not shifted.
TEST_F(Config, LongLinesAreCutToTheirFields) {
  Write_Config_File(Scratch_Varn_Dir(), Scratch_Module_Dir(), "3", std::string(30, 'S'), std::string(70, 'B'));
  EXPECT_EQ(Read(), -1);
  EXPECT_EQ(data::Config.Igm_Config.Sysop_Varn_Name, std::string(20, 'S'));
  EXPECT_EQ(data::Config.Igm_Config.Bbs_Name, std::string(50, 'B'));
}

TEST_F(Config, MissingFileEndsTheVisitWithItsMessages) {
  // No file was written, so Read_Config ends the program. The 0 is the exit code of that end; a
  // normal return would give -1.
  EXPECT_EQ(Read(), 0);
  std::string text = Strip_Ansi(Door_Output());
  const std::string lines[] = {
      "  Drevmoor Castle:  Read_Config Error: ",
      "  The IGM was unable to find the DREVMOOR.DAT IGM config file!",
      "    Searched for:  " + path,
      "    Please notify your sysop that the IGM needs to be re-installed.",
      "  Returning you to VARN's Other Places Menu now.",
  };
  EXPECT_EQ(test_support::First_Out_Of_Order(text, lines), "");
}

// The board's name must match whole but in any letter case, so "Castle Brenhal BBS" does not
// count. In the player's name the pairs "`@" and "`!" are skipped before the comparison, which
// leaves "Knight".
TEST_F(Config, TestBoardAndSysopSwitches) {
  struct Case {
    const char* bbs;
    const char* sysop;
    const char* player;
    bool test_board;
    bool sysop_playing;
  };
  const Case cases[] = {
      {"Castle Brenhal", "Sysop", "Knight", true, false},
      {"CASTLE BRENHAL", "Sysop", "Knight", true, false},
      {"Castle Brenhal BBS", "Sysop", "Knight", false, false},
      {"The Board", "Knight", "knight", false, true},
      {"The Board", "kNiGhT", "`@Kni`!ght", false, true},
      {"The Board", "Knight", "Knight2", false, false},
  };
  // The state is not reset between the cases, so a false after a true also shows that a read
  // switches the flag off again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bbs) + " / " + c.player);
    Write_Config_File(Scratch_Varn_Dir(), Scratch_Module_Dir(), "3", c.sysop, c.bbs);
    host::Player_Record.Varn_Player.Name = c.player;
    EXPECT_EQ(Read(), -1);
    EXPECT_EQ(data::Config.Test_Board, c.test_board);
    EXPECT_EQ(data::Config.Sysop_Playing, c.sysop_playing);
  }
}

TEST_F(Config, WriteConfigCapsTheLimitAndWritesSixLines) {
  // The directories here differ from those in use, yet the file is expected at the scratch path:
  // Write_Config stores these two values but does not use them to find its file.
  data::Config.Igm_Config = {"V\\", "I\\", "REAL", "Handle", "BBS", 42};
  // Set by hand, so that the false checked below proves that the write cleared it.
  data::Config.Config_Changed = true;
  data::Write_Config();
  EXPECT_EQ(Read_File(path), "V\\\r\nI\\\r\nREAL\r\nHandle\r\nBBS\r\n10\r\n");
  // The cap reaches the value in memory too, so the running visit and the file agree on 10 instead
  // of 42.
  EXPECT_EQ(data::Config.Igm_Config.Max_Visits, 10);
  EXPECT_FALSE(data::Config.Config_Changed);
  EXPECT_FALSE(test_support::File_There(Scratch_Module_Dir() + "DREVMOOR.DAX"));
}

}  // namespace
