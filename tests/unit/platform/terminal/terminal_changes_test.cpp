// What the bytes written leave changed on the terminal, and what undoes it: the local
// screen's and the door kit's own sequences, sequences split between writes, saved and
// restored attributes, and the ends of the modes that must get nothing more.
#include "platform/terminal/terminal_changes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string Region_Back = "\x1b" "7\x1b[r\x1b" "8";
const std::string Plain = "\x1b[0m";
const std::string Cursor_Back = "\x1b[?25h";

std::string Undo_After(const std::vector<std::string>& writes) {
  platform::Terminal_Changes changes;
  for (const std::string& bytes : writes) platform::Note_Output(changes, bytes);
  return platform::Undo_Bytes(changes);
}

TEST(Terminal_Changes, OnlyWhatIsStillChangedIsUndone) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::string undo;
  } cases[] = {
      {"plain text", {"hello\r\n"}, ""},
      {"the door kit's status line region", {"\x1b[0m\x1b[2J\x1b[1;24r\x1b[H"}, Region_Back},
      {"a region given back", {"\x1b[1;24r", "text", "\x1b[r"}, ""},
      {"margins of zeros are none", {"\x1b[1;24r\x1b[0;0r"}, ""},
      {"a bright colour of the door kit", {"\x1b[;1;36m\x1b[40mword"}, Plain},
      {"the local screen's normal colours", {"\x1b[0;37;40m\x1b[2J\x1b[H"}, ""},
      {"the door kit's light grey", {"\x1b[;1;33m", "\x1b[;37m\x1b[0m"}, ""},
      {"a blinking colour", {"\x1b[0;5;37;40m"}, Plain},
      {"blink switched off again", {"\x1b[5m\x1b[25m"}, ""},
      {"a background colour", {"\x1b[44m"}, Plain},
      {"an extended colour", {"\x1b[38;5;37m"}, Plain},
      {"attributes reset by an empty SGR", {"\x1b[1;31m\x1b[m"}, ""},
      {"the status line between save and restore",
       {"\x1b[0m\x1b" "7\x1b[25;1H\x1b[0;30;47m status \x1b" "8"}, ""},
      {"bold saved and restored", {"\x1b[1m\x1b" "7\x1b[0m\x1b" "8"}, Plain},
      {"a hidden cursor", {"\x1b[?25l"}, Cursor_Back},
      {"a cursor shown again", {"\x1b[?25l\x1b[?25h"}, ""},
      {"a sequence split between writes", {"\x1b", "[1;", "24r", "\x1b[", "?25", "l\x1b[1", "m"},
       Region_Back + Plain + Cursor_Back},
      {"a full reset", {"\x1b[1;24r\x1b[1m\x1b[?25l\x1b" "c"}, ""},
      {"a private mode r is no region", {"\x1b[?1r"}, ""},
      {"an overlong sequence is read but not looked at", {"\x1b[" + std::string(100, '1') + "r"}, ""},
      // The normal ends the recorded visits and the tests pin: nothing more is sent.
      {"a local visit's end", {"\x1b[1;24r\x1b[;1;32mbye\x1b[r\x1b[0m\x1b[25;1H\x1b[2K\x1b[1;1H"}, ""},
      {"the dialogs' end", {"\x1b[1;25r\x1b[?25l\x1b[0;1;37;44m", "\x1b[r\x1b[0m\x1b[2J\x1b[H\x1b[?25h"}, ""},
      {"the usage screen's end", {"\x1b[0;1;33;40mkey", "\x1b[0m\x1b[2J\x1b[H"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Undo_After(c.writes), c.undo) << c.name;
}

TEST(Terminal_Changes, TheUndoBytesLeaveNothingChanged) {
  platform::Terminal_Changes changes;
  platform::Note_Output(changes, "\x1b[1;24r\x1b[;1;35m\x1b[?25l");
  platform::Note_Output(changes, platform::Undo_Bytes(changes));
  EXPECT_EQ(platform::Undo_Bytes(changes), "");
}

}  // namespace
