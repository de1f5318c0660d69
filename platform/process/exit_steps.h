// The program's exit steps and its one way out: every end of the program, normal,
// by the door kit, by a file error or by a signal, runs the registered steps in order.
#pragma once

namespace platform {

using Exit_Step = void (*)();

// The step runs before every step registered earlier.
void Add_Exit_Step_Front(Exit_Step step);
void Add_Exit_Step_Back(Exit_Step step);
void Clear_Exit_Steps();  // tests

// Runs each registered step once, in order, then Final_Exit(code). A step that ends the
// program itself (a file error inside a step) goes on with the remaining steps.
[[noreturn]] void End_Program(int code);
bool Program_Ending();
// After a plain wait (After_Wait) of a run that a stop signal or Ctrl-C ends at once: once
// one has come, the program ends (code 0) unless it is ending already.
void End_If_Stopped();

// Runs after the steps: the door kit and the dialogs close their screens there.
extern void (*Before_Final_Exit)();
// The last thing before the process ends, on every end: the terminal gets back what the run
// changed on it. The terminal puts its restore step here as soon as it changes anything.
extern void (*Restore_Terminal)();
// Ends the process; tests replace it (their replacement must not return).
extern void (*Final_Exit)(int code);

}  // namespace platform
