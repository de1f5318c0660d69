// Where the display layer's output goes: the door kit in DREVMOOR, the local screen
// in DREVEDIT. One of door_sink.cpp and local_sink.cpp is linked in.
#pragma once
#include <string_view>

namespace display::sink {

void Write(std::string_view text);
void Write_Line(std::string_view text);
void New_Lines(int n);
void Set_Foreground(int colour);
void Set_Background(int colour);
void Set_Colours(int foreground, int background);  // as Set_Foreground, then Set_Background
void Set_Blink_Pair(int background, int foreground);  // "~C" with a first digit 8 to F
void Clear_Screen();
void Clear_To_Eol();
void Goto_XY(int column, int row);
int Where_X();
int Where_Y();
char Read_Key();

}  // namespace display::sink
