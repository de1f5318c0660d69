// flock rather than fcntl locks: an fcntl lock belongs to the process and goes when any of
// its descriptors of the file closes, a flock belongs to the one open file description.
#include "platform/files/holder_lock.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/files/fault_injection.h"

namespace platform {

bool Take_Holder_Lock(int fd) {
  int rc;
  do rc = Sys_Flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

}  // namespace platform
