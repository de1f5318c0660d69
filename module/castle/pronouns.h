// The player's sex as VARN's record gives it (nothing in a visit changes it), and the words
// that the castle's texts and news entries choose by it.
#pragma once
#include <string>

namespace castle {

bool Is_Female();
std::string She_He();      // "she" or "he"
std::string Cap_She_He();  // "She" or "He"
std::string Her_His();     // "her" or "his"
std::string Her_Him();     // "her" or "him"

}  // namespace castle
