// The sysop command words INSTALL, CONFIG and REMOVE.
#pragma once

namespace sysop {

void Install_Mode();
void Config_Mode();
void Remove_Mode();

}  // namespace sysop
