// DREVMOOR INSTALL: the module's entry added to VARN's list of add-on programs, the
// configuration file written from the sysop's answers, and the announcement in the news.
#pragma once

namespace sysop {

// Runs after OK at the first question.
void Install_Procedure();

}  // namespace sysop
