// Uncontended lock cycles for counting their system calls from outside (strace -c): the
// lock of DIR/DREVPLAY.DAT taken and given back N times, nothing else. The calls of a
// cycle are the difference between two runs with different N; the first cycle of a run
// also finds where the lock file lies, which later cycles reuse.
// Exit code 0 once the cycles are done, 2 on a wrong command line.
// Usage: drev_lock_cycles --dir DIR --cycles N
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/file_locks.h"

int main(int argc, char** argv) {
  std::string dir;
  long cycles = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--dir") dir = value;
    else if (key == "--cycles") cycles = std::atol(value.c_str());
    else cycles = -1, i = argc;
  }
  if (argc % 2 == 0 || dir.empty() || cycles < 0) {
    std::fprintf(stderr, "usage: drev_lock_cycles --dir DIR --cycles N\n");
    return 2;
  }
  const std::string data_file = dir + "/DREVPLAY.DAT";
  for (long i = 0; i < cycles; ++i) {
    platform::Lock_File(data_file);
    platform::Unlock_File(data_file);
  }
  return 0;
}
