// The options both programs take on their command line, as a sysop used to Linux tries them:
// --help (also -h, -? and /?) and --version (also -V). Any other word that starts with "-" is an
// option neither program knows; every other word is the program's own (a command word, the
// door's /N and /G, the editor's /DEBUG).
#pragma once
#include <string>
#include <string_view>

#include "platform/process/dos_text.h"

namespace platform {

enum class Option { none, help, version, unknown };

// The exit codes of a command line the program cannot run: an option it does not know (the
// shell's own commands end so on a usage error), and a command that needs a terminal but was
// started without one.
inline constexpr int Unknown_Option_Exit = 2;
inline constexpr int No_Terminal_Exit = 1;

struct Option_Word {
  Option option = Option::none;
  std::string word;  // as given
};

// The word, upper-cased: --HELP, -H, -? or /?.
inline bool Is_Help_Word(std::string_view word) {
  return word == "--HELP" || word == "-H" || word == "-?" || word == "/?";
}

// The first option among the words after the program's name; Option::none when no word is one.
inline Option_Word First_Option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string given = argv[i] != nullptr ? argv[i] : "";
    const std::string word = Upper_Ascii(given);
    if (Is_Help_Word(word)) return {Option::help, given};
    if (word == "--VERSION" || word == "-V") return {Option::version, given};
    if (!word.empty() && word[0] == '-') return {Option::unknown, given};
  }
  return {};
}

}  // namespace platform
