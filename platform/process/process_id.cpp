// The C library asks the kernel on every getpid(); a fork hook forgets the kept id, since the
// child is another process.
#include "platform/process/process_id.h"

#include <pthread.h>
#include <unistd.h>

namespace platform {

namespace {

pid_t kept = 0;

}  // namespace

pid_t Process_Id() {
  static const bool hooked = pthread_atfork(nullptr, nullptr, [] { kept = 0; }) == 0;
  if (kept == 0 || !hooked) kept = getpid();
  return kept;
}

}  // namespace platform
