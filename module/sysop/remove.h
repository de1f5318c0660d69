// DREVMOOR REMOVE: the module's entries taken out of VARN's list of add-on programs (copies
// of the old list kept), the farewell in the news, then the module's data files deleted one
// by one as the sysop answers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sysop {

// Both run after OK at the first question, one after the other.
void Remove_First_Stage();
void Data_Cleanup();

// Whether a line of the list is the first line of an entry of the program at program_path:
// the path stands in it as a whole word, letter case ignored, or a word of it is a DOS path
// (a drive letter first) that the drive table maps onto that program. A comment line never is.
bool Is_Module_Entry(std::string_view line, std::string_view program_path);
// The list without those lines and the line after each, every other line in its order.
std::vector<std::string> Without_Module_Entries(const std::vector<std::string>& lines,
                                                std::string_view program_path);

}  // namespace sysop
