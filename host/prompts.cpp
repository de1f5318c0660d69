// The prompts every door screen uses (MORE, yes/no, the echoed menu choice), the fatal
// error line and the bounded change of a statistic.
#include "host/prompts.h"

#include <algorithm>

#include "display/colour_text.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/run_log.h"
#include "platform/terminal/door_kit.h"

namespace host {

void Flush_Keys() {
  while (door::Door_Key_Waiting()) door::Door_Read_Key();
}

void More_Prompt() {
  Flush_Keys();
  const int foreground = door::Door_Get_Foreground();
  const int background = door::Door_Get_Background();
  const int column = door::Door_Where_X();
  const int row = door::Door_Where_Y();

  display::Door_Write_Caret_Coded("^\\02  <^\\0AMORE^\\02>");
  door::Door_Set_Colours(foreground, background);
  door::Door_Goto_XY(column, row);
  door::Door_Show_Status_Line();

  door::Door_Read_Key();
  Flush_Keys();

  // Blank the prompt, but never past the last column: a wrap there would scroll the
  // screen at the bottom row and the cursor would no longer be where the prompt stood.
  const int blanks = std::clamp(81 - column, 0, 12);
  door::Door_Write(std::string(blanks, ' '));
  door::Door_Goto_XY(column, row);
}

bool Yes_No_Key() {
  for (;;) {
    const char key = platform::Upper_Char(door::Door_Read_Key());
    if (key == 'Y') return true;
    if (key == 'N' || key == 13) return false;
  }
}

void Echo_Choice(char c) {
  display::Print_Line(std::string("  `$") + c);
  platform::Delay_Ms(1500);
}

void Fatal_Error(const std::string& message) {
  platform::Note_Run_End(platform::Run_End::File_Error);
  platform::Log_Event("error: " + message);
  door::Door_Set_Colours(15, 0);
  door::Door_Write_Line("ERROR: " + message);
  door::Door_Delay(2000);
  door::Door_End(0);
}

int32_t Bounded_Change(int32_t current, int32_t change, int32_t highest, int32_t lowest,
                       Change_Mode mode) {
  // Sums in 64 bits: a value near a 32-bit end must not wrap around.
  const int64_t cur = current, chg = change, high = highest, low = lowest;
  int64_t d = chg;
  if (mode == Change_Loss) {
    if (cur - (chg < 0 ? -chg : chg) < low) d = low;
    if (cur == low) d = 0;
  } else if (mode == Change_Gain) {
    if (cur == high) d = 0;
    if (cur > high) d = high - cur;
    if (cur + d < 0 || cur + d > high) d = high - cur;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

}  // namespace host
