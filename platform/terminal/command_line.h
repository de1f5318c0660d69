// What both programs answer before they start anything: the options of their command line
// (help and the version on standard output, an unknown option on standard error), and a
// start without a terminal for a run that needs one. Each of these ends the program having
// drawn nothing, read nothing and written no file.
#pragma once
#include <string>

namespace platform {

struct Program_Answers {
  std::string name;          // the program as the lines name it ("drevmoor")
  std::string version_line;  // what --version prints
  // What --help prints: plain text; a line that starts in the first column and ends in ":" is
  // a heading, bright when standard output is a terminal.
  std::string help;
};

// Answers the first option of the command line and ends the program: the help or the version
// with exit code 0, an unknown option with one line naming it and Unknown_Option_Exit. Returns
// when the command line holds no option.
void Answer_Options(int argc, char** argv, const Program_Answers& answers);

// True when standard input and standard output are both a terminal.
bool On_A_Terminal();
// Unless On_A_Terminal: one line on standard error saying that what (a command, the editor)
// needs a terminal, and the end with No_Terminal_Exit.
void Require_Terminal(const std::string& program, const std::string& what);

}  // namespace platform
