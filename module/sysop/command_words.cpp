/*
 * Ties each command word to its texts and handler in one constant table, and finds a word's row by
 * comparing it with each in turn.
 */
#include "module/sysop/command_words.h"

#include "module/sysop/report_mode.h"
#include "module/sysop/sysop_commands.h"

namespace sysop {

// With a row fewer than Command_Word_Count, the last Word would be null, which the search cannot
// compare.
const Command_Word Command_Words[Command_Word_Count] = {
    {"INSTALL", "  DREVMOOR INSTALL - (First time setup/config)",
     "hook the module into VARN, write DREVMOOR.DAT", Install_Command, "INSTALL", false},
    {"CONFIG", "  DREVMOOR CONFIG  - (Change Sysop Handle )",
     "change the sysop, the board's name, visits a day", Config_Command, "CONFIG", false},
    {"REMOVE", "  DREVMOOR REMOVE  - (Remove/Uninstall program",
     "take the module out of VARN, then its files", Remove_Command, "REMOVE", false},
    {"REPORT", "  DREVMOOR REPORT  - (Create/Update Customer Activity Report)",
     "write the usage report DREV-USE.TXT, show it", Report_Mode, "REPORT", true},
};

// Compares letter case too: "install" finds nothing. The result points into the table.
const Command_Word* Find_Command_Word(std::string_view word) {
  for (const Command_Word& command : Command_Words)
    if (word == command.Word) return &command;
  return nullptr;
}

}  // namespace sysop
