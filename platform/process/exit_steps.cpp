// The exit steps and the one way out of the program. A step that itself ends the
// program (a file error while writing back a record) re-enters End_Program, which
// carries on with the steps not yet run, so every step runs at most once.
#include "platform/process/exit_steps.h"

#include <cstdio>
#include <cstdlib>

#include <deque>

#include "platform/process/run_log.h"
#include "platform/process/signals.h"

namespace platform {

namespace {

std::deque<Exit_Step> steps;
bool ending = false;
bool before_final_running = false;

// exit() rather than _exit(): the standard streams are flushed and closed.
void System_Final_Exit(int code) {
  std::fflush(nullptr);
  std::exit(code & 0xff);
}

}  // namespace

void (*Before_Final_Exit)() = nullptr;
void (*Restore_Terminal)() = nullptr;
void (*Final_Exit)(int code) = System_Final_Exit;

void Add_Exit_Step_Front(Exit_Step step) {
  if (step != nullptr) steps.push_front(step);
}

void Add_Exit_Step_Back(Exit_Step step) {
  if (step != nullptr) steps.push_back(step);
}

void Clear_Exit_Steps() {
  steps.clear();
  ending = false;
  before_final_running = false;
}

bool Program_Ending() { return ending; }

void End_If_Stopped() {
  if (Hang_Up_Seen() && !ending) End_Program(0);
}

void End_Program(int code) {
  if (!ending && Hang_Up_Seen()) Note_Run_End(Run_End::Hang_Up);
  ending = true;
  // Each step leaves the list before it runs, so a nested end never runs it again.
  while (!steps.empty()) {
    Exit_Step step = steps.front();
    steps.pop_front();
    step();
  }
  Log_Run_End(code);
  if (Before_Final_Exit != nullptr && !before_final_running) {
    before_final_running = true;  // a nested end from inside it goes straight out
    Before_Final_Exit();
  }
  // Also after a nested end from inside the hook above: the terminal is given back once more
  // (the step sends only what is still changed).
  if (Restore_Terminal != nullptr) Restore_Terminal();
  // The process ends here; a test's replacement leaves by unwinding, and the next run
  // in the same process must start from a clean state.
  ending = false;
  before_final_running = false;
  if (Final_Exit != nullptr) Final_Exit(code);
  System_Final_Exit(code);
  std::abort();  // not reached
}

}  // namespace platform
