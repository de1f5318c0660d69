// Each command builds the record it wants from the one on the screen and hands it to
// Save_Changes, which reads the record again under the lock: a node's save made while a
// prompt was open keeps every field but the one the sysop changed.
#include "editor/field_commands.h"

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "editor/fields.h"
#include "editor/record_file.h"
#include "editor/record_screen.h"
#include "platform/process/clock.h"
#include "platform/terminal/dialogs.h"

namespace editor {

namespace {

constexpr int Notice_Wait_Ms = 3000;
// The toolkit places the prompt windows.
constexpr int Default_Place = 0;

// A flag switches between the bytes 0 and 1; any other byte (written by hand) stays set.
bool Switched(const Editor_Field& field, const data::Igm_Player_Rec& rec) {
  return data::Stored_Flag_Byte(rec, std::get<bool data::Igm_Player_Rec::*>(field.member)) != 1;
}

void Prompt_For(const Editor_Field& field, data::Igm_Player_Rec& wanted) {
  if (field.form == Value_Form::real_name || field.form == Value_Form::varn_name) {
    std::string& text = Text_Of(field, wanted);
    text = dialogs::Prompt_Text(Default_Place, Default_Place, field.highest, field.prompt, field.title, text, false);
  } else if (field.form == Value_Form::flag) {
    Flag_Of(field, wanted) = Switched(field, wanted);
  } else {
    Set_Number(field, wanted,
               dialogs::Prompt_Number(Default_Place, Default_Place, field.prompt, field.title,
                                      Number_Of(field, wanted), 0, field.highest));
  }
}

void Reload_After_Refusal(const char* why) {
  dialogs::Message_Box(" Record Not Saved ",
                       "Record " + display::Int_To_Str(Editor.Current_Index + 1) + " of DREVPLAY.DAT " + why +
                           "|since it was read: another node has rebuilt the day's file.|"
                           "Nothing was written; the screen now shows the file as it is.");
  Read_Current_Record();
  Draw_Record_Screen();
}

void Change(const Editor_Field& field) {
  data::Igm_Player_Rec wanted = Editor.Current_Record;
  Prompt_For(field, wanted);
  Save_Changes(wanted);
}

}  // namespace

void Save_Changes(const data::Igm_Player_Rec& wanted) {
  const data::Igm_Player_Rec shown = Editor.Current_Record;
  switch (Write_Changes(wanted)) {
    case Write_Result::written:
      for (const Editor_Field& field : Editor_Fields())
        if (Value_Text(field, shown) != Value_Text(field, Editor.Current_Record)) Show_Field(field, shown);
      break;
    case Write_Result::record_gone: Reload_After_Refusal("is no longer there"); break;
    case Write_Result::other_player: Reload_After_Refusal("holds another player"); break;
  }
}

void Change_Field(char key) {
  const Editor_Field* field = Field_Of(key);
  if (field != nullptr) Change(*field);
}

void Player_Number_Field() {
  display::Goto_XY(1, 20);
  display::Print_Line("  `0The `$VARN Player Number `0field is display-only.  I don't see ");
  display::Print_Line("  `0a valid reason to allow it to be edited.  3-second delay. ");
  platform::Delay_Ms(Notice_Wait_Ms);
  if (!Editor.Debug_Flag) return;
  display::Print_Line("");
  display::Print_Line("  `0Usage of `!/DEBUG `0parameter was detected, so user is ");
  display::Print_Line("  `0allowed to modify the Player Number field.  Do so with ");
  display::Print_Line("  `@CAUTION `0because it is a `@VERY `0important database field.");
  platform::Delay_Ms(Notice_Wait_Ms);
  Change(*Field_Of('3'));
}

}  // namespace editor
