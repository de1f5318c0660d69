// What drevmoor --help prints: how VARN starts a visit, the four command words, the files,
// DRIVES.CFG, the settings the program reads and its exit codes.
#pragma once
#include <string>

namespace module {

std::string Help_Text();

}  // namespace module
