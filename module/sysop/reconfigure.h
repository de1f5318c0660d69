// DREVMOOR CONFIG: the sysop's VARN name, the board's name and the visits per day changed
// in an installed module's configuration; the other three values are carried over.
#pragma once

namespace sysop {

// Runs after OK at the first question.
void Reconfigure_Procedure();

}  // namespace sysop
