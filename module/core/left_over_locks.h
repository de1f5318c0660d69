// The clearing of the module's left-over lock files that a visit and REPORT both run at
// their start, after which the run log they held back can be written.
#pragma once

namespace core {

// The module's left-over lock files cleared (a node's own lock it holds now stays), then the
// run log held since the start written; returns how many were cleared, those that a take of
// this run broke before included.
int Clear_Left_Over_Locks();

}  // namespace core
