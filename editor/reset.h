// The reset of a player's statistics (key *): every counter of the day back to zero and
// the flags cleared, a player number above 160 brought down, each change announced.
#pragma once
#include <string>
#include <vector>

#include "data/igm_record.h"

namespace editor {

void Reset_Player_Stats();
// The reset of one record, with the advisory text of each change in order.
data::Igm_Player_Rec Reset_Record(const data::Igm_Player_Rec& rec, std::vector<std::string>& advisories);

}  // namespace editor
