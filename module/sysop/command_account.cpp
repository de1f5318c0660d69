/*
 * Collects a command's changes in the shared Account, sending each to the run log at once and the
 * whole to the end notes at exit. Open_Account comes first: it replaces the account, dropping
 * lines noted before, and registers the exit step.
 */
#include "module/sysop/command_account.h"

#include "platform/process/exit_steps.h"
#include "platform/process/run_log.h"

namespace sysop {

Account_State Account;

namespace {

// The last exit step: the account goes to the end's notes, which follow the screen's close.
void Show_Account() {
  for (const std::string& line : Account_Lines()) platform::Add_End_Note(platform::End_Note::output, line);
}

}  // namespace

void Open_Account(const std::string& command) {
  Account = Account_State{command, {}};
  platform::Add_Exit_Step_Back(Show_Account);
}

void Note_Change(const std::string& change, const std::vector<std::string>& details) {
  std::string logged = change;
  Account.Lines.push_back("  " + change + (details.empty() ? "" : ":"));
  for (const std::string& detail : details) {
    Account.Lines.push_back("      " + detail);
    // The address, not the text, tells the first detail, so two equal ones still log as "change: a
    // | a".
    logged += (&detail == &details.front() ? ": " : " | ") + detail;
  }
  platform::Log_Event(logged);
}

std::vector<std::string> Account_Lines() {
  const std::string heading = "DREVMOOR " + Account.Command;
  if (Account.Lines.empty()) return {heading + " changed nothing."};
  std::vector<std::string> lines = {heading + " changed:"};
  lines.insert(lines.end(), Account.Lines.begin(), Account.Lines.end());
  return lines;
}

}  // namespace sysop
