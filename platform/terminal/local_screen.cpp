// The local screen of the sysop modes and the editor: the program's standard output
// as an ANSI terminal of 80 by 25, with the PC's 16 colours. Output is gathered and
// written at flush points (a key wait, a wait, the end, a full buffer). Every cell it
// writes goes into its model of the screen as well, so that windows can give back what
// they covered; rows are broken at column 80 by the program, not left to the terminal,
// so that a wider terminal shows the same rows as the model.
#include "platform/terminal/local_screen.h"

#include <string>

#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/hooks.h"
#include "platform/process/settings.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {

constexpr int columns = Screen_Columns;
constexpr int rows = Screen_Rows;

std::string pending;
int column = 1, row = 1;
int foreground = 7, background = 0;
bool blink = false;
bool wrap_pending = false;  // after the 80th column, as a terminal defers its wrap
Screen_Buffer cells;

bool Send_To_Terminal(std::string_view bytes, bool last) {
  return last ? Write_Last_Bytes(bytes) : Write_Bytes(bytes);
}

// PC colour numbers (blue 1, red 4) in the order of the ANSI colours (red 1, blue 4).
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Output that is gathered goes out before a wait, and the end's restore step writes it
// before it gives the terminal back.
constexpr Hooks Screen_Hooks{.before_wait = Screen_Flush};

void Start_Gathering() {
  if (!pending.empty()) return;
  Push_Hooks(Screen_Hooks);
  Give_Terminal_Back_At_End();
}

void Flush_If_Full() {
  if (pending.size() >= 8192) Screen_Flush();
}

void Queue(std::string_view bytes) {
  Start_Gathering();
  pending += bytes;
  Flush_If_Full();
}

// Characters of a text, control bytes as stand-ins, DOS characters as the terminal takes them.
void Queue_Text(std::string_view text, bool utf8) {
  Start_Gathering();
  Append_Terminal_Safe(text, utf8, false, pending);
  Flush_If_Full();
}

// Bright foregrounds are bold + 30-37, which every ANSI terminal understands.
std::string Sgr(int fg, int bg, bool blinking) {
  std::string sgr = "\x1b[0;";
  if (fg >= 8) sgr += "1;";
  if (blinking) sgr += "5;";
  sgr += std::to_string(30 + ansi_of_pc[fg & 7]);
  sgr += ';';
  sgr += std::to_string(40 + ansi_of_pc[bg & 7]);
  sgr += 'm';
  return sgr;
}

void Send_Colours() { Queue(Sgr(foreground, background, blink)); }

bool Glyphs_As_Utf8() {
  static int utf8_terminal = -1;
  if (Settings.Charset_Setting == Charset::utf8) return true;
  if (Settings.Charset_Setting == Charset::cp437) return false;
  if (utf8_terminal < 0) utf8_terminal = Stdout_Is_Utf8_Terminal() ? 1 : 0;
  return utf8_terminal == 1;
}

Screen_Cell Blank() {
  Screen_Cell blank;
  blank.foreground = static_cast<uint8_t>(foreground);
  blank.background = static_cast<uint8_t>(background);
  return blank;
}

// A line end: the next row, or the screen moves up one when this is the bottom row.
void Next_Row() {
  column = 1;
  wrap_pending = false;
  if (row < rows)
    ++row;
  else
    Scroll_Up(cells, Blank());
}

// The model's cells of one row piece, with the colour changes between them.
void Queue_Cells(int left, int right, int r) {
  Queue("\x1b[" + std::to_string(r) + ";" + std::to_string(left) + "H");
  const bool utf8 = Glyphs_As_Utf8();
  bool first = true;
  Screen_Cell last;
  for (int c = left; c <= right; ++c) {
    const Screen_Cell cell = Cell_At(cells, c, r);
    if (first || cell.foreground != last.foreground || cell.background != last.background ||
        cell.blink != last.blink)
      Queue(Sgr(cell.foreground, cell.background, cell.blink));
    first = false;
    last = cell;
    const char glyph = static_cast<char>(cell.glyph);
    Queue_Text(std::string_view(&glyph, 1), utf8);
  }
}

void Home() {
  column = row = 1;
  wrap_pending = false;
}

}  // namespace

void Screen_Write(std::string_view text) {
  if (text.empty()) return;
  const bool utf8 = Glyphs_As_Utf8();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (wrap_pending) {
      Queue_Text(text.substr(start, i - start), utf8);
      Queue("\r\n");
      start = i;
      Next_Row();
    }
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    Screen_Cell cell = Blank();
    cell.glyph = Is_Control_Byte(byte) ? Control_Stand_In : byte;  // one byte per cell
    cell.blink = blink;
    Put_Cell(cells, column, row, cell);
    if (column == columns)
      wrap_pending = true;
    else
      ++column;
  }
  Queue_Text(text.substr(start), utf8);
}

void Screen_Write_Line(std::string_view text) {
  Screen_Write(text);
  Queue("\r\n");  // output processing may be off: CR is needed as well
  Next_Row();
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
  Blank_All(cells, Blank());
  Home();
}

void Screen_Clear_To_Eol() {
  Queue("\x1b[K");
  Blank_To_End_Of_Row(cells, column, row, Blank());
}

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
  Blank_All(cells, Blank());
  Home();
  Screen_Flush();
}

void Screen_Flush() {
  if (pending.empty()) return;
  std::string bytes;
  bytes.swap(pending);
  Screen_Output(bytes, false);
}

bool (*Screen_Output)(std::string_view bytes, bool last) = Send_To_Terminal;

const Screen_Buffer& Screen_Cells() { return cells; }

Screen_Position Screen_Save_Position() {
  return Screen_Position{column, row, foreground, background, blink, wrap_pending};
}

// A position just past the last column needs no more than the cursor on that row: the
// next character is preceded by the line end that breaks the row.
void Screen_Restore_Position(const Screen_Position& saved) {
  foreground = saved.foreground;
  background = saved.background;
  blink = saved.blink;
  Send_Colours();
  Screen_Goto(saved.column, saved.row);
  wrap_pending = saved.wrap_pending;
}

void Screen_Restore_Area(const Screen_Buffer& saved, int left, int top, int right, int bottom) {
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  if (right > columns) right = columns;
  if (bottom > rows) bottom = rows;
  if (left > right || top > bottom) return;
  const Screen_Position position = Screen_Save_Position();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) Put_Cell(cells, c, r, Cell_At(saved, c, r));
    Queue_Cells(left, right, r);
  }
  Screen_Restore_Position(position);
}

void Screen_Repaint() {
  const Screen_Position position = Screen_Save_Position();
  for (int r = 1; r <= rows; ++r) Queue_Cells(1, columns, r);
  Screen_Restore_Position(position);
}

void Screen_Show_Cursor(bool shown) { Queue(shown ? "\x1b[?25h" : "\x1b[?25l"); }

void Screen_Limit_Scrolling(bool on) {
  const Screen_Position position = Screen_Save_Position();
  Queue(on ? "\x1b[1;" + std::to_string(rows) + "r" : std::string("\x1b[r"));
  Screen_Restore_Position(position);  // setting the region moves the cursor home
}

void Screen_Give_Back() {
  pending.clear();
  foreground = 7;
  background = 0;
  blink = false;
  Blank_All(cells, Blank());
  Home();
  Screen_Output("\x1b[r\x1b[0m\x1b[2J\x1b[H\x1b[?25h", true);
}

}  // namespace platform
