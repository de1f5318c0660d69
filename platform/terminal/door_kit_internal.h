// The door kit's own state, shared by its output, input and start-up files: what it has
// sent (colours, cursor, the cursor's row), the output gathered for the next flush, the
// input decoder, the notices given and the hang-up state. Nothing outside the kit includes this.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace door::detail {

enum Telnet_State { Telnet_Data, Telnet_Iac, Telnet_Option, Telnet_Sub, Telnet_Sub_Iac };

// One part of what was sent on the cursor's row: bytes of the gathered output (text and
// colour changes), or a move within the row, kept as a move to its column.
struct Row_Piece {
  size_t begin = 0;  // the bytes output[begin, end)
  size_t end = 0;
  int column = 0;    // above 0: the move to this column, and no bytes
};

// What the kit has sent on the cursor's row since the cursor came to it: enough to draw the
// row again after a notice of the kit took its place. Its bytes are not copied: they stay in
// the gathered output, which a flush keeps from the row's first byte on.
struct Row_Sent {
  std::vector<Row_Piece> pieces;
  int foreground = 7;  // the colours on the caller's screen when the row began
  int background = 0;
  int origin = 1;      // the column the pieces start at
};

struct Kit_State {
  bool started = false;
  bool test_run = false;      // started by Door_Start_For_Test
  bool connection_open = false;  // the module's hook has run: local or remote is known
  bool hung_up = false;       // the line is dead: nothing is sent any more
  bool status_line = false;   // the local status line is kept on the bottom row
  bool local_utf8 = false;    // DOS characters go to the local terminal as UTF-8
  bool raw_mode = false;
  int foreground = 7;
  int background = 0;
  int shown_background = 0;   // a foreground change also sets the caller's background to black
  int column = 1;
  int row = 1;
  bool wrap_pending = false;  // a character went into the last column
  Row_Sent row_sent;
  bool five_minute_notice = false;  // the notices of the caller's last minutes, once each
  bool one_minute_notice = false;
  std::string output;         // gathered output: the row's bytes and what is not yet sent
  size_t sent = 0;            // bytes of output already handed to the line
  uint64_t start_ms = 0;      // the time limit counts from here
  std::string shown_status;   // the status line text last drawn
  std::string deferred_error; // a file error's line, repeated once the screen is given back
  // Input decoding.
  std::deque<unsigned char> keys;
  bool after_cr = false;
  Telnet_State telnet = Telnet_Data;
};
extern Kit_State kit;

constexpr int Screen_Columns = 80;
constexpr int Screen_Rows = 25;
constexpr size_t Flush_Threshold = 4096;

int Bottom_Row();  // 24 while the status line holds row 25
// The bytes of a colour change, as Door_Set_Foreground and Door_Set_Background send them
// (0 to 15, 0 to 7), from tables built once.
std::string_view Foreground_Bytes(int colour);
std::string_view Background_Bytes(int colour);
// Blanks the cursor's row in plain colours, the cursor at its start.
inline constexpr char Erase_Row[] = "\x1b[0m\r\x1b[K";
// The cursor's row blanked and drawn again as it was sent, colours and cursor included.
std::string Row_Again_Bytes();
void Emit(std::string_view bytes);
// The line is dead: nothing more is sent; outside the exit steps the program ends.
void Line_Died();
[[noreturn]] void End_After_Hang_Up();
void Draw_Status_Line();
void Refresh_Status_Line();  // redraws only when its text changed
std::string Status_Text();
void Install_Hooks();
void Remove_Hooks();

}  // namespace door::detail
