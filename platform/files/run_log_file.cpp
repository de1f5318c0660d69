// The log's own lock is a lock file like the data files' (a writer killed while it appends
// leaves a lock the next writer breaks at once), held for one append only.
#include "platform/files/run_log_file.h"

#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"

namespace platform {

namespace {

// Past this a line is dropped rather than keep a caller waiting on the log.
constexpr int Log_Lock_Give_Up_Ms = 2 * Stale_Lock_Ms;

void Append_Within_Limit(const std::string& path, const std::string& lines, size_t size_limit) {
  long size = 0;
  if (Record_Count(path, 1, size) != Dos_Ok) size = 0;
  if (static_cast<size_t>(size) + lines.size() <= size_limit) {
    // A failed append is cut back to the old length by Append_Whole itself.
    (void)Append_Whole(path, lines);
    return;
  }
  // The older half goes, up to a line end, so that the first line kept is whole.
  std::string bytes;
  if (Read_Whole(path, bytes) != Dos_Ok) return;
  while (!bytes.empty() && bytes.size() + lines.size() > size_limit) {
    const size_t cut = bytes.find('\n', bytes.size() / 2);
    bytes.erase(0, cut == std::string::npos ? bytes.size() : cut + 1);
  }
  bytes += lines;
  (void)Replace_Whole(path, bytes);
}

}  // namespace

void Append_Run_Log_Lines(const std::string& path, const std::string& lines, size_t size_limit) {
  if (Try_Lock_File(path, Log_Lock_Give_Up_Ms)) {
    Append_Within_Limit(path, lines, size_limit);
    Unlock_File_Quietly(path);
  }
}

}  // namespace platform
