// The clearing of the module's left-over lock files that a visit and REPORT both run at
// their start. Both hold their run log's lines until it has run (Hold_Run_Log): a dead
// writer's log lock must still be there for the clearing to find and count.
#pragma once

namespace core {

// The module's left-over lock files cleared (a node's own lock it holds now stays); returns
// how many were cleared, those that a take of this run broke before included.
int Clear_Left_Over_Locks();

}  // namespace core
