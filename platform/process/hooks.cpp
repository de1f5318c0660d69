// The registry walks its entries newest first and finds its place again after each hook: a
// hook may pop its own entry (the dialogs close that way) or push another without the walk
// losing its place among the older ones.
#include "platform/process/hooks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

Hooks_Registry_State Hooks_Registry;

namespace {

std::vector<Hooks>& Entries() { return Hooks_Registry.entries; }

// Each entry's hook of one kind, the newest first, from the entry just below the index below
// (the registry's size for all of them); a hook that returns true stops the walk. After each hook the walk
// goes on below the entry it ran, wherever that stands by then, or from where it was when
// the entry is gone.
template <class Run>
void Walk_Down(Run run, size_t below) {
  size_t i = std::min(below, Entries().size());
  while (i > 0) {
    const Hooks entry = Entries()[i - 1];
    if (run(entry)) return;
    const auto at = std::find(Entries().begin(), Entries().end(), entry);
    i = at != Entries().end() ? static_cast<size_t>(at - Entries().begin()) : std::min(i - 1, Entries().size());
  }
}

void To_Standard_Error(const std::string& message) {
  const std::string line = message + (isatty(2) ? "\r\n" : "\n");  // the terminal may be raw
  (void)!write(2, line.data(), line.size());
}

// The file error to the newest entry below the index that shows one.
void Show_File_Error_Below(size_t below, const std::string& message) {
  bool shown = false;
  Walk_Down(
      [&](const Hooks& entry) {
        if (entry.show_file_error == nullptr) return false;
        entry.show_file_error(message);
        return shown = true;
      },
      below);
  if (!shown) To_Standard_Error(message);
}

using Plain_Hook = void (*)();

void Run_Every(Plain_Hook Hooks::*hook) {
  Walk_Down(
      [hook](const Hooks& entry) {
        if (entry.*hook != nullptr) (entry.*hook)();
        return false;
      },
      Entries().size());
}

// exit() rather than _exit(): the standard streams are flushed and closed.
[[noreturn]] void System_Exit(int code) {
  std::fflush(nullptr);
  std::exit(code & 0xff);
}

}  // namespace

void Push_Hooks(const Hooks& hooks) {
  if (std::find(Entries().begin(), Entries().end(), hooks) == Entries().end()) Entries().push_back(hooks);
}

void Pop_Hooks(const Hooks& hooks) {
  const auto at = std::find(Entries().begin(), Entries().end(), hooks);
  if (at != Entries().end()) Entries().erase(at);
}

void Run_Before_Wait() { Run_Every(&Hooks::before_wait); }

void Run_After_Wait() { Run_Every(&Hooks::after_wait); }

void Show_File_Error(const std::string& message) { Show_File_Error_Below(Entries().size(), message); }

void Pass_File_Error_On(const Hooks& from, const std::string& message) {
  const auto at = std::find(Entries().begin(), Entries().end(), from);
  Show_File_Error_Below(static_cast<size_t>(at - Entries().begin()), message);
}

void Run_Close_Screens() { Run_Every(&Hooks::close_screen); }

void Run_Give_Terminal_Back() {
  Walk_Down(
      [](const Hooks& entry) {
        if (entry.give_terminal_back != nullptr) entry.give_terminal_back();
        return entry.give_terminal_back != nullptr;
      },
      Entries().size());
}

void Run_Final_Exit(int code) {
  Walk_Down(
      [code](const Hooks& entry) {
        if (entry.final_exit != nullptr) entry.final_exit(code);
        return entry.final_exit != nullptr;  // a test's exit that returned: the system's then
      },
      Entries().size());
  System_Exit(code);
}

}  // namespace platform
