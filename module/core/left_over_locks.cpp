#include "module/core/left_over_locks.h"

#include "host/paths.h"
#include "platform/files/file_locks.h"

namespace core {

int Clear_Left_Over_Locks() {
  // A take of this run that met one of them left over broke it already (the configuration's,
  // or REPORT's of the database and the report file): it counts as cleared too.
  const int broken = platform::Locks_Broken_In(host::Paths.Igm_Dir, host::Module_Lock_Names);
  return broken + platform::Clear_Stale_Locks(host::Paths.Igm_Dir, host::Module_Lock_Names);
}

}  // namespace core
