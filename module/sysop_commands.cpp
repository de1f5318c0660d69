// The sysop command words INSTALL, CONFIG and REMOVE. This release does not carry them
// yet: each says so on the local screen and returns, and the program ends with 0.
#include "module/sysop_commands.h"

#include <string>

#include "platform/local_screen.h"

namespace sysop {

namespace {

void Not_In_This_Release(const std::string& word) {
  platform::Screen_Write_Line("");
  platform::Screen_Write_Line("  DREVMOOR " + word + " is not part of this release.");
  platform::Screen_Write_Line("  Set up DREVMOOR.DAT and VARN's 3RDPARTY.DAT entry by hand (see the README).");
  platform::Screen_Flush();
}

}  // namespace

void Install_Mode() { Not_In_This_Release("INSTALL"); }
void Config_Mode() { Not_In_This_Release("CONFIG"); }
void Remove_Mode() { Not_In_This_Release("REMOVE"); }

}  // namespace sysop
