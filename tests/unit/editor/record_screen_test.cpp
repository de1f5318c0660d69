// The record screen: every label and value at its column and row, the value texts of
// each kind of field, and a changed value drawn over a longer old one.
#include "editor/record_screen.h"

#include <algorithm>

#include "editor/fields.h"
#include "editor_fixture.h"

namespace {

using editor::Editor;
using editor::Editor_Fields;
using editor::Field_Of;
using editor::Value_Text;
using editor_test::Screen_Row;

// Colour codes take no cell on the screen, so they must go before a text's length can be used to
// count columns.
std::string Plain(const std::string& text) { return display::Plain_Text(text); }

class Record_Screen : public editor_test::Editor_Test {};

TEST_F(Record_Screen, EveryLabelAndValueStandsAtItsPlace) {
  data::Igm_Player_Rec rec = editor_test::Record("Tomas Brenner", "Aldric");
  rec.Player_Num = 17;
  rec.HitMax_Today = -12000;
  rec.Gold_Today = 1234567;
  rec.Killed_Today = true;
  // Two records with the index at 1 make the heading show that the zero-based index is displayed
  // from one: "2 of 2".
  Write_Database({rec, rec});
  Editor.Current_Index = 1;
  editor::Read_Current_Record();
  editor::Draw_Record_Screen();

  EXPECT_EQ(Screen_Row(2).substr(22, 34), "DREVPLAY.DAT Record Number: 2 of 2");
  for (const editor::Editor_Field& field : Editor_Fields()) {
    const std::string label = Plain(field.label);
    const std::string value = Plain(Value_Text(field, Editor.Current_Record));
    // Columns count from 1 and string positions from 0, hence the minus one here and in the
    // value's position.
    EXPECT_EQ(Screen_Row(field.label_row).substr(static_cast<size_t>(field.label_column - 1), label.size()), label)
        << field.key;
    // The value follows its label, where a change writes it (the player number's
    // change is followed by a whole new screen).
    const size_t value_column = static_cast<size_t>(field.label_column - 1) + label.size();
    EXPECT_EQ(Screen_Row(field.label_row).substr(value_column, value.size()), value) << field.key;
    if (field.key != '3') {
      EXPECT_EQ(static_cast<size_t>(field.column - 1), value_column) << field.key;
      EXPECT_EQ(field.row, field.label_row) << field.key;
    }
  }
  EXPECT_EQ(Screen_Row(15).substr(2, 18), "(X) Search by Name");
  EXPECT_EQ(Screen_Row(16).substr(39, 22), "(*) Reset Player Stats");
  EXPECT_EQ(Screen_Row(18).substr(2, 47), "    Input key to change, or Q to Quit and Save.");
}

// A zero reads "None" for the visits but "0" for the player number. The real name's own code
// follows the field's, giving "`!`!Ann". "Yes! " carries a blank to be as long as "Nope!", and a
// flag byte of 2 counts as yes.
TEST_F(Record_Screen, ValueTextsOfEachKindOfField) {
  data::Igm_Player_Rec rec = editor_test::Record("`!Ann", "Bo");
  rec.Player_Num = 0;
  rec.Visits_Today = 0;
  rec.Adoptions_Today = 12;
  rec.Strength_Today = -1500;
  rec.Exp_Today = 100000000;
  auto bytes = data::Encode_Igm_Player(rec);
  bytes[98] = 2;  // Killed_Today, written by hand
  rec = data::Decode_Igm_Player(bytes);
  const struct {
    char key;
    std::string text;
  } cases[] = {
      {'1', "`!`!Ann"}, {'2', "`$Bo"},           {'3', "`@0"},      {'4', "`#None"},
      {'B', "`$12"},    {'6', "`$-1,500"},       {'D', "`$100,000,000"},
      {'G', "`@Yes! "}, {'E', "`0Nope!"},
  };
  for (const auto& c : cases) EXPECT_EQ(Value_Text(*Field_Of(c.key), rec), c.text) << c.key;
}

// The old value "-12,000" takes seven cells and the new "7" only one, so six must be blanked.
TEST_F(Record_Screen, ANewValueCoversALongerOldOneWhole) {
  data::Igm_Player_Rec shown = editor_test::Record("Tomas Brenner", "Aldric");
  shown.HitMax_Today = -12000;
  Editor.Current_Record = shown;
  editor::Draw_Record_Screen();
  Editor.Current_Record.HitMax_Today = 7;
  // The record passed in is the one drawn before the change; the new value comes from
  // Editor.Current_Record.
  editor::Show_Field(*Field_Of('5'), shown);
  // From position 37 to the end of the 80-column row are 43 cells: 21 of label and value, then 22
  // blanks.
  EXPECT_EQ(Screen_Row(6).substr(37), "(5) Max HitPoints : 7" + std::string(22, ' '));
}

}  // namespace
