// DREVMOOR REPORT on the local console.
#pragma once

namespace sysop {

void Report_Mode();

}  // namespace sysop
