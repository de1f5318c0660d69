// The pieces of the sysop commands that decide what is written: which lines of VARN's list
// are this module's entries, and the letter case and separators of the paths.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module/sysop/party_entries.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/drive_table.h"
#include "support/test_support.h"

namespace {

// The capital in Boards gives the letter-case checks something to differ in.
const std::string Program = "/opt/Boards/drevmoor";

// A word here is bounded by blanks, tabs or the ends of the line. That is why a longer path with
// ours at its end, a longer name such as drevmoor2 and a leading semicolon all fail to match.
TEST(Sysop_Commands_Test, AnEntryIsALineHoldingTheProgramPathAsAWholeWord) {
  struct Case {
    std::string line;
    bool entry;
  } cases[] = {
      {"/opt/Boards/drevmoor /N* /G/opt/varn", true},
      {"/OPT/BOARDS/DREVMOOR /N* /G/opt/varn", true},  // letter case ignored
      {"/opt/Boards/drevmoor", true},
      {"nice /opt/Boards/drevmoor\t/N*", true},
      {"/srv/opt/Boards/drevmoor /N* /G/opt/varn", false},  // another program whose path ends like ours
      {"/opt/Boards/drevmoor2 /N*", false},
      {"/opt/Boards/drevmoo", false},
      {";/opt/Boards/drevmoor /N* /G/opt/varn", false},  // a comment names it
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sysop::Is_Module_Entry(c.line, Program), c.entry) << c.line;
  // An empty program path must match nothing, although an empty string can be found in every line.
  EXPECT_FALSE(sysop::Is_Module_Entry("anything", ""));
}

TEST(Sysop_Commands_Test, AnEntryNamingTheProgramByADosPathThatMapsToItIsOurs) {
  std::string root = (std::filesystem::temp_directory_path() / "drev-entry-XXXXXX").string();
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  std::filesystem::create_directories(root + "/Bbs/Igm");
  const std::string program = root + "/Bbs/Igm/drevmoor";
  test_support::Write_File(program, "x");
  test_support::Write_File(root + "/Bbs/Igm/other", "x");
  std::filesystem::create_directories(root + "/Bbs/Other");
  platform::Drives = platform::Parse_Drive_Lines("C: " + root + "\nD: " + root + "/Bbs\n");
  struct Case {
    std::string line;
    bool entry;
  } cases[] = {
      {"C:\\BBS\\IGM\\DREVMOOR /N* /GC:\\BBS\\VARN", true},
      {"c:/bbs/igm/drevmoor /N*", true},
      {"D:\\IGM\\DREVMOOR /N*", true},  // another drive on the same directory
      {"nice C:\\BBS\\IGM\\DREVMOOR\t/N*", true},
      {"C:\\BBS\\IGM\\OTHER /N* /GC:\\BBS\\VARN", false},
      // The program's DOS name in its directory, as a board from DOS lists it, though no file of
      // that name lies there.
      {"C:\\BBS\\IGM\\DREVMOOR.EXE /N* /GC:\\BBS\\VARN", true},
      {"c:\\bbs\\igm\\Drevmoor.Exe /N*", true},
      {"c:/bbs/igm/drevmoor.exe /N*", true},
      {"D:\\IGM\\DREVMOOR.EXE /N*", true},
      {root + "/Bbs/Igm/DREVMOOR.EXE /N*", true},
      {"C:\\BBS\\OTHER\\DREVMOOR.EXE /N*", false},  // the DOS name in another directory
      {"C:\\BBS\\IGM\\DREVMOOR.COM /N*", false},
      {"C:\\BBS\\IGM\\DREVMOORX.EXE /N*", false},
      {"E:\\BBS\\IGM\\DREVMOOR.EXE /N*", false},
      {"C:\\BBS\\IGM\\ /N*", false},
      {"/N* /GC:\\BBS\\IGM\\DREVMOOR", false},  // only a parameter names it
      {"E:\\BBS\\IGM\\DREVMOOR /N*", false},  // a drive the table cannot map names nothing
      {";C:\\BBS\\IGM\\DREVMOOR /N*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sysop::Is_Module_Entry(c.line, program), c.entry) << c.line;
  platform::Drives = platform::Drive_Table_State{};
  EXPECT_FALSE(sysop::Is_Module_Entry("C:\\BBS\\IGM\\DREVMOOR /N*", program));  // no DRIVES.CFG
  EXPECT_FALSE(sysop::Is_Module_Entry("C:\\BBS\\IGM\\DREVMOOR.EXE /N*", program));
  std::filesystem::remove_all(root);
}

TEST(Sysop_Commands_Test, EachEntryGoesWithTheLineAfterItAndTheRestKeepsItsOrder) {
  using Entries = std::vector<std::vector<std::string>>;
  const std::string ours = Program + " /N* /G/opt/varn";
  const std::vector<std::string> list = {";comment", "/x/tavern /N*", "`2Tavern", ours,  "`!Drevmoor Castle",
                                         ours,       "`!Drevmoor Castle v2.30", ";end", ours};
  sysop::Split_List split = sysop::Split_Module_Entries(list, Program);
  EXPECT_EQ(split.kept, (std::vector<std::string>{";comment", "/x/tavern /N*", "`2Tavern", ";end"}));
  // The last entry lacks its name: only its first line goes.
  EXPECT_EQ(split.entries,
            (Entries{{ours, "`!Drevmoor Castle"}, {ours, "`!Drevmoor Castle v2.30"}, {ours}}));
  split = sysop::Split_Module_Entries({ours, ours}, Program);
  EXPECT_EQ(split.kept, std::vector<std::string>{});
  EXPECT_EQ(split.entries, (Entries{{ours, ours}}));  // the second line is the first entry's name
  EXPECT_EQ(sysop::Split_Module_Entries({";only", "/x/tavern"}, Program).entries, Entries{});
}

// One closing separator of either kind is dropped, except from the root, where nothing would
// remain. A colour code is a backquote with the character after it, and a lone backquote at the
// end goes as well.
TEST(Sysop_Commands_Test, PathsAndNamesAsTheCommandsWriteThem) {
  EXPECT_EQ(sysop::Drop_Backslash("C:\\VARN\\"), "C:\\VARN");
  EXPECT_EQ(sysop::Drop_Backslash("/home/varn/"), "/home/varn");
  EXPECT_EQ(sysop::Drop_Backslash("/"), "/");
  EXPECT_EQ(sysop::Drop_Backslash("C:"), "C:");
  EXPECT_EQ(sysop::Strip_Colour_Codes("`!The Drevmoor Castle`0 v2.30"), "The Drevmoor Castle v2.30");
  EXPECT_EQ(sysop::Strip_Colour_Codes("ends in `"), "ends in ");
}

}  // namespace
