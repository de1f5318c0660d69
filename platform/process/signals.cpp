// The stop signals. A handler only sets the flags and writes one byte to the wake pipe, all
// safe inside a signal handler; the handlers do not restart calls, so a blocked call returns
// at once with EINTR. A SIGINT the kernel sent (SI_KERNEL) comes from the terminal's own
// Ctrl-C; one from kill() carries SI_USER.
#include "platform/process/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

volatile sig_atomic_t hang_up_flag = 0;
volatile sig_atomic_t stop_signal = 0;  // the signal that set the flag first, if one did
volatile sig_atomic_t by_ctrl_c = 0;    // and that signal was the terminal's Ctrl-C
int wake_pipe[2] = {-1, -1};
bool installed = false;
bool hang_up_is_stop = false;

void Wake_Reader() {
  if (wake_pipe[1] >= 0) {
    char byte = 1;
    (void)!write(wake_pipe[1], &byte, 1);
  }
}

void On_Signal(int signal_number, siginfo_t* info, void*) {
  int saved = errno;
  if (hang_up_flag == 0) {
    stop_signal = signal_number;
    by_ctrl_c = signal_number == SIGINT && info != nullptr && info->si_code == SI_KERNEL;
  }
  hang_up_flag = 1;
  Wake_Reader();
  errno = saved;
}

}  // namespace

void Install_Signal_Handlers() {
  if (installed) return;  // the run's handlers stay until it ends
  installed = true;
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;  // the flag alone still works; reads wake by EINTR
  }
  struct sigaction action {};
  action.sa_sigaction = On_Signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no restart: a blocked call returns at once with EINTR
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool Hang_Up_Seen() { return hang_up_flag != 0; }

int Stop_Signal() { return stop_signal; }

bool Stopped_By_Ctrl_C() { return by_ctrl_c != 0; }

void Note_Hang_Up() {
  hang_up_flag = 1;
  Wake_Reader();
}

void Note_Ctrl_C() {
  if (hang_up_flag == 0) {
    stop_signal = SIGINT;
    by_ctrl_c = 1;
  }
  Note_Hang_Up();
}

void Count_Hang_Up_As_Stop(bool on) { hang_up_is_stop = on; }

int Stop_Exit_Code() {
  if (hang_up_flag == 0) return 0;
  // A terminal found gone by a read or a write was hung up, though no signal said so.
  const int signal_number = stop_signal != 0 ? static_cast<int>(stop_signal) : SIGHUP;
  if (signal_number == SIGHUP && !hang_up_is_stop) return 0;
  return 128 + signal_number;
}

int Signal_Wake_Fd() { return wake_pipe[0]; }

void Reset_Signals_For_Test() {
  installed = false;  // a test may have put other handlers in place
  hang_up_is_stop = false;
  hang_up_flag = 0;
  stop_signal = 0;
  by_ctrl_c = 0;
  if (wake_pipe[0] >= 0) {
    char buffer[64];
    while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
  }
}

}  // namespace platform
