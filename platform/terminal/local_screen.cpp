// The local screen of the sysop modes and the editor: the program's standard output
// as an ANSI terminal of 80 by 25, with the PC's 16 colours. Output is gathered and
// written at flush points (a key wait, a wait, the end, a full buffer). Every cell it
// writes goes into its model of the screen as well, so that windows can give back what
// they covered; rows are broken at column 80 by the program, not left to the terminal,
// so that a wider terminal shows the same rows as the model.
#include "platform/terminal/local_screen.h"

#include <string>

#include "platform/process/dos_text.h"
#include "platform/process/hooks.h"
#include "platform/process/settings.h"
#include "platform/terminal/ansi.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {

constexpr int columns = Screen_Columns;
constexpr int rows = Screen_Rows;

// What the screen shows and where it writes next; the output not yet written.
struct Screen_State {
  Terminal_Output pending;
  int column = 1, row = 1;
  int foreground = 7, background = 0;
  bool blink = false;
  bool wrap_pending = false;  // after the 80th column, as a terminal defers its wrap
  int utf8_terminal = -1;     // the terminal asked once: 1 it takes UTF-8, 0 not, -1 not asked yet
  Screen_Buffer cells;
};
Screen_State screen;

bool Send_To_Terminal(const Terminal_Output& output, bool last) {
  return last ? Write_Last_Bytes(output.bytes, output.changes) : Write_Bytes(output.bytes, output.changes);
}

// Output that is gathered goes out before a wait, and the end's restore step writes it
// before it gives the terminal back.
constexpr Hooks Screen_Hooks{.before_wait = Screen_Flush};

void Start_Gathering() {
  if (!screen.pending.bytes.empty()) return;
  Push_Hooks(Screen_Hooks);
  Give_Terminal_Back_At_End();
}

void Flush_If_Full() {
  if (screen.pending.bytes.size() >= Flush_Threshold) Screen_Flush();
}

// Bytes, or a sequence with what it sets.
template <typename Bytes>
void Queue(const Bytes& bytes) {
  Start_Gathering();
  screen.pending += bytes;
  Flush_If_Full();
}

// Characters of a text, control bytes as stand-ins, DOS characters as the terminal takes them.
void Queue_Text(std::string_view text, bool utf8) {
  Start_Gathering();
  Append_Terminal_Safe(text, utf8, false, screen.pending.bytes);
  Flush_If_Full();
}

void Send_Colours() { Queue(Screen_Colours(screen.foreground, screen.background, screen.blink)); }

bool Glyphs_As_Utf8() {
  if (Settings.Charset_Setting == Charset::utf8) return true;
  if (Settings.Charset_Setting == Charset::cp437) return false;
  if (screen.utf8_terminal < 0) screen.utf8_terminal = Stdout_Is_Utf8_Terminal() ? 1 : 0;
  return screen.utf8_terminal == 1;
}

Screen_Cell Blank() {
  Screen_Cell blank;
  blank.foreground = static_cast<uint8_t>(screen.foreground);
  blank.background = static_cast<uint8_t>(screen.background);
  return blank;
}

// A line end: the next row, or the screen moves up one when this is the bottom row.
void Next_Row() {
  screen.column = 1;
  screen.wrap_pending = false;
  if (screen.row < rows)
    ++screen.row;
  else
    Scroll_Up(screen.cells, Blank());
}

// The model's cells of one row piece, with the colour changes between them.
void Queue_Cells(int left, int right, int r) {
  Queue(Cursor_To(r, left));
  const bool utf8 = Glyphs_As_Utf8();
  bool first = true;
  Screen_Cell last;
  for (int c = left; c <= right; ++c) {
    const Screen_Cell cell = Cell_At(screen.cells, c, r);
    if (first || cell.foreground != last.foreground || cell.background != last.background ||
        cell.blink != last.blink)
      Queue(Screen_Colours(cell.foreground, cell.background, cell.blink));
    first = false;
    last = cell;
    const char glyph = static_cast<char>(cell.glyph);
    Queue_Text(std::string_view(&glyph, 1), utf8);
  }
}

void Home() {
  screen.column = screen.row = 1;
  screen.wrap_pending = false;
}

}  // namespace

void Screen_Write(std::string_view text) {
  if (text.empty()) return;
  const bool utf8 = Glyphs_As_Utf8();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (screen.wrap_pending) {
      Queue_Text(text.substr(start, i - start), utf8);
      Queue("\r\n");
      start = i;
      Next_Row();
    }
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    Screen_Cell cell = Blank();
    cell.glyph = Is_Control_Byte(byte) ? Control_Stand_In : byte;  // one byte per cell
    cell.blink = screen.blink;
    Put_Cell(screen.cells, screen.column, screen.row, cell);
    if (screen.column == columns)
      screen.wrap_pending = true;
    else
      ++screen.column;
  }
  Queue_Text(text.substr(start), utf8);
}

void Screen_Write_Line(std::string_view text) {
  Screen_Write(text);
  Queue("\r\n");  // output processing may be off: CR is needed as well
  Next_Row();
}

void Screen_Set_Colours(int fg, int bg) {
  screen.foreground = fg & 15;
  screen.background = bg & 7;
  Send_Colours();
}

void Screen_Set_Blink(bool on) {
  screen.blink = on;
  Send_Colours();
}

void Screen_Clear() {
  Send_Colours();  // the cleared screen takes the current background
  Queue(Erase_Screen);
  Queue(Cursor_Home);
  Blank_All(screen.cells, Blank());
  Home();
}

void Screen_Clear_To_Eol() {
  Queue(Erase_To_End_Of_Line);
  Blank_To_End_Of_Row(screen.cells, screen.column, screen.row, Blank());
}

void Screen_Goto(int c, int r) {
  if (c < 1) c = 1;
  if (c > columns) c = columns;
  if (r < 1) r = 1;
  if (r > rows) r = rows;
  Queue(Cursor_To(r, c));
  screen.column = c;
  screen.row = r;
  screen.wrap_pending = false;
}

// Where the next character lands.
int Screen_Column() { return screen.wrap_pending ? 1 : screen.column; }
int Screen_Row() { return screen.wrap_pending && screen.row < rows ? screen.row + 1 : screen.row; }

void Screen_Restore_Mode() {
  screen.foreground = 7;
  screen.background = 0;
  screen.blink = false;
  Queue(Sgr_Reset);
  Queue(Erase_Screen);
  Queue(Cursor_Home);
  Blank_All(screen.cells, Blank());
  Home();
  Screen_Flush();
}

void Screen_Flush() {
  if (screen.pending.bytes.empty()) return;
  Terminal_Output output;
  std::swap(output, screen.pending);
  Screen_Output(output, false);
}

bool (*Screen_Output)(const Terminal_Output& output, bool last) = Send_To_Terminal;

const Screen_Buffer& Screen_Cells() { return screen.cells; }

Screen_Position Screen_Save_Position() {
  return Screen_Position{screen.column, screen.row, screen.foreground, screen.background, screen.blink,
                         screen.wrap_pending};
}

// A position just past the last column needs no more than the cursor on that row: the
// next character is preceded by the line end that breaks the row.
void Screen_Restore_Position(const Screen_Position& saved) {
  screen.foreground = saved.foreground;
  screen.background = saved.background;
  screen.blink = saved.blink;
  Send_Colours();
  Screen_Goto(saved.column, saved.row);
  screen.wrap_pending = saved.wrap_pending;
}

void Screen_Restore_Area(const Screen_Buffer& saved, int left, int top, int right, int bottom) {
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  if (right > columns) right = columns;
  if (bottom > rows) bottom = rows;
  if (left > right || top > bottom) return;
  const Screen_Position position = Screen_Save_Position();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) Put_Cell(screen.cells, c, r, Cell_At(saved, c, r));
    Queue_Cells(left, right, r);
  }
  Screen_Restore_Position(position);
}

void Screen_Repaint() {
  const Screen_Position position = Screen_Save_Position();
  for (int r = 1; r <= rows; ++r) Queue_Cells(1, columns, r);
  Screen_Restore_Position(position);
}

void Screen_Show_Cursor(bool shown) { Queue(shown ? Show_Cursor : Hide_Cursor); }

void Screen_Limit_Scrolling(bool on) {
  const Screen_Position position = Screen_Save_Position();
  if (on)
    Queue(Scroll_Region(1, rows));
  else
    Queue(Whole_Screen_Scrolls);
  Screen_Restore_Position(position);  // setting the region moves the cursor home
}

void Screen_Give_Back() {
  screen.pending.clear();
  screen.foreground = 7;
  screen.background = 0;
  screen.blink = false;
  Blank_All(screen.cells, Blank());
  Home();
  Terminal_Output bytes;
  bytes += Whole_Screen_Scrolls;
  bytes += Sgr_Reset;
  bytes += Erase_Screen;
  bytes += Cursor_Home;
  bytes += Show_Cursor;
  Screen_Output(bytes, true);
}

}  // namespace platform
