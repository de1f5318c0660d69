// The editor's reads and writes of DREVPLAY.DAT: a change goes into the record as the
// file holds it at that moment, so that a node's save made meanwhile is kept, and
// nothing is written over a record that no longer holds the player on the screen.
#include "editor/record_file.h"

#include "editor_fixture.h"

namespace {

using editor::Editor;
using editor::Write_Result;

class Record_File : public editor_test::Editor_Test {};

TEST_F(Record_File, AChangeKeepsANodesSaveAndTouchesOnlyItsField) {
  data::Igm_Player_Rec ann = editor_test::Record("Ann Real", "Ann");
  Write_Database({editor_test::Record("Bob Real", "Bob"), ann});
  Editor.Current_Index = 1;
  editor::Read_Current_Record();

  // A node saves Ann's record while it is on the screen.
  data::Igm_Player_Rec saved = ann;
  saved.Visits_Today = 3;
  saved.Gems_Today = 9;
  saved.raw[86] = 0x5A;  // the reserved byte
  saved.Fairy_Granted_Today = true;
  Write_Database({editor_test::Record("Bob Real", "Bob"), data::Decode_Igm_Player(data::Encode_Igm_Player(saved))});
  const std::string before = Database_Bytes();

  data::Igm_Player_Rec wanted = Editor.Current_Record;
  wanted.Gold_Today = 0x01020304;
  ASSERT_EQ(editor::Write_Changes(wanted), Write_Result::written);

  std::string expected = before;
  expected.replace(100 + 88, 4, "\x04\x03\x02\x01");
  EXPECT_EQ(Database_Bytes(), expected);
  EXPECT_EQ(Editor.Current_Record.Visits_Today, 3);
  EXPECT_EQ(Editor.Current_Record.Gold_Today, 0x01020304);
  EXPECT_FALSE(std::filesystem::exists(directory_ + "DREVPLAY.DAX"));
}

TEST_F(Record_File, NothingIsWrittenOverARecordOfAnotherPlayerOrPastTheEnd) {
  const struct {
    const char* name;
    long index;
    Write_Result result;
  } cases[] = {
      {"another player at the index", 0, Write_Result::other_player},
      {"the index past the end", 1, Write_Result::record_gone},
  };
  for (const auto& c : cases) {
    Write_Database({editor_test::Record("Ann Real", "Ann"), editor_test::Record("Bob Real", "Bob")});
    Editor.Current_Index = c.index;
    editor::Read_Current_Record();
    // Another node's rebuild of a new day leaves only a newcomer.
    Write_Database({editor_test::Record("Cy Real", "Cy")});
    const std::string before = Database_Bytes();
    data::Igm_Player_Rec wanted = Editor.Current_Record;
    wanted.Gold_Today = 5;
    EXPECT_EQ(editor::Write_Changes(wanted), c.result) << c.name;
    EXPECT_EQ(Database_Bytes(), before) << c.name;
  }
}

TEST_F(Record_File, AnIndexTheFileNoLongerReachesBecomesTheFirstRecord) {
  Write_Database({editor_test::Record("Ann Real", "Ann")});
  Editor.Current_Index = 4;
  editor::Read_Current_Record();
  EXPECT_EQ(Editor.Current_Index, 0);
  EXPECT_EQ(Editor.Current_Record.Real_Name, "Ann Real");
  EXPECT_EQ(editor::Record_Count(), 1);
  EXPECT_FALSE(editor::Read_Record_At(1).has_value());
}

TEST_F(Record_File, AMissingFileCountsAsOneRecord) {
  EXPECT_EQ(editor::Record_Count(), 1);
  EXPECT_FALSE(editor::Read_Record_At(0).has_value());
}

}  // namespace
