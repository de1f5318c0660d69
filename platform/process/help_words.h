// The words a sysop new to a program tries first for help on its command line; both
// programs answer them with their usage.
#pragma once
#include <string_view>

namespace platform {

// The first word, upper-cased: --HELP, -H, -? or /?.
inline bool Is_Help_Word(std::string_view word) {
  return word == "--HELP" || word == "-H" || word == "-?" || word == "/?";
}

}  // namespace platform
