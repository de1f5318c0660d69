// The door build's output: every operation of the display layer goes to the door kit,
// which sends the ECMA-48 bytes to the caller (this terminal, for a local caller) and shows
// control bytes inside texts as stand-ins.
#include "display/screen_sink.h"

#include "platform/terminal/door_kit.h"

namespace display::sink {

// The kit shows control bytes as stand-ins itself.
void Write(std::string_view text) { door::Door_Write(text); }

void Write_Line(std::string_view text) { door::Door_Write_Line(text); }

void New_Lines(int n) {
  if (n == 1)
    door::Door_New_Line();
  else
    door::Door_New_Lines(n);
}

void Set_Foreground(int colour) { door::Door_Set_Foreground(colour); }

void Set_Background(int colour) { door::Door_Set_Background(colour); }

void Set_Colours(int foreground, int background) { door::Door_Set_Colours(foreground, background); }

// No text of the module blinks; a caller's terminal gets the plain colours.
void Set_Blink_Pair(int background, int foreground) { door::Door_Set_Colours(foreground, background); }

void Clear_Screen() { door::Door_Clear_Screen(); }

void Clear_To_Eol() { door::Door_Clear_To_Eol(); }

void Goto_XY(int column, int row) { door::Door_Goto_XY(column, row); }

int Where_X() { return door::Door_Where_X(); }

int Where_Y() { return door::Door_Where_Y(); }

char Read_Key() { return door::Door_Read_Key(); }

}  // namespace display::sink
