// The local screen of the sysop modes and the editor: the program's standard output
// as an ANSI terminal of 80 by 25, with the PC's 16 colours. Output is gathered and
// written at flush points (a key wait, a wait, the end, a full buffer).
#include "platform/local_screen.h"

#include <cstdlib>
#include <string>

#include "platform/charset.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace platform {

namespace {

constexpr int columns = 80;
constexpr int rows = 25;

std::string pending;
int column = 1, row = 1;
int foreground = 7, background = 0;
bool blink = false;
bool wrap_pending = false;  // after the 80th column, as a terminal defers its wrap
bool flush_at_exit = false;

// PC colour numbers (blue 1, red 4) in the order of the ANSI colours (red 1, blue 4).
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void Queue(std::string_view bytes) {
  if (!flush_at_exit) {
    std::atexit(Screen_Flush);
    flush_at_exit = true;
  }
  pending += bytes;
  if (pending.size() >= 8192) Screen_Flush();
}

// Bright foregrounds are bold + 30-37, which every ANSI terminal understands.
void Send_Colours() {
  std::string sgr = "\x1b[0;";
  if (foreground >= 8) sgr += "1;";
  if (blink) sgr += "5;";
  sgr += std::to_string(30 + ansi_of_pc[foreground & 7]);
  sgr += ';';
  sgr += std::to_string(40 + ansi_of_pc[background & 7]);
  sgr += 'm';
  Queue(sgr);
}

bool Glyphs_As_Utf8() {
  static int utf8_terminal = -1;
  if (Charset_Setting == Charset::utf8) return true;
  if (Charset_Setting == Charset::cp437) return false;
  if (utf8_terminal < 0) utf8_terminal = Stdout_Is_Utf8_Terminal() ? 1 : 0;
  return utf8_terminal == 1;
}

void Advance(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (wrap_pending) {
      column = 1;
      if (row < rows) ++row;
      wrap_pending = false;
    }
    if (column == columns)
      wrap_pending = true;
    else
      ++column;
  }
}

void Home() {
  column = row = 1;
  wrap_pending = false;
}

}  // namespace

void Screen_Write(std::string_view text) {
  if (text.empty()) return;
  Queue(Terminal_Safe(text, Glyphs_As_Utf8()));
  Advance(text.size());
}

void Screen_Write_Line(std::string_view text) {
  Screen_Write(text);
  Queue("\r\n");  // output processing may be off: CR is needed as well
  column = 1;
  wrap_pending = false;
  if (row < rows) ++row;
}

void Screen_Set_Colours(int fg, int bg) {
  foreground = fg & 15;
  background = bg & 7;
  Send_Colours();
}

void Screen_Set_Blink(bool on) {
  blink = on;
  Send_Colours();
}

void Screen_Clear() {
  Send_Colours();  // the cleared screen takes the current background
  Queue("\x1b[2J\x1b[H");
  Home();
}

void Screen_Clear_To_Eol() { Queue("\x1b[K"); }

void Screen_Goto(int c, int r) {
  if (c < 1) c = 1;
  if (c > columns) c = columns;
  if (r < 1) r = 1;
  if (r > rows) r = rows;
  Queue("\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H");
  column = c;
  row = r;
  wrap_pending = false;
}

// Where the next character lands.
int Screen_Column() { return wrap_pending ? 1 : column; }
int Screen_Row() { return wrap_pending && row < rows ? row + 1 : row; }

void Screen_Restore_Mode() {
  foreground = 7;
  background = 0;
  blink = false;
  Queue("\x1b[0m\x1b[2J\x1b[H");
  Home();
  Screen_Flush();
}

void Screen_Flush() {
  if (pending.empty()) return;
  std::string bytes;
  bytes.swap(pending);
  Write_Bytes(bytes);
}

}  // namespace platform
