// The door kit's own state and what its files share: what it has sent (colours, cursor, the
// cursor's row), the output gathered for the next flush, the input decoder, the notices given
// and the hang-up state. Nothing outside the kit includes this.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_changes.h"

namespace door::detail {

enum Telnet_State { Telnet_Data, Telnet_Iac, Telnet_Option, Telnet_Sub, Telnet_Sub_Iac };

// What the kit has sent on the cursor's row since the cursor came to it: enough to draw the
// row again after a notice of the kit took its place.
struct Row_Sent {
  platform::Terminal_Output sent;  // text, colour changes and moves within the row, as sent
  int foreground = 7;  // the colours on the caller's screen when the row began
  int background = 0;
  int origin = 1;      // the column the bytes start at
};

struct Kit_State {
  bool started = false;
  bool test_run = false;         // started by Door_Start_For_Test
  bool connection_open = false;  // the module's hook has run: local or remote is known
  bool hung_up = false;          // the line is dead: nothing is sent any more
  bool status_line = false;      // the local status line is kept on the bottom row
  bool local_utf8 = false;       // DOS characters go to the local terminal as UTF-8
  bool raw_mode = false;
  int foreground = 7;
  int background = 0;
  int shown_background = 0;  // a foreground change also sets the caller's background to black
  int column = 1;
  int row = 1;
  bool wrap_pending = false;  // a character went into the last column
  Row_Sent row_sent;
  bool five_minute_notice = false;  // the notices of the caller's last minutes, once each
  bool one_minute_notice = false;
  platform::Terminal_Output output;  // gathered output not yet handed to the line
  uint64_t start_ms = 0;       // the time limit counts from here
  std::string shown_status;    // the status line text last drawn
  std::string status_now;      // its text as it would be drawn now, to compare
  std::string deferred_error;  // a file error's line, repeated once the screen is given back
  // Input decoding.
  std::deque<unsigned char> keys;
  bool after_cr = false;
  Telnet_State telnet = Telnet_Data;
};
extern Kit_State kit;

// ---- Output (door_output.cpp) ----
// Bytes for the next flush that the cursor's row does not keep (moves to another row, clears,
// the status line, the kit's notices); the caller keeps the cursor the kit tracks in step.
void Emit(std::string_view bytes);
void Emit(const platform::Terminal_Output& bytes);
// The cursor came to a row: what is sent on it is kept from here on.
void Start_Row(int origin);
// The cursor's row blanked in plain colours, the cursor at its start.
platform::Terminal_Output Erase_Row_Bytes();
// The cursor's row blanked and drawn again as it was sent, colours and cursor included.
platform::Terminal_Output Row_Again_Bytes();
// The line is dead: the gathered output goes.
void Drop_All_Output();

// ---- The local status line (door_status_line.cpp) ----
int Bottom_Row();  // 24 while the status line holds row 25
void Open_Local_Screen();
void Refresh_Status_Line();  // draws it again only when its text changed
// A clear of the local screen: the cursor homed and the status line drawn again.
void Status_Line_After_Clear();
// The end: the status line goes and the local terminal has its whole screen again.
void Close_Local_Screen();

// ---- The session (door_session.cpp) ----
// The line is dead: nothing more is sent; outside the exit steps the program ends.
void Line_Died();
[[noreturn]] void End_After_Hang_Up();

// ---- The caller's limits (door_limits.cpp) ----
// Where the cursor stood in the row a notice takes the place of.
struct Cursor_Place {
  int column = 1;
  bool wrap_pending = false;
};
// One key wait, as the limits follow it.
struct Key_Wait {
  int64_t started = 0;  // the inactivity limit counts from here
  Cursor_Place prompt;  // where the prompt ended
  bool warning_shown = false;  // the inactivity warning stands in place of the prompt
};
Key_Wait Begin_Key_Wait();
// Before each read of the line: ends the visit with its notice once a limit is reached, gives the
// notices that are due, and returns how long the read may wait (ms).
int Next_Read_Wait(Key_Wait& wait);
// A key came: true when it answers the prompt; false when it only showed that the caller is
// there (the warning goes, the prompt is drawn again and the wait begins anew).
bool Key_Answers(Key_Wait& wait);

}  // namespace door::detail
