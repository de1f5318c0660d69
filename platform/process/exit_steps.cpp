// The exit steps and the one way out of the program. A step that itself ends the
// program (a file error while writing back a record) re-enters End_Program, which
// carries on with the steps not yet run, so every step runs at most once.
#include "platform/process/exit_steps.h"

#include <unistd.h>

#include <deque>
#include <vector>

#include "platform/process/hooks.h"
#include "platform/process/run_log.h"
#include "platform/process/signals.h"

namespace platform {

namespace {

std::deque<Exit_Step> steps;
bool ending = false;
bool screens_closing = false;

struct Note {
  End_Note stream;
  std::string line;
};
std::vector<Note> notes;

void Write_End_Notes() {
  std::vector<Note> written;
  written.swap(notes);
  const bool error_on_terminal = isatty(2) == 1;
  for (const Note& note : written) {
    if (note.stream == End_Note::error && !error_on_terminal) continue;
    const std::string line = note.line + "\n";
    (void)!write(note.stream == End_Note::output ? 1 : 2, line.data(), line.size());
  }
}

}  // namespace

void Add_End_Note(End_Note stream, const std::string& line) { notes.push_back({stream, line}); }

void Add_Exit_Step_Front(Exit_Step step) {
  if (step != nullptr) steps.push_front(step);
}

void Add_Exit_Step_Back(Exit_Step step) {
  if (step != nullptr) steps.push_back(step);
}

void Clear_Exit_Steps_For_Test() {
  steps.clear();
  notes.clear();
  ending = false;
  screens_closing = false;
}

bool Program_Ending() { return ending; }

void End_If_Stopped() {
  if (Hang_Up_Seen() && !ending) End_Program(0);
}

void End_Program(int code) {
  if (!ending && Hang_Up_Seen()) Note_Run_End(Run_End::Hang_Up);
  if (code == 0) code = Stop_Exit_Code();
  ending = true;
  // Each step leaves the list before it runs, so a nested end never runs it again.
  while (!steps.empty()) {
    Exit_Step step = steps.front();
    steps.pop_front();
    step();
  }
  Log_Run_End(code);
  if (!screens_closing) {
    screens_closing = true;  // a nested end from inside a screen's close goes straight on
    Run_Close_Screens();
  }
  // Also after a nested end from inside a close: the terminal is given back once more (its
  // restore sends only what is still changed).
  Run_Give_Terminal_Back();
  Write_End_Notes();
  // The process ends here; a test's exit leaves by unwinding, and the next run in the same
  // process must start from a clean state.
  ending = false;
  screens_closing = false;
  Run_Final_Exit(code);
}

}  // namespace platform
