// How the run log's lines reach DMDEBUG.TXT: one append under the log's own lock file, and
// past the size limit the older half of the file dropped. Nothing here ever ends the
// program: lines that cannot be written, or whose lock cannot be had within a few seconds,
// are dropped.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// The run log's writer (Open_Run_Log): whole lines appended to the file at path.
void Append_Run_Log_Lines(const std::string& path, const std::string& lines, size_t size_limit);

}  // namespace platform
