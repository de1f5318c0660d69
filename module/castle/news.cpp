/*
 * Hands an entry's four lines to the host together with Death_Code as it stands at the call.
 */
#include "module/castle/news.h"

#include "host/news.h"
#include "module/castle/death.h"

namespace castle {

void Write_News(const std::string& line_1, const std::string& line_2, const std::string& line_3,
                const std::string& line_4) {
  host::Write_News_Entry(Death.Death_Code, line_1, line_2, line_3, line_4);
}

}  // namespace castle
