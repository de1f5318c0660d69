// The editor's commands without their dialogs: the data directory kept in DREVEDIT.CFG,
// the search's match, the reset's advisories, and the flag switches on the file.
#include <filesystem>

#include "editor/field_commands.h"
#include "editor/program.h"
#include "editor/reset.h"
#include "editor/search.h"
#include "editor_fixture.h"

namespace {

using editor::Editor;

// Runs the editor's commands as direct calls and checks what they return or save. The directory,
// search and reset tests compare returned values only; the flag test alone writes DREVPLAY.DAT,
// loads it into the editor and reads the saved bytes back. Editor_Test supplies the scratch
// directory and a fresh editor state, so each test starts with no record read.
class Commands : public editor_test::Editor_Test {};

TEST_F(Commands, DataDirectoryAndDatabasePath) {
  // A relative answer, or none, is kept as the full path of the directory it names from here.
  const std::string here = std::filesystem::current_path().string() + "/";
  const std::string up = std::filesystem::current_path().parent_path().string() + "/";
  const struct {
    std::string typed;
    std::string kept;
    std::string database;
  } cases[] = {
      {"c:\\drev\\igm", "C:\\DREV\\IGM\\", "C:\\DREV\\IGM\\DREVPLAY.DAT"},
      {"c:/drev/igm/", "C:\\DREV\\IGM\\", "C:\\DREV\\IGM\\DREVPLAY.DAT"},  // backslashes only
      {"  c:\\drev \t", "C:\\DREV\\", "C:\\DREV\\DREVPLAY.DAT"},             // blanks around it dropped
      {"C:drev", "C:\\DREV\\", "C:\\DREV\\DREVPLAY.DAT"},                      // no current directory per drive
      {"c:", "C:", "C:DREVPLAY.DAT"},
      {"c:\\", "C:\\", "C:\\DREVPLAY.DAT"},
      {"", here, here + "DREVPLAY.DAT"},
      {"module", here + "module/", here + "module/DREVPLAY.DAT"},
      {"./module/../igm", here + "igm/", here + "igm/DREVPLAY.DAT"},
      {"..", up, up + "DREVPLAY.DAT"},
      {"/srv/Boards/Drev", "/srv/Boards/Drev/", "/srv/Boards/Drev/DREVPLAY.DAT"},
      {" /srv/drev/ ", "/srv/drev/", "/srv/drev/DREVPLAY.DAT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editor::Data_Directory_Of(c.typed), c.kept) << c.typed;
    EXPECT_EQ(editor::Database_Path_Of(c.kept), c.database) << c.typed;
  }
}

TEST_F(Commands, SearchIgnoresCaseAndTheRealNamesColourCodesOnly) {
  // The search may be any part of either name: "ga ma" is found across the blank of Helga Marsh. A
  // colour code inside the Varn name counts as text, so brisa misses a name with a code in its
  // middle. An empty search matches nobody, though a plain substring search would find it
  // everywhere.
  const struct {
    const char* real_name;
    const char* varn_name;
    const char* search;
    bool matches;
  } cases[] = {
      {"Helga Marsh", "Brisa", "bRiS", true},
      {"Helga Marsh", "Brisa", "ga ma", true},
      {"`!Helga `@Marsh", "Brisa", "helga marsh", true},
      {"Helga Marsh", "Bri`2sa", "brisa", false},
      {"Helga Marsh", "Bri`2sa", "bri`2", true},
      {"Helga Marsh", "Brisa", "", false},
      {"Helga Marsh", "Brisa", "Stone", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(editor::Name_Matches(editor_test::Record(c.real_name, c.varn_name), c.search), c.matches)
        << c.real_name << " / " << c.varn_name << " for " << c.search;
}

TEST_F(Commands, ResetAnnouncesEachChangeInOrder) {
  data::Igm_Player_Rec rec = editor_test::Record("Ann Real", "Ann");
  rec.Player_Num = 200;
  rec.Visits_Today = 2;
  rec.HitMax_Today = -5;
  rec.Forest_Today = 3;
  rec.Adoptions_Today = 1;
  rec.Exp_Today = -1;
  // The one change here without an advisory: seven fields are reset, but six lines are expected.
  rec.Killed_Today = true;
  std::vector<std::string> advisories;
  const data::Igm_Player_Rec reset = editor::Reset_Record(rec, advisories);
  // Whole texts in a fixed order are compared, including the double blank after Forest Fights.
  EXPECT_EQ(advisories, (std::vector<std::string>{
                            " Resetting VARN Player # field to 160.",
                            " Resetting the Visits Today field to Zero.",
                            " Reset negative Max HitPoints field to Zero.",
                            " Resetting the Forest Fights  field to Zero.",
                            " Resetting the Adoptions field to Zero.",
                            " Reset negative Wisdom Points field to Zero.",
                        }));
  EXPECT_EQ(reset.Player_Num, 160);
  EXPECT_EQ(reset.HitMax_Today, 0);
  EXPECT_EQ(reset.Exp_Today, 0);
  EXPECT_FALSE(reset.Killed_Today);
  EXPECT_EQ(reset.Real_Name, "Ann Real");
}

TEST_F(Commands, ResetOfACleanRecordClearsItsFlagsSilently) {
  data::Igm_Player_Rec rec = editor_test::Record("Ann Real", "Ann");
  // 160 itself is within the limit, so it stays and draws no advisory.
  rec.Player_Num = 160;
  rec.Fairy_Rescue_Today = rec.Angel_Rescue_Today = rec.Fairy_Granted_Today = true;
  std::vector<std::string> advisories;
  const data::Igm_Player_Rec reset = editor::Reset_Record(rec, advisories);
  EXPECT_TRUE(advisories.empty());
  EXPECT_EQ(reset.Player_Num, 160);
  EXPECT_FALSE(reset.Fairy_Rescue_Today || reset.Angel_Rescue_Today || reset.Fairy_Granted_Today);
}

TEST_F(Commands, FlagsSwitchBetweenZeroAndOneAndAHandWrittenByteStays) {
  data::Igm_Player_Rec rec = editor_test::Record("Ann Real", "Ann");
  auto bytes = data::Encode_Igm_Player(rec);
  // Set in the encoded bytes, since assigning true or false to the flag cannot express a 2. The
  // value has to last through the decoding here and the encoding in Write_Database.
  bytes[98] = 2;  // Killed_Today
  bytes[96] = 1;  // Fairy_Rescue_Today
  Write_Database({data::Decode_Igm_Player(bytes)});
  // Gives Change_Field a record to work on; SetUp leaves the editor without one.
  editor::Read_Current_Record();
  // The steps build on each other: H clears the 1 at byte 96 and then sets it again, E sets byte
  // 99 and clears it, and G leaves the 2 alone because it is neither 0 nor 1.
  const struct {
    char key;
    size_t at;
    char byte;
  } steps[] = {{'G', 98, 2}, {'H', 96, 0}, {'H', 96, 1}, {'E', 99, 1}, {'E', 99, 0}};
  for (const auto& step : steps) {
    editor::Change_Field(step.key);
    EXPECT_EQ(Database_Bytes()[step.at], step.byte) << step.key;
  }
}

}  // namespace
