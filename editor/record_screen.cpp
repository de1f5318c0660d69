// The record screen, written through the local build of the colour-coded text layer.
#include "editor/record_screen.h"

#include <algorithm>

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "editor/record_file.h"
#include "editor/version.h"
#include "platform/terminal/dialogs.h"

namespace editor {

using display::Print_At;
using display::Print_Line;

// On a terminal too small for it the screen is not drawn (it would wrap): the dialogs'
// notice stands there until the terminal is large enough.
void Draw_Record_Screen() {
  dialogs::Fit_Screen_To_Terminal();
  const long count = Record_Count();
  display::Print_Text("~W");
  display::Print_Centred("`%** `@Drevmoor Castle `0Player Database Editor `$" + std::string(Editor_Version) +
                         " `%**");
  display::Print_Centred("`#DREVPLAY.DAT `%Record Number: `$" + display::Int_To_Str(Editor.Current_Index + 1) +
                         " `%of `@" + display::Int_To_Str(count));
  Print_Line(" ");
  for (const Editor_Field& field : Editor_Fields()) {
    const std::string text = field.label + Value_Text(field, Editor.Current_Record);
    display::Goto_XY(field.label_column, field.label_row);
    if (field.ends_line)
      Print_Line(text);
    else
      display::Print_Text(text);
  }
  Print_Line(" ");
  Print_At(3, 15, "`2(`0X`2) `%Search by Name");
  Print_At(40, 15, "`2(`0]`2) `%Advance One Record");
  Print_Line("");
  Print_At(3, 16, "`2(`0[`2) `%Back Up One Record");
  Print_At(40, 16, "`2(`0*`2) `%Reset Player Stats");
  Print_Line("");
  Print_Line(" ");
  Print_At(3, 18, "`$    Input key to change, or `%Q `$to Quit and Save.");
}

// A value longer than the field's room (a negative number, a name with colour codes) is
// covered whole, so that no character of it stays behind the new one.
void Show_Field(const Editor_Field& field, const data::Igm_Player_Rec& shown) {
  const int old_width = static_cast<int>(display::Plain_Text(Value_Text(field, shown)).size());
  Print_At(field.column, field.row, display::Repeat_Char(std::max(field.blanks, old_width), ' '));
  Print_At(field.column, field.row, Value_Text(field, Editor.Current_Record));
}

}  // namespace editor
