// The one registry of the run's hooks: what goes before and after a plain wait, where a file
// error is shown, how the screens close at the end, how the terminal is given back and how
// the process ends. A part of the program sets its hooks for a while by pushing an entry and
// takes them back by popping that entry, wherever it stands by then.
#pragma once
#include <string>
#include <vector>

namespace platform {

// One owner's hooks; a member left empty is not this owner's concern. An entry is known by
// its hooks, so each owner pushes the same constant entry and pops it again.
struct Hooks {
  void (*before_wait)() = nullptr;  // a plain wait that waits is about to begin
  void (*after_wait)() = nullptr;   // every plain wait is over
  void (*show_file_error)(const std::string& message) = nullptr;
  void (*close_screen)() = nullptr;        // at the end, after the run log's last line
  void (*give_terminal_back)() = nullptr;  // at the end, after the screens
  void (*final_exit)(int code) = nullptr;  // ends the process (a test's leaves by unwinding)
  bool operator==(const Hooks&) const = default;
};

// What runs of each kind:
//   before_wait, after_wait, close_screen   every entry that has one, the newest first
//   show_file_error                         the newest entry's; it may pass the message on
//                                           to the entries below its own (Pass_File_Error_On)
//   give_terminal_back, final_exit          the newest entry's
// With no entry of a kind, nothing runs, but a file error goes to standard error and the end
// is the system's exit.
struct Hooks_Registry_State {
  std::vector<Hooks> entries;  // the oldest first
};
extern Hooks_Registry_State Hooks_Registry;

// Puts the entry on top; an entry that is there already stays where it is.
void Push_Hooks(const Hooks& hooks);
// Takes the entry out wherever it stands; nothing when it is not there.
void Pop_Hooks(const Hooks& hooks);

void Run_Before_Wait();
void Run_After_Wait();
void Show_File_Error(const std::string& message);
// The message to the newest entry below the entry from that shows file errors (standard
// error when none does); with from not there, as Show_File_Error.
void Pass_File_Error_On(const Hooks& from, const std::string& message);
void Run_Close_Screens();
void Run_Give_Terminal_Back();
[[noreturn]] void Run_Final_Exit(int code);

}  // namespace platform
