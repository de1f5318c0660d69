// This process's id, asked of the system once and again in a forked child: temporary file
// names, run log lines and the lock files' holder lines all carry it.
#pragma once
#include <sys/types.h>

namespace platform {

pid_t Process_Id();

}  // namespace platform
