// The four command words of DREVMOOR in one table: the word, its line on the usage screen and
// in the help, the command it runs and the run log's name for the run. The entry's mode
// choice, the usage screen and the help all read it.
#pragma once
#include <string_view>

namespace sysop {

struct Command_Word {
  const char* Word;        // upper case; the first word of the command line matches it whole, in any case
  const char* Usage_Line;  // the usage screen's line for it
  const char* Help;        // what --help says it does, in one line of at most 48 characters
  void (*Handler)();       // the command; the program ends with exit code 0 when it returns
  const char* Log_Name;    // the run log's mode for the run
  // REPORT clears the left-over lock files, the run log's among them, before its lines are
  // written: they are held until then.
  bool Holds_Run_Log;
};

inline constexpr int Command_Word_Count = 4;
extern const Command_Word Command_Words[Command_Word_Count];  // in the usage screen's order

// The command of an upper-cased first word, or nullptr when it is none.
const Command_Word* Find_Command_Word(std::string_view word);

}  // namespace sysop
