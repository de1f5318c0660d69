// The local status line of a door run on this terminal: row 25 kept out of the scroll region,
// its text (program, caller, author and the minutes left), drawn when it changes and after a
// clear, and taken away at the end so that the terminal has its whole screen again.
#include <algorithm>
#include <charconv>
#include <string>

#include "platform/terminal/ansi.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/door_kit_internal.h"
#include "platform/terminal/terminal.h"

namespace door {

namespace {

using detail::kit;

constexpr int Status_Row = platform::Screen_Rows;
constexpr int Black = 0, Light_Grey = 7;

// Program, caller, author and minutes left, made into line (whose room is kept from one
// key wait to the next); the minutes always show, at the right end, and the author gives way
// first when the row is too short.
void Status_Text(std::string& line) {
  const size_t width = platform::Screen_Columns - 1;  // the last column would start a new row
  constexpr std::string_view bar = "  |  ";
  constexpr std::string_view time_left = "Time left: ", minutes = " min ";
  char right_bytes[32];
  char* end = std::copy(time_left.begin(), time_left.end(), right_bytes);
  end = std::to_chars(end, right_bytes + sizeof right_bytes - minutes.size(), Door_Minutes_Left()).ptr;
  end = std::copy(minutes.begin(), minutes.end(), end);
  const std::string_view right(right_bytes, static_cast<size_t>(end - right_bytes));
  line.clear();
  line += ' ';
  line += Session.Door_Program_Name;
  if (!Session.Door_Version.empty() &&
      Session.Door_Program_Name.find(Session.Door_Version) == std::string::npos)
    line += Session.Door_Version;
  if (!Session.Door_User_Name.empty()) {
    line += bar;
    line += Session.Door_User_Name;
  }
  if (!Session.Door_Author.empty() &&
      line.size() + bar.size() + Session.Door_Author.size() + 2 + right.size() <= width) {
    line += bar;
    line += Session.Door_Author;
  }
  if (line.size() + 2 + right.size() > width) line.resize(width - 2 - right.size());
  line.append(width - line.size() - right.size(), ' ');
  line += right;
}

// The cursor saved, the bottom row's text in black on light grey, the cursor back: the
// restore brings back the colours as well, so that the status line's leave nothing changed.
void Draw_Status_Line() {
  if (!kit.status_line || kit.hung_up) return;
  Status_Text(kit.shown_status);
  std::string& output = kit.output.bytes;
  output += platform::Save_Cursor;
  output += platform::Cursor_To(Status_Row, 1);
  output += platform::Screen_Colours(Black, Light_Grey, false);
  platform::Append_Terminal_Safe(kit.shown_status, kit.local_utf8, false, output);
  detail::Emit(platform::Restore_Cursor);
}

}  // namespace

namespace detail {

int Bottom_Row() { return kit.status_line ? Status_Row - 1 : Status_Row; }

// Local mode: the caller's screen is this terminal; row 25 is kept for the status line.
void Open_Local_Screen() {
  kit.status_line = true;
  kit.column = 1;
  kit.row = 1;
  kit.wrap_pending = false;
  kit.shown_background = 0;
  Start_Row(1);
  platform::Terminal_Output bytes;
  bytes += platform::Sgr_Reset;
  bytes += platform::Erase_Screen;
  bytes += platform::Scroll_Region(1, Status_Row - 1);
  bytes += platform::Cursor_Home;
  Emit(bytes);
  Draw_Status_Line();
}

void Refresh_Status_Line() {
  if (!kit.status_line) return;
  Status_Text(kit.status_now);
  if (kit.status_now != kit.shown_status) Draw_Status_Line();
}

// A terminal of this system leaves the cursor where it was on a clear; the caller's screen of
// a door is homed by it.
void Status_Line_After_Clear() {
  if (!kit.status_line) return;
  Emit(platform::Cursor_Home);
  Draw_Status_Line();
}

void Close_Local_Screen() {
  if (!kit.started || !kit.status_line) return;
  kit.status_line = false;
  if (!kit.hung_up) {
    platform::Terminal_Output bytes;
    bytes += platform::Whole_Screen_Scrolls;
    bytes += platform::Sgr_Reset;
    bytes += platform::Cursor_To(Status_Row, 1);
    bytes += platform::Erase_Line;
    bytes += platform::Cursor_To(kit.row, kit.column);
    Emit(bytes);
  } else if (!kit.test_run) {
    // Stopped by a signal, the local terminal is still there (a dead one takes nothing):
    // the status line goes, the cursor stays where the text left it, and with it the colours.
    std::string bytes;
    bytes += platform::Save_Cursor;
    bytes += platform::Cursor_To(Status_Row, 1);
    bytes += platform::Sgr_Reset;
    bytes += platform::Erase_Line;
    bytes += platform::Restore_Cursor;
    (void)platform::Write_Last_Bytes(bytes);
  }
}

}  // namespace detail

void Door_Show_Status_Line() { Draw_Status_Line(); }

}  // namespace door
