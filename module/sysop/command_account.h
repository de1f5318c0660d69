// What a sysop command changed, noted as it changes it: each file made, written, copied or
// deleted with its full path, and the entries added to VARN's list or taken out of it. Each
// change goes into the run log as it is made; the whole account is shown on standard output
// once the command's screen has been given back, also after a stop part-way.
#pragma once
#include <string>
#include <vector>

namespace sysop {

struct Account_State {
  std::string Command;             // "INSTALL", as the account's first line names it
  std::vector<std::string> Lines;  // the changes, in order, each detail on an indented line
};
extern Account_State Account;

// The account of the command starts empty; the end of the program shows it.
void Open_Account(const std::string& command);
// One change ("wrote /srv/bbs/DREVMOOR/DREVMOOR.DAT"), with the lines it concerns (an
// entry's two lines), if any.
void Note_Change(const std::string& change, const std::vector<std::string>& details = {});
// The lines the end shows: the command and each change, or that it changed nothing.
std::vector<std::string> Account_Lines();

}  // namespace sysop
