// DREVMOOR REMOVE: the module's entries taken out of VARN's list of add-on programs (copies
// of the old list kept), the farewell in the news, then the module's data files deleted one
// by one as the sysop answers.
#pragma once

namespace sysop {

// Both run after OK at the first question, one after the other.
void Remove_First_Stage();
void Data_Cleanup();

}  // namespace sysop
