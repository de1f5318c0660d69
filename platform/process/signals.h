// The signals that stop a run: SIGHUP, SIGTERM and SIGINT only set the hang-up flag, which
// every wait, read and write looks at, and wake a reader through a pipe; SIGPIPE is
// ignored, so that a write to a line that is gone fails instead of ending the program.
#pragma once

namespace platform {

// Installs the handlers for SIGHUP, SIGTERM and SIGINT and ignores SIGPIPE. Safe to call
// more than once.
void Install_Signal_Handlers();
bool Hang_Up_Seen();
// The signal that ended the run (SIGHUP, SIGTERM or SIGINT); 0 when none did.
int Stop_Signal();
// A hang-up the program found itself (end of input, a dead line).
void Note_Hang_Up();
// The read end of the pipe a stop signal writes to, for a reader to poll beside its input;
// -1 when there is none (the flag alone still works: a blocked call returns with EINTR).
int Signal_Wake_Fd();
// Tests: forgets a hang-up, as at the start of a run.
void Reset_Signals_For_Test();

}  // namespace platform
