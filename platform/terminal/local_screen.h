// The local text screen of the sysop modes and the editor: 80 by 25, the 16 PC
// colours, cursor placement, characters above 127 from the DOS character set, and the
// model of its cells that lets a window give back what it covered.
#pragma once
#include <string_view>

#include "platform/terminal/screen_buffer.h"
#include "platform/terminal/terminal_changes.h"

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

// Where the screen's output goes (the terminal; tests catch it here). The output marked
// last gives the terminal back at the end and goes out even after a hang-up.
extern bool (*Screen_Output)(const Terminal_Output& output, bool last);

// The cells as the screen shows them now.
const Screen_Buffer& Screen_Cells();

// The cursor and the colours, to carry on writing where a window interrupted.
struct Screen_Position {
  int column = 1, row = 1;
  int foreground = 7, background = 0;
  bool blink = false;
  bool wrap_pending = false;  // the last write filled column 80
};
Screen_Position Screen_Save_Position();
void Screen_Restore_Position(const Screen_Position& saved);

// Puts the cells of saved back in the rectangle (1-based, inclusive) and paints them; the
// cursor and colours stay as they were.
void Screen_Restore_Area(const Screen_Buffer& saved, int left, int top, int right, int bottom);
// Paints the whole screen from the model again (after the terminal was resized).
void Screen_Repaint();
void Screen_Show_Cursor(bool shown);
// On a terminal taller than 25 rows: line ends scroll only the top 25 rows, as on the
// 80 by 25 screen.
void Screen_Limit_Scrolling(bool on);
// The end of a run that drew windows: scrolling, colours and cursor back to the
// terminal's own, the screen cleared; written even after a hang-up.
void Screen_Give_Back();

}  // namespace platform
