// The module's name and version as the status line, the version line, the status screen and
// VARN's list show them, and what the entry decided about this run: whether it is a door run,
// and the display name the sysop commands show.
#pragma once
#include <string>

namespace core {

struct Entry_State {
  std::string IGMDisplayName;
  bool Door_Mode = false;
};
extern Entry_State Entry;

extern const char* const Program_Name;  // "The Drevmoor Castle"
extern const char* const Version_Text;  // " v2.30"

}  // namespace core
