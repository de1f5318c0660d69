// The local build's output: the display layer writes straight to the local text screen
// and reads the local keyboard. The screen keeps the attribute the way the PC does:
// a foreground change clears the blink bit, a background change keeps it.
#include "display/screen_sink.h"

#include "platform/process/exit_steps.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"

namespace display::sink {

namespace {
int Foreground = 7;
int Background = 0;
}  // namespace

// The screen shows control bytes as stand-ins itself.
void Write(std::string_view text) { platform::Screen_Write(text); }

void Write_Line(std::string_view text) { platform::Screen_Write_Line(text); }

void New_Lines(int n) {
  for (int i = 0; i < n; ++i) platform::Screen_Write_Line("");
}

void Set_Foreground(int colour) {
  Foreground = colour & 15;
  platform::Screen_Set_Blink(false);
  platform::Screen_Set_Colours(Foreground, Background);
}

void Set_Background(int colour) {
  Background = colour & 7;
  platform::Screen_Set_Colours(Foreground, Background);
}

void Set_Colours(int foreground, int background) {
  Set_Foreground(foreground);
  Set_Background(background);
}

void Set_Blink_Pair(int background, int foreground) {
  Foreground = foreground & 15;
  Background = background & 7;
  platform::Screen_Set_Colours(Foreground, Background);
  platform::Screen_Set_Blink(true);
}

void Clear_Screen() { platform::Screen_Clear(); }

void Clear_To_Eol() { platform::Screen_Clear_To_Eol(); }

void Goto_XY(int column, int row) { platform::Screen_Goto(column, row); }

int Where_X() { return platform::Screen_Column(); }

int Where_Y() { return platform::Screen_Row(); }

// Keys without a character (arrows and the like) come back as 0, which no key set holds.
// With the keyboard gone there is nothing left to wait for. While it waits, the screen is
// kept fitting the terminal as the dialogs keep theirs.
char Read_Key() {
  platform::Raw_Mode_On();
  const int key = dialogs::Screen_Key();
  if (key == platform::Key_Hang_Up) platform::End_Program(0);
  if (key < 0 || key > 255) return '\0';
  return static_cast<char>(key);
}

}  // namespace display::sink
