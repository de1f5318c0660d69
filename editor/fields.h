// The seventeen fields of a player record as the editor shows and changes them: the key
// that picks each one, its label and where it stands on the record screen, the text its
// value shows as, and the prompt that changes it.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "data/igm_record.h"
#include "platform/files/record_fields.h"

namespace editor {

using data::Igm_Player_Rec;

// How a field's value shows on the record screen.
enum class Value_Form {
  real_name,    // "`!" + the name
  varn_name,    // "`$" + the name
  player_num,   // "`@" + the number
  plain_count,  // "`#None" for 0, else "`$" + the number
  comma_count,  // "`#None" for 0, else "`$" + the number with commas
  flag,         // "`0Nope!" or "`@Yes! "
};

struct Editor_Field {
  char key;
  platform::Field_Member<Igm_Player_Rec> member;
  Value_Form form;
  // The record screen: the label at its column and row, perhaps followed by a line end.
  const char* label;
  int label_column, label_row;
  bool ends_line;
  // The prompt that changes it (none for a flag), the longest text or the highest number.
  const char* prompt;
  const char* title;
  int32_t highest;
  // Where a change writes the new value: blanks over the old one first.
  int blanks, column, row;
};

// Every field in the order of the record screen.
std::span<const Editor_Field> Editor_Fields();
const Editor_Field* Field_Of(char key);

std::string Value_Text(const Editor_Field& field, const Igm_Player_Rec& rec);
// A number field's value (flags give 0 or 1); texts give 0.
int32_t Number_Of(const Editor_Field& field, const Igm_Player_Rec& rec);
void Set_Number(const Editor_Field& field, Igm_Player_Rec& rec, int32_t value);
std::string& Text_Of(const Editor_Field& field, Igm_Player_Rec& rec);
bool& Flag_Of(const Editor_Field& field, Igm_Player_Rec& rec);
bool Same_Value(const Editor_Field& field, const Igm_Player_Rec& a, const Igm_Player_Rec& b);
void Copy_Value(const Editor_Field& field, const Igm_Player_Rec& from, Igm_Player_Rec& to);

}  // namespace editor
