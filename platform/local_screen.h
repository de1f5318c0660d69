// The local text screen of the sysop modes and the editor: 80 by 25, the 16 PC
// colours, cursor placement, characters above 127 from the DOS character set.
#pragma once
#include <string_view>

namespace platform {

void Screen_Write(std::string_view text);  // control bytes in text are shown as stand-ins
void Screen_Write_Line(std::string_view text);
void Screen_Set_Colours(int foreground, int background);  // foreground 0-15 (8-15 bright), background 0-7
void Screen_Set_Blink(bool on);
void Screen_Clear();          // in the current background
void Screen_Clear_To_Eol();
void Screen_Goto(int column, int row);  // 1-based
int Screen_Column();
int Screen_Row();
// Back to the mode the program started in: normal colours, screen cleared.
void Screen_Restore_Mode();
void Screen_Flush();

}  // namespace platform
