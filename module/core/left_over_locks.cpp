#include "module/core/left_over_locks.h"

#include "host/paths.h"
#include "platform/files/file_locks.h"

namespace core {

int Clear_Left_Over_Locks() {
  return platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names);
}

}  // namespace core
