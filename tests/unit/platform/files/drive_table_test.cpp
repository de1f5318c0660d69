// DOS drive letters: DRIVES.CFG's lines, a drive letter put on its directory, the reason a
// drive cannot be mapped, names looked up through the table, and the end (with nothing
// made) for a name on a drive the table cannot map.
#include "platform/files/drive_table.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "support/test_support.h"
#include "unit/platform/files/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Drive_File_Status;
using test_support::Write_File;

// The table under test is the global platform::Drives, which each test fills in its own way:
// parsed from a text by Map, loaded from a directory, or only placed and read later.
class Drive_Table_Test : public test_support::Scratch_Dir_Test {
 protected:
  // The table outlives the fixture, so it is put back to its initial state. Otherwise the next
  // test would start with this one's drives.
  void TearDown() override {
    platform::Drives = platform::Drive_Table_State{};
    Scratch_Dir_Test::TearDown();
  }
  // The table of the text, as if DRIVES.CFG in the scratch directory held it.
  void Map(const std::string& text) {
    // Only the text is parsed and no DRIVES.CFG is written. The parser is not told where the text
    // came from, so the path that the messages quote is filled in afterwards.
    platform::Drives = platform::Parse_Drive_Lines(text);
    platform::Drives.File = root + platform::Drive_File_Name;
  }
  static std::string Directory_Of(char drive) {
    // The letter must be a capital: 'C' gives index 2, while a character below 'A' would wrap
    // round to a huge index.
    return platform::Drives.Directories[static_cast<size_t>(drive - 'A')];
  }
};

TEST_F(Drive_Table_Test, LinesMapDrivesAndTheFirstBadLineMakesTheTableUnusable) {
  struct Case {
    const char* name;
    std::string text;
    Drive_File_Status status;
    // Counted from 1, with comment and blank lines included; 0 means that no line is bad.
    size_t bad_line;
    char repeated;
    std::string c, d;  // the directories of C: and D:
  } cases[] = {
      {"empty", "", Drive_File_Status::Loaded, 0, 0, "", ""},
      {"one line", "C: /srv/bbs\r\n", Drive_File_Status::Loaded, 0, 0, "/srv/bbs", ""},
      {"comments, blanks, tabs, lower case, trailing separators", "; drives\r\n\r\n  c:\t/srv/bbs/  \r\n  ; D: /x\nD: /\n",
       Drive_File_Status::Loaded, 0, 0, "/srv/bbs", "/"},
      {"a blank inside the directory", "C: /srv/my board\n", Drive_File_Status::Loaded, 0, 0, "/srv/my board", ""},
      {"Ctrl-Z ends the text", std::string("C: /a\r\n\x1a") + "rubbish", Drive_File_Status::Loaded, 0, 0, "/a", ""},
      {"a byte-order mark first, as an editor on another system saves it", "\xEF\xBB\xBF" "C: /a\r\nD: /d\r\n",
       Drive_File_Status::Loaded, 0, 0, "/a", "/d"},
      {"a byte-order mark anywhere else", "C: /a\r\n\xEF\xBB\xBF" "D: /d\r\n", Drive_File_Status::Bad_Line, 2, 0, "",
       ""},
      {"no blank after the colon", "C: /a\nD:/b\n", Drive_File_Status::Bad_Line, 2, 0, "", ""},
      {"a relative directory", "C: srv/bbs\n", Drive_File_Status::Bad_Line, 1, 0, "", ""},
      {"no directory", "C:   \n", Drive_File_Status::Bad_Line, 1, 0, "", ""},
      {"no colon", "C /srv\n", Drive_File_Status::Bad_Line, 1, 0, "", ""},
      {"two letters", "CD: /srv\n", Drive_File_Status::Bad_Line, 1, 0, "", ""},
      {"a digit", "1: /srv\n", Drive_File_Status::Bad_Line, 1, 0, "", ""},
      {"emulator syntax", "mount c /srv\n", Drive_File_Status::Bad_Line, 1, 0, "", ""},
      {"a drive twice, in either case", "C: /a\r\n; x\r\nc: /b\r\n", Drive_File_Status::Bad_Line, 3, 'C', "", ""},
      {"good lines before a bad one map nothing", "C: /a\nD: /d\nrubbish\n", Drive_File_Status::Bad_Line, 3, 0,
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole table is replaced for each case, so an empty directory below means that this text
    // mapped nothing, not that something was left from the case before.
    platform::Drives = platform::Parse_Drive_Lines(c.text);
    EXPECT_EQ(platform::Drives.Status, c.status);
    EXPECT_EQ(platform::Drives.Bad_Line, c.bad_line);
    EXPECT_EQ(platform::Drives.Repeated_Drive, c.repeated);
    // Separators at the end of a directory are dropped, "/srv/bbs/" becoming "/srv/bbs", but a
    // lone "/" is kept, since without it nothing would be left of the root directory.
    EXPECT_EQ(Directory_Of('C'), c.c);
    EXPECT_EQ(Directory_Of('D'), c.d);
  }
}

TEST_F(Drive_Table_Test, ADriveLetterIsPutOnItsDirectoryAndTheRestKeptAsGiven) {
  Map("C: /srv/dos\nD: /\n");
  struct Case {
    std::string given;
    // No value means a letter that the table does not map. That differs from a name without a
    // drive letter, which comes back unchanged.
    std::optional<std::string> mapped;
  } cases[] = {
      {"C:\\BBS\\VARN\\", "/srv/dos/BBS\\VARN\\"},
      {"c:/bbs", "/srv/dos/bbs"},
      {"C:", "/srv/dos/"},
      {"C:\\", "/srv/dos/"},
      {"C:VARN.EXE", "/srv/dos/VARN.EXE"},  // the drive's current directory is its root
      {"D:\\X\\Y.DAT", "/X\\Y.DAT"},
      {"E:\\X", std::nullopt},
      {"e:", std::nullopt},
      // Names without a drive letter are left as they are.
      {"/srv/varn/", "/srv/varn/"},
      {"VARN\\INFO.1", "VARN\\INFO.1"},
      {"1:\\X", "1:\\X"},
      {"C", "C"},
      {"", ""},
  };
  // Only the drive and the separator after it are replaced, and exactly one "/" joins the two
  // parts: with D: on "/", "D:\X\Y.DAT" becomes "/X\Y.DAT". The later "\" are left for the name
  // lookup to turn.
  for (const Case& c : cases) EXPECT_EQ(platform::Drive_Mapped(c.given), c.mapped) << c.given;
  EXPECT_EQ(platform::Drive_Of("c:\\x"), 'C');
  // The letter has to be the first character and the colon the second; here a "/" comes first.
  EXPECT_EQ(platform::Drive_Of("/c:"), std::nullopt);
}

TEST_F(Drive_Table_Test, TheReasonNamesThePathTheDriveAndTheFileLookedFor) {
  const std::string file = root + "DRIVES.CFG";
  const std::string name = "E:\\BBS\\VARN\\";
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    std::string reason;
  } cases[] = {
      {"unmapped", "C: /srv\n", name + " is on drive E:, which no line of " + file + " maps"},
      {"bad line", "C: /srv\nE:/srv\n",
       name + " is on drive E:, but line 2 of " + file +
           " is not a drive letter, a colon, blanks and a directory starting with \"/\""},
      {"repeated drive", "C: /a\nC: /b\n", name + " is on drive E:, but line 2 of " + file + " maps drive C: a second time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The path asked about is on E: in all cases, yet the second and third fail because of a bad
    // line. One such line makes the table unusable for every drive, so the reason names the line
    // and not a missing mapping.
    Map(c.text);
    EXPECT_EQ(platform::Drive_Problem(name), c.reason);
  }
  Map("E: /srv\n");
  // An empty reason means no problem, whether the drive is mapped or, as in the next check, the
  // name has no drive letter.
  EXPECT_EQ(platform::Drive_Problem(name), "");
  EXPECT_EQ(platform::Drive_Problem("/srv/varn/"), "");

  // This load replaces the table that Map set, so E: is no longer mapped. The missing file itself
  // is no error: it matters only once a name with a drive letter is asked about.
  platform::Load_Drive_Table(root);  // none there
  EXPECT_EQ(platform::Drive_Problem(name), name + " is on drive E:, but there is no " + file + " to map it");
  EXPECT_EQ(platform::Drive_Problem("/srv/varn/"), "");
  // A directory of that name exists but cannot be read as a file, which gives the DOS code 5 and a
  // reason different from that of a missing file.
  fs::create_directory(file);  // there, but no file to read
  platform::Load_Drive_Table(root);
  EXPECT_EQ(platform::Drive_Problem(name),
            name + " is on drive E:, but " + file + " cannot be read (error 5, access denied)");
}

// The programs place the table at their start; it is read only when a name with a drive
// letter needs it, so that a board of Linux paths never reads DRIVES.CFG.
TEST_F(Drive_Table_Test, APlacedTableIsReadWhenADriveLetterIsFirstMet) {
  Write_File(root + "DRIVES.CFG", "C: " + root + "\r\n");
  // Placing only notes where the table lies. The two lookups that follow show when it is read: the
  // first has no drive letter and leaves Drives.File empty, the second has one and fills it.
  platform::Place_Drive_Table(root);
  EXPECT_EQ(platform::Drive_Mapped("/srv/varn/"), std::optional<std::string>("/srv/varn/"));
  EXPECT_EQ(platform::Drives.File, "") << "read for a name without a drive letter";
  // The line maps C: to root with its "/" at the end, and the result still has a single "/" before
  // VARN.
  EXPECT_EQ(platform::Drive_Mapped("C:\\VARN"), std::optional<std::string>(root + "VARN"));
  EXPECT_EQ(platform::Drives.File, root + "DRIVES.CFG");
  EXPECT_EQ(platform::Drives.Status, Drive_File_Status::Loaded);
}

TEST_F(Drive_Table_Test, TheFileBesideTheProgramIsFoundInAnyLetterCase) {
  Write_File(root + "drives.cfg", "C: " + root + "\r\n");
  platform::Load_Drive_Table(root);
  EXPECT_EQ(platform::Drives.Status, Drive_File_Status::Loaded);
  // The path kept is the one found on the disk, in its own letter case, so a message quotes a name
  // that the reader can open.
  EXPECT_EQ(platform::Drives.File, root + "drives.cfg");
  // root without its last "/", as the parser drops separators at the end.
  EXPECT_EQ(Directory_Of('C'), root.substr(0, root.size() - 1));
}

TEST_F(Drive_Table_Test, NamesOnAMappedDriveAreLookedUpUnderItsDirectoryIgnoringCase) {
  fs::create_directories(root + "Bbs/Varn");
  Write_File(root + "Bbs/Varn/Player.dat", "x");
  Write_File(root + "Bbs/Varn/PLAYER.DAX", "");
  Map("C: " + root + "\n");
  // Two steps follow each other: the table turns "C:\" into root, then the rest is matched part by
  // part against the entries there, giving "Bbs/Varn/Player.dat".
  EXPECT_EQ(platform::Native_Path("C:\\BBS\\VARN\\PLAYER.DAT"), root + "Bbs/Varn/Player.dat");
  EXPECT_EQ(platform::Native_Path("c:/bbs/varn/"), root + "Bbs/Varn/");
  EXPECT_EQ(platform::Full_Native_Path("C:\\BBS\\VARN\\NEW.DAT"), root + "Bbs/Varn/NEW.DAT");
  // The drive is mapped for a pattern as well; the "*" matches PLAYER.DAX.
  EXPECT_TRUE(platform::Path_Exists("C:\\BBS\\VARN\\*.DAX"));
  EXPECT_TRUE(platform::Is_Directory("C:\\BBS"));
  EXPECT_TRUE(platform::File_Exists("C:\\BBS\\VARN\\PLAYER.DAT"));
  const char* const names[] = {"PLAYER.DAT", "INFO.1"};
  std::vector<bool> present;
  EXPECT_EQ(platform::Native_Paths_In("C:\\BBS\\VARN\\", names, &present),
            (std::vector<std::string>{root + "Bbs/Varn/Player.dat", root + "Bbs/Varn/INFO.1"}));
  EXPECT_EQ(present, (std::vector<bool>{true, false}));
  std::string bytes;
  ASSERT_EQ(platform::Read_Whole("C:\\BBS\\VARN\\PLAYER.DAT", bytes), platform::Dos_Ok);
  EXPECT_EQ(bytes, "x");
}

TEST_F(Drive_Table_Test, ANameOnAnUnmappedDriveEndsTheProgramWithNothingMade) {
  static std::vector<std::string> messages;
  // The vector is static because the hook captures nothing. It is emptied here, as the count below
  // expects only this run's messages.
  messages.clear();
  const platform::Hooks catcher{.show_file_error = [](const std::string& message) { messages.push_back(message); }};
  platform::Push_Hooks(catcher);
  platform::Clear_Exit_Steps_For_Test();
  Map("C: " + root + "\n");
  const std::string here = fs::current_path().string() + "/";
  // Lambdas without captures convert to plain function pointers. The names cover a drive with and
  // without a "\" after it, a small letter, a directory that would have to exist first, and a
  // pattern.
  const std::vector<void (*)()> writes = {
      [] { platform::Replace_Whole("E:\\NEW.DAT", "x"); },
      [] { platform::Append_Whole("e:new.dat", "x"); },
      [] { platform::Lock_File("E:\\DIR\\NEW.DAT"); },
      [] { (void)platform::Path_Exists("E:\\*.DAT"); },
  };
  // Each call has to end the program with code 15, the number that the message shows as well, and
  // not return an error to its caller.
  for (auto write : writes) EXPECT_EQ(test_support::Run_Until_End(write), platform::Dos_Invalid_Drive);
  platform::Pop_Hooks(catcher);
  ASSERT_EQ(messages.size(), writes.size());
  EXPECT_NE(messages[0].find(": error 15 (invalid drive): E:\\NEW.DAT is on drive E:, which no line of " + root +
                             "DRIVES.CFG maps"),
            std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[0].find('\n'), std::string::npos);
  // Map writes no DRIVES.CFG, so the scratch directory must still be completely empty.
  EXPECT_TRUE(Entries().empty());
  EXPECT_FALSE(fs::exists(here + "E:")) << "looked up as a directory named E: under the current directory";
  EXPECT_FALSE(fs::exists(here + "e:new.dat"));
}

TEST_F(Drive_Table_Test, SameEntryTellsWhetherADosPathNamesADirectory) {
  fs::create_directories(root + "Bbs/Igm");
  Write_File(root + "Bbs/Igm/drevmoor", "x");
  // A second way to the same directory. Drive L: is put on it, so the paths compared differ in
  // their text and agree only in the entry they reach.
  fs::create_directory_symlink(root + "Bbs", root + "link");
  Map("C: " + root + "\nL: " + root + "link\n");
  EXPECT_TRUE(platform::Same_Entry("C:\\BBS\\IGM\\", root + "Bbs/Igm/"));
  EXPECT_TRUE(platform::Same_Entry("L:\\IGM\\", root + "Bbs/Igm/"));  // a drive on a link to it
  EXPECT_TRUE(platform::Same_Entry("c:\\bbs\\igm\\DREVMOOR", root + "Bbs/Igm/drevmoor"));
  EXPECT_FALSE(platform::Same_Entry("C:\\BBS\\", root + "Bbs/Igm/"));
  // The name has to match in full: drevmoor without an extension is not found as DREVMOOR.EXE.
  EXPECT_FALSE(platform::Same_Entry("C:\\BBS\\IGM\\DREVMOOR.EXE", root + "Bbs/Igm/drevmoor"));
  EXPECT_FALSE(platform::Same_Entry("C:\\NONE\\", "C:\\NONE\\"));  // nothing there
  // A drive the table cannot map names nothing; a comparison never ends the program.
  EXPECT_FALSE(platform::Same_Entry("E:\\BBS\\IGM\\", root + "Bbs/Igm/"));
  // With an empty table even C: maps nowhere, so the comparison that was true at the start of this
  // test is now false.
  platform::Drives = platform::Drive_Table_State{};
  EXPECT_FALSE(platform::Same_Entry("C:\\BBS\\IGM\\", root + "Bbs/Igm/"));
}

// What a sysop reads when a file named with a drive letter is missing: where it lies on this
// machine and the line of DRIVES.CFG that put its drive there.
TEST_F(Drive_Table_Test, APlaceNamesTheLinuxPathAndTheLineThatMappedTheDrive) {
  fs::create_directories(root + "Bbs/Varn");
  Map("; the board\r\n\r\n  C: " + root + "  \r\nD: " + root + "gone/\r\n");
  const std::string file = root + "DRIVES.CFG";
  std::optional<platform::Drive_Place> place = platform::Place_Of("c:\\bbs\\varn\\INFO.1");
  ASSERT_TRUE(place);
  // INFO.1 does not exist, and its place is told all the same: the directories take their case
  // from the disk and the last part stays as given.
  EXPECT_EQ(place->native, root + "Bbs/Varn/INFO.1");
  // The directory is shown as the table holds it, without the "/" at its end, while the quoted
  // line keeps that "/" as it was typed.
  EXPECT_EQ(place->mapping, "drive C: is " + root.substr(0, root.size() - 1) + ", by line 3 of " + file + " (\"C: " +
                                root + "\")");
  EXPECT_EQ(platform::Drive_Account("C:\\INFO.1"),
            "C:\\INFO.1 is " + root + "INFO.1: drive C: is " + root.substr(0, root.size() - 1) + ", by line 3 of " +
                file + " (\"C: " + root + "\")");
  // A drive put on a directory that is not there, as a typing error in DRIVES.CFG does.
  EXPECT_EQ(platform::Place_Of("D:\\VARN\\INFO.1")->mapping,
            "drive D: is " + root + "gone, by line 4 of " + file + " (\"D: " + root +
                "gone/\"), a directory that does not exist");
  // An unmapped drive, a Linux path, a relative name and an empty one: no line of the table placed
  // them, so there is no place and the account is empty.
  for (const char* nowhere : {"E:\\VARN\\INFO.1", "/srv/varn/INFO.1", "INFO.1", ""}) {
    EXPECT_FALSE(platform::Place_Of(nowhere)) << nowhere;
    EXPECT_EQ(platform::Drive_Account(nowhere), "") << nowhere;
  }
}

}  // namespace
