// The local screen's pager of the REPORT mode and its pause, and the one key of the local
// keyboard that the usage screen waits for too.
#pragma once
#include <string>

namespace sysop {

// Pages a text file on the local screen: 23 lines on the first page, 21 on each later one.
void Show_Text_File(const std::string& name);
void Pause_Screen();
// One key of the local keyboard, taken as it is pressed. With the keyboard gone (end of
// input or a hang-up signal) nothing more can be shown or answered: the run ends.
void Local_Key();
// An empty line of the local screen: one blank and a line end.
void Local_Blank_Line();

}  // namespace sysop
