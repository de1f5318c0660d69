// What the door kit sends the caller: texts with the cursor they move (a wrap after column 80),
// colours, clears and cursor moves in the exact bytes of the ANSI encoder, all gathered and
// handed to the line at the flush points (a key wait, a wait that waits, the end, a full
// buffer), and the cursor's row kept as it was sent, to draw it again.
#include <algorithm>

#include "platform/terminal/ansi.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/door_kit_internal.h"
#include "platform/terminal/terminal.h"

namespace door {

namespace {

constexpr std::string_view Line_End = "\r\n";

void Flush_If_Full() {
  if (detail::kit.output.bytes.size() >= platform::Flush_Threshold) Door_Flush();
}

// Bytes that leave the cursor on its row (a colour change, a clear to the row's end): sent, and
// kept with what the row was sent.
template <typename Bytes>
void Emit_On_Row(const Bytes& bytes) {
  auto& k = detail::kit;
  if (k.hung_up) return;
  k.output += bytes;
  k.row_sent.sent += bytes;
  Flush_If_Full();
}

// The bytes for a text, into the gathered output: control bytes become the stand-in, DOS
// characters stay bytes or become UTF-8 on a local UTF-8 terminal. The cursor moves one
// column per character, as on a terminal of this system: a character in the last column
// leaves the cursor there, and the next character starts the next row. The cursor's row
// keeps what was sent on it.
void Append_Text_Bytes(std::string_view text) {
  auto& k = detail::kit;
  // On a telnet line the byte 255 starts a command; as a character it goes doubled.
  const bool telnet = text.find('\xff') != std::string_view::npos && Current_Line.is_socket &&
                      Current_Line.is_socket();
  while (!text.empty()) {
    if (k.wrap_pending) {
      k.wrap_pending = false;
      k.column = 1;
      if (k.row < detail::Bottom_Row()) ++k.row;
      detail::Start_Row(1);
    }
    const size_t room = static_cast<size_t>(platform::Screen_Columns + 1 - k.column);  // characters the row takes
    const std::string_view here = text.substr(0, room);
    std::string& output = k.output.bytes;
    const size_t begin = output.size();
    platform::Append_Terminal_Safe(here, k.local_utf8, telnet, output);
    if (!k.hung_up) k.row_sent.sent.bytes.append(output, begin);
    text.remove_prefix(here.size());
    if (here.size() == room) {
      k.column = platform::Screen_Columns;
      k.wrap_pending = true;
    } else {
      k.column += static_cast<int>(here.size());
    }
  }
}

// The cursor after a line end.
void Move_To_Next_Line() {
  auto& k = detail::kit;
  k.column = 1;
  k.wrap_pending = false;
  if (k.row < detail::Bottom_Row()) ++k.row;
  detail::Start_Row(1);
}

// A text (and a line end) straight into the gathered output, in one pass.
void Write_Text(std::string_view text, bool line_end) {
  auto& k = detail::kit;
  std::string& output = k.output.bytes;
  const size_t start = output.size();
  Append_Text_Bytes(text);
  if (line_end) {
    output += Line_End;
    Move_To_Next_Line();
  }
  if (k.hung_up) {
    output.resize(start);
    return;
  }
  if (Session.Door_Write_Observer) Session.Door_Write_Observer(std::string_view(output).substr(start));
  Flush_If_Full();
}

}  // namespace

namespace detail {

void Emit(std::string_view bytes) {
  if (kit.hung_up) return;
  kit.output += bytes;
  Flush_If_Full();
}

void Emit(const platform::Terminal_Output& bytes) {
  if (kit.hung_up) return;
  kit.output += bytes;
  Flush_If_Full();
}

void Start_Row(int origin) {
  kit.row_sent.sent.clear();
  kit.row_sent.foreground = kit.foreground;
  kit.row_sent.background = kit.shown_background;
  kit.row_sent.origin = origin;
}

platform::Terminal_Output Erase_Row_Bytes() {
  platform::Terminal_Output bytes;
  bytes += platform::Sgr_Reset;
  bytes += "\r";
  bytes += platform::Erase_To_End_Of_Line;
  return bytes;
}

platform::Terminal_Output Row_Again_Bytes() {
  const Row_Sent& row = kit.row_sent;
  platform::Terminal_Output bytes = Erase_Row_Bytes();
  if (row.foreground != 7) bytes += platform::Door_Foreground(row.foreground);
  if (row.background != 0) bytes += platform::Door_Background(row.background);
  if (row.origin > 1) bytes += platform::Cursor_To_Column(row.origin);
  return bytes += row.sent;
}

void Drop_All_Output() {
  kit.output.clear();
  kit.row_sent.sent.clear();
}

}  // namespace detail

void Door_Flush() {
  auto& k = detail::kit;
  if (k.hung_up) {
    detail::Drop_All_Output();
    return;
  }
  if (k.output.bytes.empty()) return;
  const bool alive = Current_Line.send ? Current_Line.send(k.output) : true;
  k.output.clear();
  if (!alive) detail::Line_Died();
}

void Door_Write(std::string_view text) {
  if (!text.empty()) Write_Text(text, false);
}

void Door_Write_Line(std::string_view text) { Write_Text(text, true); }

void Door_New_Line() {
  Move_To_Next_Line();
  detail::Emit(Line_End);
}

void Door_New_Lines(int n) {
  for (int i = 0; i < n; ++i) Door_New_Line();
}

namespace {

// The kit's colours after a foreground, and the sequence that sets it; none for a colour out
// of range.
platform::Ansi_Bytes Foreground_Set(int colour) {
  if (colour < 0 || colour > 15) return {};
  auto& k = detail::kit;
  k.foreground = colour;
  k.shown_background = 0;
  return platform::Door_Foreground(colour);
}

// The same for a background. A black background after the foreground 7 resets the attributes
// instead: light grey on black.
platform::Ansi_Bytes Background_Set(int colour) {
  if (colour < 0 || colour > 7) return {};
  auto& k = detail::kit;
  k.background = colour;
  k.shown_background = colour;
  return k.foreground == 7 && colour == 0 ? platform::Sgr_Reset : platform::Door_Background(colour);
}

}  // namespace

void Door_Set_Foreground(int colour) { Emit_On_Row(Foreground_Set(colour)); }

void Door_Set_Background(int colour) { Emit_On_Row(Background_Set(colour)); }

// Both sequences go as one piece.
void Door_Set_Colours(int foreground, int background) {
  platform::Ansi_Bytes both = Foreground_Set(foreground);
  both += Background_Set(background);
  Emit_On_Row(both);
}

int Door_Get_Foreground() { return detail::kit.foreground; }
int Door_Get_Background() { return detail::kit.background; }

void Door_Clear_Screen() {
  auto& k = detail::kit;
  Door_Set_Background(0);
  detail::Emit(platform::Erase_Screen);
  k.column = 1;
  k.row = 1;
  k.wrap_pending = false;
  detail::Start_Row(1);
  detail::Status_Line_After_Clear();
}

void Door_Clear_To_Eol() {
  Door_Set_Background(0);
  Emit_On_Row(platform::Erase_To_End_Of_Line);
}

void Door_Goto_XY(int column, int row) {
  auto& k = detail::kit;
  const int bottom = detail::Bottom_Row();
  if (row > bottom && k.status_line) row = bottom;  // the status line's row is out of reach
  detail::Emit(platform::Door_Cursor_To(row, column));
  const int old_row = k.row;
  k.column = std::clamp(column, 1, platform::Screen_Columns);
  k.wrap_pending = false;
  k.row = std::clamp(row, 1, bottom);
  if (k.row == old_row) {
    if (!k.hung_up) k.row_sent.sent += platform::Cursor_To_Column(k.column);
  } else {
    detail::Start_Row(k.column);
  }
}

int Door_Where_X() { return detail::kit.column; }
int Door_Where_Y() { return detail::kit.row; }

}  // namespace door
