// The prompts every door screen uses: MORE, yes/no, the echoed menu choice, the fatal
// error line; and the bounded change of a statistic.
#pragma once
#include <cstdint>
#include <string>

namespace host {

void More_Prompt();
void Flush_Keys();
bool Yes_No_Key();
void Echo_Choice(char c);
[[noreturn]] void Fatal_Error(const std::string& message);
// How Bounded_Change bounds a change; any other mode leaves the change as it is.
enum Change_Mode : int {
  Change_Loss = 1,  // the caller subtracts the result
  Change_Gain = 2,  // the caller adds the result
};
int32_t Bounded_Change(int32_t current, int32_t change, int32_t highest, int32_t lowest,
                       Change_Mode mode);

}  // namespace host
