// The record screen: the current record's seventeen fields, each label at its column and
// row with its value, the record number of the count, and the keys of the editor loop.
#pragma once
#include "data/igm_record.h"
#include "editor/fields.h"

namespace editor {

void Draw_Record_Screen();
// Overwrites the field's value on the screen with that of the current record; shown is
// the record the screen showed, whose value text the blanks must cover.
void Show_Field(const Editor_Field& field, const data::Igm_Player_Rec& shown);

}  // namespace editor
