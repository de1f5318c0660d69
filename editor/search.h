// The search by name (key X): every record whose VARN name or real name holds the typed
// text, in file order, offered one at a time until the sysop takes one.
#pragma once
#include <string>

#include "data/igm_record.h"

namespace editor {

void Search_By_Name();
// Letter case never counts; colour codes are taken out of the real name (not out of the
// VARN name) before the comparison. An empty text matches nothing.
bool Name_Matches(const data::Igm_Player_Rec& rec, const std::string& search_text);

}  // namespace editor
