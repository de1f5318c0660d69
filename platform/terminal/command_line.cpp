// The answers go out through the terminal's writes, so that the end gives back what a
// heading's brightness changed; the end itself runs no exit step, as none is registered yet.
#include "platform/terminal/command_line.h"

#include <unistd.h>

#include <string_view>

#include "platform/process/command_options.h"
#include "platform/process/exit_steps.h"
#include "platform/terminal/ansi.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {

bool Is_Heading(std::string_view line) { return !line.empty() && line.front() != ' ' && line.back() == ':'; }

// The help as it goes out: each heading between bold and the attributes' reset on a terminal,
// the plain text elsewhere.
std::string Help_Bytes(const std::string& help) {
  if (isatty(1) != 1) return help;
  std::string bytes;
  for (size_t start = 0; start < help.size();) {
    size_t end = help.find('\n', start);
    if (end == std::string::npos) end = help.size();
    const std::string_view line(help.data() + start, end - start);
    if (Is_Heading(line)) {
      bytes += Sgr_Bold;
      bytes += line;
      bytes += Sgr_Reset;
    } else {
      bytes += line;
    }
    if (end < help.size()) bytes += '\n';
    start = end + 1;
  }
  return bytes;
}

void To_Standard_Error(const std::string& line) {
  const std::string text = line + "\n";
  (void)!write(2, text.data(), text.size());
}

}  // namespace

void Answer_Options(int argc, char** argv, const Program_Answers& answers) {
  const Option_Word found = First_Option(argc, argv);
  switch (found.option) {
    case Option::none:
      return;
    case Option::help:
      Write_Bytes(Help_Bytes(answers.help));
      End_Program(0);
    case Option::version:
      Write_Bytes(answers.version_line + "\n");
      End_Program(0);
    case Option::unknown:
      To_Standard_Error(answers.name + ": unknown option \"" + found.word + "\" (" + answers.name +
                        " --help lists what it takes)");
      End_Program(Unknown_Option_Exit);
  }
}

bool On_A_Terminal() { return isatty(0) == 1 && isatty(1) == 1; }

void Require_Terminal(const std::string& program, const std::string& what) {
  if (On_A_Terminal()) return;
  To_Standard_Error(program + ": " + what +
                    " needs a terminal for its standard input and output; nothing was changed");
  End_Program(No_Terminal_Exit);
}

}  // namespace platform
