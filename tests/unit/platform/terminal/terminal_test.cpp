// The standard streams as a terminal: key decoding from bytes on standard input, hang-up
// detection on reads and writes, signals waking a blocked read, and raw mode on a pty.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/hooks.h"
#include "platform/process/signals.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"

namespace {

// Puts another file onto a standard descriptor for the life of the object.
struct Fd_Swap {
  int target, saved;
  // The member order matters little here, but the body's does: dup has already saved the old
  // descriptor when dup2 overwrites fd. The replacement stays open under its own number, so
  // whoever opened it must still close it.
  Fd_Swap(int fd, int replacement) : target(fd), saved(dup(fd)) { dup2(replacement, fd); }
  ~Fd_Swap() {
    // Putting the saved descriptor back also closes the replacement's copy on target. Closing
    // saved afterwards keeps a swap from leaking a descriptor.
    dup2(saved, target);
    close(saved);
  }
};

// Signal dispositions belong to the whole process, so handlers installed by one test would
// otherwise stay in force for the next.
void Default_Signals() {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) signal(sig, SIG_DFL);
}

class Terminal_Test : public ::testing::Test {
 protected:
  void SetUp() override { platform::Reset_Terminal_For_Test(); }
  void TearDown() override {
    platform::Reset_Terminal_For_Test();
    Default_Signals();
  }

  // The keys Read_Key gives for the bytes, up to the end of input (the hang-up).
  std::vector<int> Keys_Of(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // All the input goes into the pipe before reading starts, so it has to fit the pipe's buffer.
    // With the write end then closed, the reader meets end of input after the last byte, and that
    // ends the loop below.
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    std::vector<int> keys;
    {
      Fd_Swap swap(0, fds[0]);
      // The bound keeps a decoder that never reports the hang-up from looping forever. A timeout
      // is stored like a key, so it shows up as a mismatch in the caller's comparison.
      for (int i = 0; i < 64; ++i) {
        int key = platform::Read_Key(1000);
        if (key == platform::Key_Hang_Up) break;
        keys.push_back(key);
      }
    }
    close(fds[0]);
    // Each call ends in a hang-up, which must be cleared before the next case can read its own
    // pipe.
    platform::Reset_Terminal_For_Test();
    return keys;
  }
};

using namespace platform;

// Each case is a complete input with the keys expected from it. In the function key case, ESC [ 1
// 5 ~ and ESC O Z yield nothing, leaving just 'x' and 'y'. The last case expects 0xe9 as a
// positive value, so bytes above 0x7f must not be sign-extended.
TEST_F(Terminal_Test, ReadKeyDecodesSequencesAndLineEnds) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"ab1", {'a', 'b', '1'}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F", {Key_Up, Key_Down, Key_Right, Key_Left, Key_Home, Key_End}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF", {Key_Up, Key_Down, Key_Right, Key_Left, Key_Home, Key_End}},
      {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
       {Key_Home, Key_Insert, Key_Delete, Key_End, Key_Page_Up, Key_Page_Down, Key_Home, Key_End}},
      {"\x1b[1;5C", {Key_Right}},           // a modifier does not change the key
      {"\x1b[15~x\x1bOZy", {'x', 'y'}},    // function keys and unknown sequences are dropped whole
      {"\t\x1b[Z", {Key_Tab, Key_Back_Tab}},
      {"\r\n\r\n", {Key_Enter, Key_Enter}},  // CR LF is one Enter
      {"\r\r", {Key_Enter, Key_Enter}},
      {"\n\n", {Key_Enter, Key_Enter}},
      {"\rx\n", {Key_Enter, 'x', Key_Enter}},
      {"\x7f\x08", {Key_Backspace, Key_Backspace}},
      {"\x1bx", {Key_Escape, 'x'}},          // Esc and then a key: both
      {"\x1b", {Key_Escape}},                // Esc at the very end of input
      {"\xe9\x01", {0xe9, 0x01}},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys_Of(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

// The write end stays open during both reads, so no end of input tells the decoder that the escape
// stands alone; it has to give up waiting for more. The second read must then time out, which
// shows that the escape is delivered once and is not taken for a hang-up.
TEST_F(Terminal_Test, ALoneEscapeComesAfterAShortPause) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "\x1b", 1), 1);
  int key, next;
  {
    Fd_Swap swap(0, fds[0]);
    key = Read_Key(1000);
    next = Read_Key(0);
  }
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(key, Key_Escape);
  EXPECT_EQ(next, Key_Timeout);
}

TEST_F(Terminal_Test, ReadByteTimesOutAndSeesTheEndOfInputAsAHangUp) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int timed_out, first, second, after_end, again;
  {
    Fd_Swap swap(0, fds[0]);
    timed_out = Read_Byte(0);
    ASSERT_EQ(write(fds[1], "hi", 2), 2);
    // The two bytes already in the pipe survive the close, so 'h' and 'i' come first and the
    // hang-up is seen on the third read.
    close(fds[1]);
    first = Read_Byte(100);
    second = Read_Byte(100);
    after_end = Read_Byte(100);
    again = Read_Byte(-1);  // never blocks once the caller is gone
  }
  close(fds[0]);
  EXPECT_EQ(timed_out, Read_Timeout);
  EXPECT_EQ(first, 'h');
  EXPECT_EQ(second, 'i');
  EXPECT_EQ(after_end, Read_Hang_Up);
  EXPECT_EQ(again, Read_Hang_Up);
  EXPECT_TRUE(Hang_Up_Seen());
}

TEST_F(Terminal_Test, ASignalWakesABlockedRead) {
  Install_Signal_Handlers();
  Install_Signal_Handlers();  // twice is harmless
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int result;
  {
    Fd_Swap swap(0, fds[0]);
    // Nothing is written and the write end stays open, so the signal is what must end the read
    // early. It is sent to the process, not to a thread, so the handler may run on either thread
    // and must still wake the reader.
    std::thread sender([] {
      usleep(20 * 1000);
      kill(getpid(), SIGHUP);
    });
    result = Read_Byte(20 * 1000);
    // A std::thread that is still joinable when destroyed terminates the program.
    sender.join();
  }
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(result, Read_Hang_Up);
  EXPECT_TRUE(Hang_Up_Seen());
}

TEST_F(Terminal_Test, WritesReachTheLineUntilItIsGone) {
  Install_Signal_Handlers();  // a write to a closed pipe must not kill the program
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool first, to_dead_line, later;
  std::string received(16, '\0');
  ssize_t got;
  {
    // Standard output is the pipe inside this block, so results are kept in locals and checked
    // later; a failure message printed here would go into the pipe.
    Fd_Swap swap(1, fds[1]);
    first = Write_Bytes("hello");
    got = read(fds[0], received.data(), received.size());
    // This was the sole read end, so the next write fails with EPIPE and raises SIGPIPE, whose
    // default action ends the process.
    close(fds[0]);
    to_dead_line = Write_Bytes("lost");
    later = Write_Bytes("x");
  }
  close(fds[1]);
  EXPECT_TRUE(first);
  ASSERT_EQ(got, 5);
  EXPECT_EQ(received.substr(0, 5), "hello");
  EXPECT_FALSE(to_dead_line);
  EXPECT_FALSE(later);
  EXPECT_TRUE(Hang_Up_Seen());
}

// An end of the run will give the terminal back (the terminal's hook is in the registry).
bool Terminal_Given_Back_At_End() {
  for (const platform::Hooks& entry : platform::Hooks_Registry.entries)
    if (entry.give_terminal_back != nullptr) return true;
  return false;
}

TEST_F(Terminal_Test, StandardInputKinds) {
  int sockets[2], pipes[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  ASSERT_EQ(pipe(pipes), 0);
  bool socket_is_socket, pipe_is_socket, pipe_taken_for_terminal;
  {
    Fd_Swap swap(0, sockets[0]);
    socket_is_socket = Stdin_Is_Socket();
  }
  {
    Fd_Swap swap(0, pipes[0]);
    pipe_is_socket = Stdin_Is_Socket();
    Raw_Mode_On();  // nothing to do on a pipe: no mode to set, nothing to give back at the end
    pipe_taken_for_terminal = Terminal_Given_Back_At_End();
    Raw_Mode_Off();
  }
  for (int fd : {sockets[0], sockets[1], pipes[0], pipes[1]}) close(fd);
  EXPECT_TRUE(socket_is_socket);
  EXPECT_FALSE(pipe_is_socket);
  EXPECT_FALSE(pipe_taken_for_terminal);
}

// A pseudo-terminal's other end, opened as standard input or output.
int Open_Pty(int& master) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  return open(ptsname(master), O_RDWR | O_NOCTTY);
}

TEST_F(Terminal_Test, RawModeIsSetAndRestoredOnATerminal) {
  int master = -1;
  int slave = Open_Pty(master);
  if (slave < 0) GTEST_SKIP() << "no pseudo-terminals here";
  struct termios before {}, raw {}, after {};
  bool is_terminal;
  {
    Fd_Swap swap(0, slave);
    tcgetattr(0, &before);
    Raw_Mode_On();
    is_terminal = Terminal_Given_Back_At_End();
    tcgetattr(0, &raw);
    Raw_Mode_Off();
    tcgetattr(0, &after);
  }
  close(slave);
  close(master);
  EXPECT_TRUE(is_terminal);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// What the other end of a pseudo-terminal has received so far.
std::string Received(int master) {
  std::string bytes;
  char buffer[256];
  struct pollfd fd = {master, POLLIN, 0};
  while (poll(&fd, 1, 100) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

TEST_F(Terminal_Test, TheEndGivesBackTheSettingsAndUndoesWhatTheOutputChanged) {
  for (const bool callers_line : {false, true}) {
    SCOPED_TRACE(callers_line ? "a remote caller's line" : "the local terminal");
    platform::Reset_Terminal_For_Test();
    int master = -1;
    int slave = Open_Pty(master);
    if (slave < 0) GTEST_SKIP() << "no pseudo-terminals here";
    platform::Screen_Flush();  // nothing of another test's screen goes to the pty
    struct termios before {}, raw {}, after {};
    {
      Fd_Swap in(0, slave), out(1, slave);
      tcgetattr(0, &before);
      Let_Ctrl_C_Stop(true);
      Raw_Mode_On();
      tcgetattr(0, &raw);
      if (callers_line) Output_Is_Callers_Line();
      Terminal_Output output;
      output += Scroll_Region(1, 24);
      output += Door_Foreground(11);
      output += "text";
      Write_Bytes(output.bytes, output.changes);
      Give_Terminal_Back();
      Give_Terminal_Back();  // nothing is left to give back
      tcgetattr(0, &after);
    }
    const std::string received = Received(master);
    close(slave);
    close(master);
    // Ctrl-C stays the terminal's SIGINT; the quit and suspend keys are plain keys.
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(raw.c_cc[VINTR], before.c_cc[VINTR]);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cc[VQUIT], before.c_cc[VQUIT]);
    const std::string undo = callers_line ? "" : "\x1b" "7\x1b[r\x1b" "8\x1b[0m";
    EXPECT_EQ(received, "\x1b[1;24r\x1b[;1;36mtext" + undo);
  }
}

// A write that a hang-up cuts short leaves part of its bytes on the terminal: which of its
// sequences went out is not known, so the end undoes each thing they set.
TEST_F(Terminal_Test, AWriteCutShortLeavesOnWhatItsSequencesSet) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_GT(fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
  fcntl(fds[1], F_SETFL, O_NONBLOCK);
  static int reader;
  reader = fds[0];
  fcntl(reader, F_SETFL, O_NONBLOCK);
  Terminal_Output output;
  output += Scroll_Region(1, 24);
  output += std::string(3 * 4096, 'x');
  output += Whole_Screen_Scrolls;
  output += Door_Foreground(12);
  output += Sgr_Reset;
  std::string received;
  bool written;
  {
    Fd_Swap out(1, fds[1]);
    // The caller hangs up while the write waits for the full line to take more.
    std::thread hang_up([&received] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      Note_Hang_Up();
      received = Received(reader);
    });
    written = Write_Bytes(output.bytes, output.changes);
    hang_up.join();
    Give_Terminal_Back();
  }
  const std::string undo = Received(reader);
  close(fds[0]);
  close(fds[1]);
  EXPECT_FALSE(written);
  EXPECT_GT(received.size(), 0u);
  EXPECT_LT(received.size(), output.bytes.size());
  EXPECT_EQ(undo, "\x1b" "7\x1b[r\x1b" "8\x1b[0m");
}

TEST_F(Terminal_Test, ACrashInRawModeGivesTheTerminalItsModeBack) {
  int master = -1;
  int slave = Open_Pty(master);
  if (slave < 0) GTEST_SKIP() << "no pseudo-terminals here";
  struct termios before {}, after {};
  tcgetattr(slave, &before);
  // If line mode were already off, the comparison after the crash would prove little.
  ASSERT_NE(before.c_lflag & ICANON, 0u);
  // The statement runs in a child process, so its dup2 leaves the parent's standard input alone.
  // The terminal settings belong to the pty itself, so the parent can read what the dying child
  // left there.
  EXPECT_DEATH(
      {
        dup2(slave, 0);
        Raw_Mode_On();
        std::abort();
      },
      "");
  tcgetattr(slave, &after);
  close(slave);
  close(master);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(Terminal_Test, Utf8TerminalFromTheFirstLocaleVariableSet) {
  int master = -1;
  int slave = Open_Pty(master);
  if (slave < 0) GTEST_SKIP() << "no pseudo-terminals here";
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::string> saved;
  // The "\x01" marks a variable that was not set, so that restoring can tell it from one set to an
  // empty value. The values are copied because setenv may invalidate what getenv returned.
  for (const char* name : names) saved.push_back(std::getenv(name) ? std::getenv(name) : std::string("\x01"));
  // A nullptr means unset. LC_ALL as "C" beats a UTF-8 LANG, while an empty LC_ALL is passed over
  // and LANG decides. The spellings "utf8" and "Utf-8" count too.
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", true},     {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "C", false},          {"C", nullptr, "en_US.UTF-8", false},
      {nullptr, "de_DE.Utf-8", "C", true},     {"", nullptr, "C.UTF-8", true},
      {nullptr, nullptr, nullptr, false},
  };
  std::vector<bool> results;
  {
    Fd_Swap swap(1, slave);
    for (const Case& c : cases) {
      const char* values[] = {c.all, c.ctype, c.lang};
      for (int i = 0; i < 3; ++i) {
        if (values[i])
          setenv(names[i], values[i], 1);
        else
          unsetenv(names[i]);
      }
      results.push_back(Stdout_Is_Utf8_Terminal());
    }
  }
  // The environment is restored before the checks, so a failed one cannot leave it changed.
  for (int i = 0; i < 3; ++i) {
    if (saved[i] == "\x01")
      unsetenv(names[i]);
    else
      setenv(names[i], saved[i].c_str(), 1);
  }
  close(slave);
  close(master);
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], cases[i].utf8) << i;
  // With a UTF-8 LANG and the other two unset, the pipe is what must make the answer false.
  setenv("LANG", "C.UTF-8", 1);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  bool on_pipe;
  {
    Fd_Swap swap(1, fds[1]);
    on_pipe = Stdout_Is_Utf8_Terminal();
  }
  close(fds[0]);
  close(fds[1]);
  // LANG was changed again after the loop above restored it, so it needs restoring a second time.
  if (saved[2] == "\x01") unsetenv("LANG"); else setenv("LANG", saved[2].c_str(), 1);
  EXPECT_FALSE(on_pipe);
}

}  // namespace
