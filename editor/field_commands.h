// The editor's commands that change one field of the current record: the text and number
// prompts, the four flag switches, the player-number field behind "/DEBUG", and the one
// way every change reaches the file and the screen.
#pragma once
#include "data/igm_record.h"

namespace editor {

// Keys 1, 2, 4 to 9, 0 and B to H.
void Change_Field(char key);
// Key 3: a notice, and with the debug flag the number prompt. The caller redraws.
void Player_Number_Field();

// Writes the fields in which wanted differs from the current record at once and shows
// each value that changed on the screen. When the record is no longer the one on the
// screen, nothing is written: a notice says so and the screen shows the file as it is.
void Save_Changes(const data::Igm_Player_Rec& wanted);

}  // namespace editor
