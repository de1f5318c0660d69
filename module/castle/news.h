// The castle's news entries in VARN's daily news: every event writes its entry through
// Write_News, which shows the death code while a death's branch is set.
#pragma once
#include <string>

namespace castle {

// A news entry of the visit, showing Death_Code while a death's branch is set.
void Write_News(const std::string& line_1, const std::string& line_2,
                const std::string& line_3 = " ", const std::string& line_4 = " ");

}  // namespace castle
