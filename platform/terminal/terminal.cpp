// The program's standard streams as a terminal: raw mode, reads with a timeout that a
// hang-up signal cuts short at once, writes that notice a dead line, and key decoding.
// A stop signal wakes a read through the signals' pipe. What the bytes written leave changed
// on the terminal (what their sequences set) is kept, so that the end undoes just that.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/signals.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal_changes.h"

namespace platform {

namespace {

struct termios saved_mode {};
volatile sig_atomic_t raw_on = 0;
bool ctrl_c_stops = false;

// What the output written has left changed on the terminal, and whether it is the local
// terminal's.
struct Output_State {
  Terminal_Changes changes;
  bool callers_line = false;
  bool undo_failed = false;  // the terminal took nothing: it is not asked again
};
Output_State output;

constexpr Hooks Terminal_Hooks{.give_terminal_back = Give_Terminal_Back};

Kept On_If_Set(Kept set) { return set == Kept::As_Found ? Kept::As_Found : Kept::On; }

// The first `written` of `size` bytes, whose sequences set `sets`, went out. Of a write cut
// short (a hang-up, a dead line) it is not known which of the sequences did: each thing they
// set may be left on.
void Note_Written(size_t written, size_t size, const Terminal_Changes& sets) {
  if (written == 0) return;
  Give_Terminal_Back_At_End();
  if (written == size) {
    output.changes += sets;
  } else {
    output.changes += Terminal_Changes{On_If_Set(sets.scroll_region), On_If_Set(sets.foreground),
                                       On_If_Set(sets.background), On_If_Set(sets.cursor_hidden)};
  }
}

// A crash in raw mode must not leave the sysop's terminal without echo: the mode comes
// back first, then the signal goes on to whatever handled it before (a sanitizer, the
// default core dump).
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGQUIT};
struct sigaction previous_crash_action[sizeof crash_signals / sizeof crash_signals[0]];
bool crash_handlers_on = false;

void Restore_Crash_Handlers() {
  if (!crash_handlers_on) return;
  for (size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i)
    sigaction(crash_signals[i], &previous_crash_action[i], nullptr);
  crash_handlers_on = false;
}

void On_Crash(int signal_number) {
  if (raw_on) {
    tcsetattr(0, TCSANOW, &saved_mode);
    raw_on = 0;
  }
  for (size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i)
    if (crash_signals[i] == signal_number) sigaction(signal_number, &previous_crash_action[i], nullptr);
  raise(signal_number);  // delivered on return; a fault also happens again there
}

void Install_Crash_Handlers() {
  if (crash_handlers_on) return;
  struct sigaction action {};
  action.sa_handler = On_Crash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; ++i)
    sigaction(crash_signals[i], &action, &previous_crash_action[i]);
  crash_handlers_on = true;
}

// Bytes read from standard input and not yet handed out (from pos on), and the state of
// the line-end folding.
struct Input_State {
  std::string bytes;
  size_t pos = 0;
  bool after_cr = false;  // the LF of a CR LF pair is not a second Enter
};
Input_State input;

void Push_Back(unsigned char byte) {
  if (input.pos > 0)
    input.bytes[--input.pos] = static_cast<char>(byte);
  else
    input.bytes.insert(input.bytes.begin(), static_cast<char>(byte));
}

}  // namespace

void Reset_Terminal_For_Test() {
  Reset_Signals_For_Test();
  Pop_Hooks(Terminal_Hooks);
  input = Input_State{};
  output = Output_State{};
  ctrl_c_stops = false;
}

bool Stdin_Is_Socket() {
  struct stat st {};
  return fstat(0, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool Stdout_Is_Utf8_Terminal() {
  if (isatty(1) != 1) return false;
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  if (locale == nullptr) return false;
  const std::string lower = Lower_Ascii(locale);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

void Raw_Mode_On() {
  if (raw_on) return;
  struct termios mode {};
  if (tcgetattr(0, &mode) != 0) return;  // standard input is no terminal
  saved_mode = mode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes written are the bytes shown
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (ctrl_c_stops) {
    mode.c_lflag |= ISIG;
    if (mode.c_cc[VINTR] == _POSIX_VDISABLE) mode.c_cc[VINTR] = Key_Ctrl_C;
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  Install_Crash_Handlers();
  if (tcsetattr(0, TCSANOW, &mode) != 0) {
    Restore_Crash_Handlers();
    return;
  }
  raw_on = 1;
  Give_Terminal_Back_At_End();
}

void Raw_Mode_Off() {
  if (!raw_on) return;
  tcsetattr(0, TCSANOW, &saved_mode);
  raw_on = 0;
  // At the end the crash handlers may stay: with raw mode off they only pass a crash on.
  if (!Program_Ending()) Restore_Crash_Handlers();
}

void Let_Ctrl_C_Stop(bool on) { ctrl_c_stops = on; }

void Output_Is_Callers_Line() { output.callers_line = true; }

void Give_Terminal_Back_At_End() { Push_Hooks(Terminal_Hooks); }

void Give_Terminal_Back() {
  static bool giving = false;
  if (giving) return;
  giving = true;
  Screen_Flush();  // what the screen gathered goes out before the terminal is given back
  if (!output.callers_line && !output.undo_failed) {
    const std::string undo = Undo_Bytes(output.changes);
    if (!undo.empty() && !Write_Last_Bytes(undo, Nothing_Changed)) output.undo_failed = true;
  }
  Raw_Mode_Off();
  giving = false;
}

namespace {

// The end of a wait of timeout_ms from now (none when it is below 0), and what is left of it.
struct Wait_End {
  bool limited = false;
  uint64_t at = 0;
};

Wait_End Wait_End_Of(int timeout_ms) {
  return timeout_ms >= 0 ? Wait_End{true, System_Monotonic_Ms() + static_cast<uint64_t>(timeout_ms)} : Wait_End{};
}

// Milliseconds, 0 once the end has come, -1 for a wait without end.
int Left_Of(const Wait_End& end) {
  if (!end.limited) return -1;
  const uint64_t now = System_Monotonic_Ms();
  return end.at > now ? static_cast<int>(end.at - now) : 0;
}

}  // namespace

int Read_Byte(int timeout_ms) {
  if (Hang_Up_Seen()) return Read_Hang_Up;
  if (input.pos < input.bytes.size()) return static_cast<unsigned char>(input.bytes[input.pos++]);
  input.bytes.clear();
  input.pos = 0;
  const Wait_End end = Wait_End_Of(timeout_ms);
  for (;;) {
    const int wait = Left_Of(end);
    struct pollfd fds[2] = {{0, POLLIN, 0}, {Signal_Wake_Fd(), POLLIN, 0}};
    int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, wait);
    if (Hang_Up_Seen()) return Read_Hang_Up;
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      Note_Hang_Up();
      return Read_Hang_Up;
    }
    if (ready == 0) return Read_Timeout;
    if (fds[0].revents & POLLNVAL) {
      Note_Hang_Up();
      return Read_Hang_Up;
    }
    if (fds[0].revents == 0) continue;
    char buffer[512];
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n > 0) {
      input.bytes.assign(buffer, static_cast<size_t>(n));
      input.pos = 1;
      return static_cast<unsigned char>(input.bytes[0]);
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of input or a line that is gone (EIO): the caller has hung up.
    Note_Hang_Up();
    return Read_Hang_Up;
  }
}

bool Write_Bytes(std::string_view bytes, const Terminal_Changes& sets) {
  if (Hang_Up_Seen()) return false;  // never write to a line that is gone
  size_t written = 0;
  bool alive = true;
  while (written < bytes.size()) {
    if (Hang_Up_Seen()) {
      alive = false;
      break;
    }
    ssize_t n = write(1, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd fd = {1, POLLOUT, 0};
      poll(&fd, 1, 1000);
      continue;
    }
    Note_Hang_Up();  // EPIPE, EIO or worse: nothing more reaches the line
    alive = false;
    break;
  }
  Note_Written(written, bytes.size(), sets);
  return alive;
}

bool Write_Last_Bytes(std::string_view bytes, const Terminal_Changes& sets) {
  size_t written = 0;
  bool taken = true;
  while (written < bytes.size()) {
    struct pollfd fd = {1, POLLOUT, 0};
    int ready = poll(&fd, 1, 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      taken = false;
      break;
    }
    ssize_t n = write(1, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    taken = false;
    break;
  }
  Note_Written(written, bytes.size(), sets);
  return taken;
}

bool Terminal_Size(int& columns, int& rows) {
  for (int fd : {1, 0}) {
    struct winsize size {};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
      return true;
    }
  }
  return false;
}

namespace {

// The rest of an escape sequence after ESC; Key_Escape when it is none we know.
int Decode_Escape() {
  const int pause = 50;
  int second = Read_Byte(pause);
  if (second < 0) return Key_Escape;  // a hang-up right after it shows at the next read
  if (second != '[' && second != 'O') {
    Push_Back(static_cast<unsigned char>(second));
    return Key_Escape;
  }
  int number = 0;
  bool past_first = false;
  for (int length = 0; length < 16; ++length) {
    int c = Read_Byte(pause);
    if (c == Read_Hang_Up) return Key_Hang_Up;
    if (c == Read_Timeout) return Key_Escape;
    if (second == '[' && c >= '0' && c <= '9') {
      if (!past_first) number = number * 10 + (c - '0');
      if (number > 1000) number = 1000;
      continue;
    }
    if (second == '[' && c == ';') {
      past_first = true;  // modifiers after the first number are ignored
      continue;
    }
    if (second == '[' && c >= 0x20 && c <= 0x3f) continue;
    switch (c) {
      case 'A': return Key_Up;
      case 'B': return Key_Down;
      case 'C': return Key_Right;
      case 'D': return Key_Left;
      case 'H': return Key_Home;
      case 'F': return Key_End;
      case 'Z':
        return second == '[' ? Key_Back_Tab : 0;
      case '~':
        if (second != '[') return 0;
        switch (number) {
          case 1: case 7: return Key_Home;
          case 2: return Key_Insert;
          case 3: return Key_Delete;
          case 4: case 8: return Key_End;
          case 5: return Key_Page_Up;
          case 6: return Key_Page_Down;
          default: return 0;
        }
      default:
        return 0;  // a sequence we do not use (function keys and the like)
    }
  }
  return 0;
}

}  // namespace

int Read_Key(int timeout_ms) {
  Screen_Flush();
  const Wait_End end = Wait_End_Of(timeout_ms);
  for (;;) {
    const int wait = Left_Of(end);
    int c = Read_Byte(wait);
    if (c < 0) return c;
    c = Fold_Line_End(input.after_cr, c, false);
    if (c == Line_End_Completed) continue;
    switch (c) {
      case 27: {
        int key = Decode_Escape();
        if (key != 0) return key;
        if (Left_Of(end) == 0) return Key_Timeout;
        continue;  // an unknown sequence is dropped whole
      }
      case 13:
        return Key_Enter;
      case 8:
      case 127:
        return Key_Backspace;
      default:
        return c;
    }
  }
}

}  // namespace platform
