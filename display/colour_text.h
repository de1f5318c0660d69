// Colour-coded text: backtick colour codes turned into tilde commands, tilde commands
// carried out, visible characters written; and the door kit's caret colour codes. Built
// twice: door output and the local screen.
#pragma once
#include <string>
#include <string_view>

namespace display {

struct Colour_Text_State {
  bool Colour_Codes_On = false;  // backtick codes are turned into colours
};
extern Colour_Text_State Colour_Text;

void Print_Text(std::string_view text);
void Print_Line(std::string_view text);
void Print_Centred(std::string_view text);
void Blank_Lines(int n);
void Goto_XY(int column, int row);
std::string Plain_Text(std::string_view text);
void Apply_Colour_Pair(char h1, char h2);
// The door kit's caret colour codes: "^\" and two hexadecimal digits set the background
// (the first) and the foreground (the second); other characters are text. White on black is in
// force after the text.
void Door_Write_Caret_Coded(std::string_view text);
char Get_Key_In_Set(const std::string& allowed);
// Local build only.
void Print_At(int column, int row, std::string_view text);
std::string Repeat_Char(int count, char c);

// Resets the layer's state (start-up of a run; tests).
void Reset_Display();

}  // namespace display
