// The door kit's output side: the ECMA-48 bytes of every text, colour, clear and cursor
// operation, the colours and cursor position it has sent, the gathered output and its
// flush points, the local status line, and the start and end of a door run.
#include "platform/terminal/door_kit.h"
#include "platform/files/fault_injection.h"
#include "platform/process/signals.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/files/dos_errors.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/process/random.h"
#include "platform/process/settings.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/door_kit_internal.h"
#include "platform/terminal/terminal.h"

namespace door {

namespace {

constexpr int Highest_Time_Limit = 180;

// The PC colour order mapped to the ANSI order.
const char* const Foreground_Codes[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
const char* const Background_Codes[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

// Hooks of the platform layer as they were before the kit put its own in place.
void (*previous_before_wait)() = nullptr;
void (*previous_after_wait)() = nullptr;
void (*previous_before_final_exit)() = nullptr;
void (*previous_report_file_error)(const std::string&) = nullptr;
bool hooks_installed = false;

std::string Decimal(int n) { return std::to_string(n); }

// As on a terminal of this system: a character in the last column leaves the cursor
// there, and the next character starts the next row.
void Advance_Column() {
  auto& k = detail::kit;
  if (k.wrap_pending) {
    k.wrap_pending = false;
    k.column = 1;
    if (k.row < detail::Bottom_Row()) ++k.row;
  }
  if (k.column >= detail::Screen_Columns) {
    k.column = detail::Screen_Columns;
    k.wrap_pending = true;
  } else {
    ++k.column;
  }
}

// The cursor came to a row: what was sent on it is recorded from here on.
void Start_Row(int origin) {
  auto& k = detail::kit;
  k.row_sent = detail::Row_Sent{std::string(), k.foreground, k.shown_background, origin};
}

// Bytes that leave the cursor where it is (a colour change, a clear to the row's end): sent,
// and kept with what the row was sent.
void Emit_On_Row(std::string_view bytes) {
  detail::kit.row_sent.bytes += bytes;
  detail::Emit(bytes);
}

// The bytes for a text, appended to out: control bytes become the stand-in, DOS characters
// stay bytes or become UTF-8 on a local UTF-8 terminal. The cursor moves one column per
// character, and the cursor's row keeps what was sent on it.
void Append_Text_Bytes(std::string_view text, std::string& out) {
  auto& k = detail::kit;
  // On a telnet line the byte 255 starts a command; as a character it goes doubled.
  const bool telnet = text.find('\xff') != std::string_view::npos && Current_Line.is_socket &&
                      Current_Line.is_socket();
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    std::string_view bytes(&ch, 1);
    if (c < 32 || c == 127) bytes = "?";
    else if (c >= 128 && k.local_utf8) bytes = platform::Cp437_Glyph(c);
    else if (c == 255 && telnet) bytes = "\xff\xff";
    out.append(bytes);
    const bool next_row = k.wrap_pending;
    Advance_Column();
    if (next_row) Start_Row(1);
    k.row_sent.bytes.append(bytes);
  }
}

std::string Line_End_Bytes() {
  auto& k = detail::kit;
  k.column = 1;
  k.wrap_pending = false;
  if (k.row < detail::Bottom_Row()) ++k.row;
  Start_Row(1);
  return "\r\n";
}

// Output goes out before a wait that waits.
void Kit_Before_Wait() {
  if (previous_before_wait) previous_before_wait();
  Door_Flush();
}

void Kit_After_Wait() {
  if (previous_after_wait) previous_after_wait();
  if (detail::kit.started && !detail::kit.test_run && !detail::kit.hung_up && platform::Hang_Up_Seen()) detail::Line_Died();
}

// The last thing before the process ends: the output goes out, the local terminal gets
// its whole screen back, and raw mode is left.
void Kit_Before_Final_Exit() {
  auto& k = detail::kit;
  if (k.started && !k.hung_up && k.status_line) {
    k.status_line = false;
    detail::Emit("\x1b[r\x1b[0m\x1b[" + Decimal(detail::Screen_Rows) + ";1H\x1b[2K\x1b[" +
                 Decimal(k.row) + ";" + Decimal(k.column) + "H");
  }
  Door_Flush();
  if (k.raw_mode) {
    k.raw_mode = false;
    platform::Raw_Mode_Off();
  }
  if (!k.deferred_error.empty() && previous_report_file_error) {
    std::string message;
    message.swap(k.deferred_error);
    previous_report_file_error(message);
  }
  if (previous_before_final_exit) previous_before_final_exit();
}

void Kit_Report_File_Error(const std::string& message) {
  auto& k = detail::kit;
  bool shown = false;
  if (k.started && !k.hung_up) {
    if (k.column != 1) Door_New_Line();
    Door_Write_Line(message);
    Door_Flush();
    shown = true;
  }
  // Locally standard error is the same terminal, and the exit steps clear it: the line
  // goes there again after them, where it stays readable once the program has ended. A
  // remote caller's standard error is the board's record of the run. Inside the module's
  // hook (the node file not read yet) the kit cannot tell which it is, and treats the
  // terminal as the caller's.
  bool same_terminal =
      shown && (Session.Door_Local || !k.connection_open) && !k.test_run && isatty(2) == 1;
  if (same_terminal)
    k.deferred_error = message;
  else if (previous_report_file_error)
    previous_report_file_error(message);
}

bool Use_Utf8(bool ask_terminal) {
  switch (platform::Settings.Charset_Setting) {
    case platform::Charset::utf8: return true;
    case platform::Charset::cp437: return false;
    case platform::Charset::automatic: break;
  }
  return ask_terminal && platform::Stdout_Is_Utf8_Terminal();
}

// Local mode: the caller's screen is this terminal; row 25 is kept for the status line.
void Open_Local_Screen() {
  auto& k = detail::kit;
  k.status_line = true;
  k.column = 1;
  k.row = 1;
  k.wrap_pending = false;
  k.shown_background = 0;
  Start_Row(1);
  detail::Emit("\x1b[0m\x1b[2J\x1b[1;24r\x1b[H");
  detail::Draw_Status_Line();
}

}  // namespace

Line Current_Line = Stdio_Line();

Line Stdio_Line() {
  Line line;
  line.send = [](std::string_view bytes) { return platform::Write_Bytes(bytes); };
  line.receive = [](int timeout_ms) { return platform::Read_Byte(timeout_ms); };
  line.is_socket = [] {
    static const bool socket = platform::Stdin_Is_Socket();
    return socket;
  };
  return line;
}

Session_State Session;

namespace detail {

Kit_State kit;

int Bottom_Row() { return kit.status_line ? Screen_Rows - 1 : Screen_Rows; }

void Emit(std::string_view bytes) {
  if (kit.hung_up) return;
  kit.pending.append(bytes);
  if (kit.pending.size() >= Flush_Threshold) Door_Flush();
}

void Line_Died() {
  kit.hung_up = true;
  kit.pending.clear();
  // The platform's flag also ends its plain waits: with no caller to read them, the exit
  // steps need none.
  platform::Note_Hang_Up();
  if (!platform::Program_Ending()) platform::End_Program(0);
}

void End_After_Hang_Up() {
  if (!kit.hung_up) Line_Died();
  platform::End_Program(0);
}

// Program, caller, author and minutes left; the minutes always show, at the right end,
// and the author gives way first when the row is too short.
std::string Status_Text() {
  const size_t width = Screen_Columns - 1;  // the last column would start a new row
  std::string name = Session.Door_Program_Name;
  if (!Session.Door_Version.empty() && name.find(Session.Door_Version) == std::string::npos)
    name += Session.Door_Version;
  std::string left = " " + name;
  if (!Session.Door_User_Name.empty()) left += "  |  " + Session.Door_User_Name;
  const std::string author = "  |  " + Session.Door_Author;
  const std::string right = "Time left: " + std::to_string(Door_Minutes_Left()) + " min ";
  if (!Session.Door_Author.empty() && left.size() + author.size() + 2 + right.size() <= width)
    left += author;
  if (left.size() + 2 + right.size() > width) left.resize(width - 2 - right.size());
  return left + std::string(width - left.size() - right.size(), ' ') + right;
}

void Draw_Status_Line() {
  if (!kit.status_line || kit.hung_up) return;
  kit.shown_status = Status_Text();
  std::string bytes = "\x1b" "7\x1b[" + std::to_string(Screen_Rows) + ";1H\x1b[0;30;47m";
  for (char ch : kit.shown_status) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) bytes += '?';
    else if (c >= 128 && kit.local_utf8) bytes += platform::Cp437_Glyph(c);
    else bytes += ch;
  }
  bytes += "\x1b" "8";
  Emit(bytes);
}

std::string Foreground_Bytes(int colour) {
  std::string bytes = "\x1b[";
  if (colour >= 8) bytes += ";1";
  bytes += ";";
  bytes += Foreground_Codes[colour % 8];
  bytes += "m";
  return bytes;
}

std::string Background_Bytes(int colour) { return std::string("\x1b[") + Background_Codes[colour] + "m"; }

std::string Row_Again_Bytes() {
  const Row_Sent& row = kit.row_sent;
  std::string bytes = Erase_Row;
  if (row.foreground != 7) bytes += Foreground_Bytes(row.foreground);
  if (row.background != 0) bytes += Background_Bytes(row.background);
  if (row.origin > 1) bytes += "\x1b[" + Decimal(row.origin) + "G";
  return bytes + row.bytes;
}

void Refresh_Status_Line() {
  if (kit.status_line && Status_Text() != kit.shown_status) Draw_Status_Line();
}

void Install_Hooks() {
  if (hooks_installed) return;
  hooks_installed = true;
  previous_before_wait = platform::Before_Wait;
  previous_after_wait = platform::After_Wait;
  previous_before_final_exit = platform::Before_Final_Exit;
  previous_report_file_error = platform::Report_File_Error;
  platform::Before_Wait = Kit_Before_Wait;
  platform::After_Wait = Kit_After_Wait;
  platform::Before_Final_Exit = Kit_Before_Final_Exit;
  platform::Report_File_Error = Kit_Report_File_Error;
}

void Remove_Hooks() {
  if (!hooks_installed) return;
  hooks_installed = false;
  platform::Before_Wait = previous_before_wait;
  platform::After_Wait = previous_after_wait;
  platform::Before_Final_Exit = previous_before_final_exit;
  platform::Report_File_Error = previous_report_file_error;
}

}  // namespace detail

void Door_Flush() {
  auto& k = detail::kit;
  if (k.hung_up) {
    k.pending.clear();
    return;
  }
  if (k.pending.empty()) return;
  std::string bytes;
  bytes.swap(k.pending);
  bool alive = Current_Line.send ? Current_Line.send(bytes) : true;
  if (!alive) detail::Line_Died();
}

namespace {

// A text (and a line end) straight into the gathered output, in one pass.
void Write_Text(std::string_view text, bool line_end) {
  auto& k = detail::kit;
  const size_t start = k.pending.size();
  Append_Text_Bytes(text, k.pending);
  if (line_end) k.pending += Line_End_Bytes();
  if (k.hung_up) {
    k.pending.resize(start);
    return;
  }
  if (Session.Door_Write_Observer) Session.Door_Write_Observer(std::string_view(k.pending).substr(start));
  if (k.pending.size() >= detail::Flush_Threshold) Door_Flush();
}

}  // namespace

void Door_Write(std::string_view text) {
  if (!text.empty()) Write_Text(text, false);
}

void Door_Write_Line(std::string_view text) { Write_Text(text, true); }

void Door_New_Line() { detail::Emit(Line_End_Bytes()); }

void Door_New_Lines(int n) {
  for (int i = 0; i < n; ++i) Door_New_Line();
}

void Door_Set_Foreground(int colour) {
  if (colour < 0 || colour > 15) return;
  auto& k = detail::kit;
  k.foreground = colour;
  k.shown_background = 0;
  Emit_On_Row(detail::Foreground_Bytes(colour));
}

void Door_Set_Background(int colour) {
  if (colour < 0 || colour > 7) return;
  auto& k = detail::kit;
  k.background = colour;
  k.shown_background = colour;
  Emit_On_Row(k.foreground == 7 && colour == 0 ? std::string("\x1b[0m") : detail::Background_Bytes(colour));
}

void Door_Set_Colours(int foreground, int background) {
  Door_Set_Foreground(foreground);
  Door_Set_Background(background);
}

int Door_Get_Foreground() { return detail::kit.foreground; }
int Door_Get_Background() { return detail::kit.background; }

void Door_Clear_Screen() {
  auto& k = detail::kit;
  Door_Set_Background(0);
  detail::Emit("\x1b[2J");
  k.column = 1;
  k.row = 1;
  k.wrap_pending = false;
  Start_Row(1);
  if (k.status_line) {
    // A terminal of this system leaves the cursor where it was on a clear; the caller's
    // screen of a door is homed by it.
    detail::Emit("\x1b[H");
    detail::Draw_Status_Line();
  }
}

void Door_Clear_To_Eol() {
  Door_Set_Background(0);
  Emit_On_Row("\x1b[K");
}

void Door_Goto_XY(int column, int row) {
  auto& k = detail::kit;
  int bottom = detail::Bottom_Row();
  // The status line's row is out of reach of the program's text.
  if (k.status_line && row > bottom) row = bottom;
  detail::Emit("\x1b[" + Decimal(row) + ";" + Decimal(column) + "f");
  const int old_row = k.row;
  k.column = std::clamp(column, 1, detail::Screen_Columns);
  k.wrap_pending = false;
  k.row = std::clamp(row, 1, bottom);
  if (k.row == old_row)
    k.row_sent.bytes += "\x1b[" + Decimal(k.column) + "G";
  else
    Start_Row(k.column);
}

int Door_Where_X() { return detail::kit.column; }
int Door_Where_Y() { return detail::kit.row; }

namespace {

constexpr int Not_Hex = -1;

int Hex_Value(char c) { return platform::Hex_Value(c, Not_Hex); }

}  // namespace

void Door_Write_Caret_Coded(std::string_view text) {
  std::string run;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '^' && i + 3 < text.size() && text[i + 1] == '\\' &&
        Hex_Value(text[i + 2]) != Not_Hex && Hex_Value(text[i + 3]) != Not_Hex) {
      Door_Write(run);
      run.clear();
      Door_Set_Colours(Hex_Value(text[i + 3]), Hex_Value(text[i + 2]));
      i += 4;
      continue;
    }
    run += text[i++];
  }
  Door_Write(run);
  Door_Set_Colours(15, 0);
}

void Door_Show_Status_Line() { detail::Draw_Status_Line(); }

int Door_Minutes_Left() {
  auto& k = detail::kit;
  if (!k.started) return std::max(0, Session.Door_Time_Limit);
  uint64_t now = platform::Monotonic_Ms();
  int64_t elapsed = now > k.start_ms ? static_cast<int64_t>((now - k.start_ms) / 60000) : 0;
  int64_t left = static_cast<int64_t>(Session.Door_Time_Limit) - elapsed;
  return left > 0 ? static_cast<int>(left) : 0;
}

bool Door_Started() { return detail::kit.started; }

bool Door_Read_Command_Line(int argc, char** argv) {
  bool module_mode = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i] ? argv[i] : "";
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) continue;
    char letter = word[1];
    std::string_view rest = word.substr(2);
    if (letter == 'N' || letter == 'n') {
      int node = 0;
      for (char c : rest) {
        if (c < '0' || c > '9' || node > 99999) break;
        node = node * 10 + (c - '0');
      }
      Session.Door_Node = node;
    } else if (letter == 'G' || letter == 'g') {
      module_mode = true;
      Session.Door_Game_Path = rest.size() > 3 ? std::string(rest.substr(0, 80)) : std::string();
    }
  }
  return module_mode;
}

void Door_Start(int argc, char** argv) {
  auto& k = detail::kit;
  platform::Load_Settings();
  platform::Load_Fault_Settings();
  platform::Install_Signal_Handlers();
  bool module_mode = Door_Read_Command_Line(argc, argv);
  platform::Seed_Random();
  k.started = true;
  k.test_run = false;
  detail::Install_Hooks();
  k.start_ms = platform::Monotonic_Ms();
  if (module_mode && Session.Door_Module_Hook) Session.Door_Module_Hook();
  k.connection_open = true;
  if (Session.Door_Time_Limit > Highest_Time_Limit) Session.Door_Time_Limit = Highest_Time_Limit;
  k.start_ms = platform::Monotonic_Ms();
  Session.Door_Local = Session.Door_Local || Session.Door_Port == 0;
  platform::Raw_Mode_On();
  k.raw_mode = true;
  k.local_utf8 = Session.Door_Local && Use_Utf8(true);
  if (Session.Door_Local) Open_Local_Screen();
  // The opening screen goes out at once: the caller sees the door has started while the
  // visit's files are read.
  Door_Flush();
}

// The last text goes out before the exit steps write their files: a caller sent away for
// time or idleness reads why at once.
void Door_End(int exit_code) {
  Door_Flush();
  platform::End_Program(exit_code);
}

void Door_Start_For_Test(bool local) {
  auto& k = detail::kit;
  k.started = true;
  k.test_run = true;
  Session.Door_Local = local;
  k.local_utf8 = local && Use_Utf8(false);
  k.start_ms = platform::Monotonic_Ms();
  detail::Install_Hooks();
  if (local && Session.Door_Test_Status_Line) Open_Local_Screen();
}

void Door_Reset_For_Test() {
  detail::Remove_Hooks();
  // A fresh state swapped in, not assigned from a temporary: GCC 12 at -O3 takes the
  // temporary's row text for uninitialised.
  detail::Kit_State fresh;
  std::swap(detail::kit, fresh);
  Session = Session_State{};
}

}  // namespace door
