// A test switch that stops the program at a chosen point, to show what a crash there leaves
// on disk. DREV_FAULT="kill-before-rename:NAME" kills the process (SIGKILL: no exit step
// runs) when a whole-file replace of a file named NAME, letter case ignored, has written
// and flushed its temporary file and not yet renamed it into place.
#pragma once
#include <string>

namespace platform {

inline constexpr char Kill_Before_Rename[] = "kill-before-rename";

// Kills the process here when DREV_FAULT names this point and this file.
void Fault_Point(const char* point, const std::string& native_path);

}  // namespace platform
