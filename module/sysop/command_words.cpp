#include "module/sysop/command_words.h"

#include "module/sysop/report_mode.h"
#include "module/sysop/sysop_commands.h"

namespace sysop {

const Command_Word Command_Words[Command_Word_Count] = {
    {"INSTALL", "  DREVMOOR INSTALL - (First time setup/config)", Install_Command, "INSTALL", false},
    {"CONFIG", "  DREVMOOR CONFIG  - (Change Sysop Handle )", Config_Command, "CONFIG", false},
    {"REMOVE", "  DREVMOOR REMOVE  - (Remove/Uninstall program", Remove_Command, "REMOVE", false},
    {"REPORT", "  DREVMOOR REPORT  - (Create/Update Customer Activity Report)", Report_Mode, "REPORT", true},
};

const Command_Word* Find_Command_Word(std::string_view word) {
  for (const Command_Word& command : Command_Words)
    if (word == command.Word) return &command;
  return nullptr;
}

}  // namespace sysop
