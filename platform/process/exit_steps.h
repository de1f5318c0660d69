// The program's exit steps and its one way out: every end of the program, normal, by the
// door kit, by a file error or by a signal, runs the registered steps in order and then the
// end's hooks (hooks.h).
#pragma once
#include <string>

namespace platform {

using Exit_Step = void (*)();

// The step runs before every step registered earlier.
void Add_Exit_Step_Front(Exit_Step step);
void Add_Exit_Step_Back(Exit_Step step);
void Clear_Exit_Steps_For_Test();

// Lines for the sysop that the end writes once the terminal has been given back, where no
// screen clears them: what a sysop command changed, on standard output; where a file named
// with a drive letter lies, on standard error, and only when that is a terminal.
enum class End_Note { output, error };
void Add_End_Note(End_Note stream, const std::string& line);

// The end of every run, in this order: each registered step once (the exit handler's
// farewell, the node file, the locks given back); the run log's last line; the screens closed,
// the newest first (the door kit's local screen, the dialogs' windows; each then shows the
// file error it held back); the terminal given back; the end notes; the process ended with
// code. A code of 0 for a run that a stop ended becomes the stop's (Stop_Exit_Code). A step
// that ends the program itself (a file error inside a step) goes on with the remaining steps.
[[noreturn]] void End_Program(int code);
bool Program_Ending();
// After a plain wait (an after-wait hook) of a run that a stop signal or Ctrl-C ends at once:
// once one has come, the program ends (code 0) unless it is ending already.
void End_If_Stopped();

}  // namespace platform
