// The signals that stop a run: SIGHUP, SIGTERM and SIGINT only set the hang-up flag, which
// every wait, read and write looks at, and wake a reader through a pipe; SIGPIPE is
// ignored, so that a write to a line that is gone fails instead of ending the program.
// Ctrl-C typed on the terminal (its SIGINT, or the key where the terminal sends it as one)
// stops a run the same way, and the run's end says which of them it was.
#pragma once

namespace platform {

// Installs the handlers for SIGHUP, SIGTERM and SIGINT and ignores SIGPIPE, once for the
// run: later calls do nothing.
void Install_Signal_Handlers();
bool Hang_Up_Seen();
// The signal that ended the run (SIGHUP, SIGTERM or SIGINT); 0 when none did.
int Stop_Signal();
// True when the run was stopped by Ctrl-C on its terminal rather than by a signal sent to it.
bool Stopped_By_Ctrl_C();
// A hang-up the program found itself (end of input, a dead line).
void Note_Hang_Up();
// What a hang-up (SIGHUP, or the terminal found gone) is for the exit code. By default the
// ordinary end a door's host expects when its caller hangs up (0); for a run that a sysop
// started on a terminal it is a stop like the other signals' (128 + SIGHUP).
void Count_Hang_Up_As_Stop(bool on);
// The exit code of a run that a stop ends (128 + the signal: 130 for SIGINT and Ctrl-C, 143 for
// SIGTERM, 129 for a hang-up counted as a stop); 0 when nothing stopped it, or for a hang-up
// that is an ordinary end.
int Stop_Exit_Code();
// Ctrl-C read as a key: the run stops as if the terminal had sent its SIGINT.
void Note_Ctrl_C();
// The read end of the pipe a stop signal writes to, for a reader to poll beside its input;
// -1 when there is none (the flag alone still works: a blocked call returns with EINTR).
int Signal_Wake_Fd();
// Tests: forgets a hang-up and the handlers, as at the start of a run.
void Reset_Signals_For_Test();

}  // namespace platform
