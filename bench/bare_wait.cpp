// The floor of a visit's peak memory: a process that does only what a visit does before and
// around its first key wait, started the same way (on a pseudo-terminal of its own): its terminal
// in raw mode, a byte written, one key read, the mode given back. It uses the C library alone, as
// the module's program does (the C++ runtime is linked into that one). The byte it writes tells
// its driver that it waits.
// Exit code 0 once the key came, 1 when standard input is no terminal or the key never came.
#include <termios.h>
#include <unistd.h>

int main() {
  struct termios saved {};
  if (tcgetattr(0, &saved) != 0) return 1;
  struct termios raw = saved;
  cfmakeraw(&raw);
  if (tcsetattr(0, TCSANOW, &raw) != 0) return 1;
  const bool waiting = write(1, "?", 1) == 1;
  char key = 0;
  const bool key_came = waiting && read(0, &key, 1) == 1;
  tcsetattr(0, TCSANOW, &saved);
  return key_came ? 0 : 1;
}
