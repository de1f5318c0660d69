// The run log waits until here because a dead writer's log lock must still be there for the
// clearing to find and count.
#include "module/core/left_over_locks.h"

#include "host/paths.h"
#include "platform/files/file_locks.h"
#include "platform/process/run_log.h"

namespace core {

int Clear_Left_Over_Locks() {
  const int cleared = platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names);
  platform::Release_Run_Log();
  return cleared;
}

}  // namespace core
