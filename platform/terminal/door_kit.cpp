// The door kit's output side: the ECMA-48 bytes of every text, colour, clear and cursor
// operation, the colours and cursor position it has sent, the gathered output and its
// flush points, the local status line, and the start and end of a door run.
#include "platform/terminal/door_kit.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "platform/files/dos_errors.h"
#include "platform/files/fault_injection.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/random.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/door_kit_internal.h"
#include "platform/terminal/terminal.h"

namespace door {

namespace {

constexpr int Highest_Time_Limit = 180;

// The PC colour order mapped to the ANSI order.
constexpr std::string_view Foreground_Codes[8] = {"30", "34", "32", "36", "31", "35", "33", "37"};
constexpr std::string_view Background_Codes[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};

// The bytes of one colour change (or of two).
struct Sgr_Bytes {
  char bytes[16] = {};
  size_t size = 0;
};

constexpr void Add(Sgr_Bytes& sgr, std::string_view part) {
  for (char c : part) sgr.bytes[sgr.size++] = c;
}

constexpr std::string_view View(const Sgr_Bytes& sgr) { return std::string_view(sgr.bytes, sgr.size); }

// A foreground: the empty first parameter resets the attributes, "1" makes 8 to 15 bright.
constexpr std::array<Sgr_Bytes, 16> Foreground_Sequences = [] {
  std::array<Sgr_Bytes, 16> table{};
  for (int colour = 0; colour < 16; ++colour) {
    Add(table[colour], "\x1b[");
    if (colour >= 8) Add(table[colour], ";1");
    Add(table[colour], ";");
    Add(table[colour], Foreground_Codes[colour % 8]);
    Add(table[colour], "m");
  }
  return table;
}();

constexpr std::array<Sgr_Bytes, 8> Background_Sequences = [] {
  std::array<Sgr_Bytes, 8> table{};
  for (int colour = 0; colour < 8; ++colour) {
    Add(table[colour], "\x1b[");
    Add(table[colour], Background_Codes[colour]);
    Add(table[colour], "m");
  }
  return table;
}();

// A background of 0 after the foreground 7: the attributes reset, light grey on black.
constexpr std::string_view Plain_Colours = "\x1b[0m";

// Foreground and background together, as the two changes one after the other send them:
// the foreground's bytes, then the background's (or the reset of the plain colours).
constexpr std::array<std::array<Sgr_Bytes, 8>, 16> Colour_Pair_Sequences = [] {
  std::array<std::array<Sgr_Bytes, 8>, 16> table{};
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      Sgr_Bytes& pair = table[foreground][background];
      Add(pair, View(Foreground_Sequences[foreground]));
      Add(pair, foreground == 7 && background == 0 ? Plain_Colours : View(Background_Sequences[background]));
    }
  }
  return table;
}();

std::string Decimal(int n) { return std::to_string(n); }

// ESC "[", the numbers with ";" between them, and the final letter: a cursor sequence, built
// without a string of its own.
struct Cursor_Bytes {
  char bytes[32];
  size_t size = 0;
};

Cursor_Bytes Cursor_Sequence(int first, int second, bool two, char final) {
  Cursor_Bytes sequence;
  char* const end = sequence.bytes + sizeof sequence.bytes;
  char* at = sequence.bytes;
  *at++ = '\x1b';
  *at++ = '[';
  at = std::to_chars(at, end, first).ptr;
  if (two) {
    *at++ = ';';
    at = std::to_chars(at, end, second).ptr;
  }
  *at++ = final;
  sequence.size = static_cast<size_t>(at - sequence.bytes);
  return sequence;
}

std::string_view View(const Cursor_Bytes& sequence) { return std::string_view(sequence.bytes, sequence.size); }

// A move to a column of the cursor's row.
Cursor_Bytes Column_Move(int column) { return Cursor_Sequence(column, 0, false, 'G'); }

// The cursor came to a row: what was sent on it is recorded from here on.
void Start_Row(int origin) {
  auto& k = detail::kit;
  k.row_sent.pieces.clear();
  k.row_sent.foreground = k.foreground;
  k.row_sent.background = k.shown_background;
  k.row_sent.origin = origin;
}

// The bytes output[begin, end) were sent on the cursor's row.
void Keep_On_Row(size_t begin, size_t end) {
  auto& pieces = detail::kit.row_sent.pieces;
  if (detail::kit.hung_up || begin == end) return;
  if (!pieces.empty() && pieces.back().column == 0 && pieces.back().end == begin)
    pieces.back().end = end;
  else
    pieces.push_back(detail::Row_Piece{begin, end, 0});
}

// The line is dead: the gathered output and the row's pieces of it go.
void Drop_All_Output() {
  auto& k = detail::kit;
  k.output.clear();
  k.sent = 0;
  k.row_sent.pieces.clear();
}

// Output beyond the flush threshold goes out.
void Flush_If_Full() {
  const auto& k = detail::kit;
  if (k.output.size() - k.sent >= detail::Flush_Threshold) Door_Flush();
}

// Bytes that leave the cursor where it is (a colour change, a clear to the row's end): sent,
// and kept with what the row was sent.
void Emit_On_Row(std::string_view bytes) {
  auto& k = detail::kit;
  if (k.hung_up) return;
  const size_t begin = k.output.size();
  k.output.append(bytes);
  Keep_On_Row(begin, k.output.size());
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
      Start_Row(1);
    }
    const size_t room = static_cast<size_t>(detail::Screen_Columns + 1 - k.column);  // characters the row takes
    const std::string_view here = text.substr(0, room);
    const size_t begin = k.output.size();
    platform::Append_Terminal_Safe(here, k.local_utf8, telnet, k.output);
    Keep_On_Row(begin, k.output.size());
    text.remove_prefix(here.size());
    if (here.size() == room) {
      k.column = detail::Screen_Columns;
      k.wrap_pending = true;
    } else {
      k.column += static_cast<int>(here.size());
    }
  }
}

constexpr std::string_view Line_End = "\r\n";

// The cursor after a line end.
void Move_To_Next_Line() {
  auto& k = detail::kit;
  k.column = 1;
  k.wrap_pending = false;
  if (k.row < detail::Bottom_Row()) ++k.row;
  Start_Row(1);
}

extern const platform::Hooks Kit_Hooks;

// Output goes out before a wait that waits.
void Kit_Before_Wait() { Door_Flush(); }

void Kit_After_Wait() {
  if (detail::kit.started && !detail::kit.test_run && !detail::kit.hung_up && platform::Hang_Up_Seen()) detail::Line_Died();
}

// The last thing before the process ends: the output goes out, the local terminal gets
// its whole screen back without the status line, and then the rest of what it found.
void Kit_Before_Final_Exit() {
  auto& k = detail::kit;
  if (k.started && k.status_line) {
    k.status_line = false;
    if (!k.hung_up) {
      detail::Emit("\x1b[r\x1b[0m\x1b[" + Decimal(detail::Screen_Rows) + ";1H\x1b[2K\x1b[" +
                   Decimal(k.row) + ";" + Decimal(k.column) + "H");
    } else if (!k.test_run) {
      // Stopped by a signal, the local terminal is still there (a dead one takes nothing):
      // the status line goes, the cursor stays where the text left it.
      (void)platform::Write_Last_Bytes("\x1b" "7\x1b[" + Decimal(detail::Screen_Rows) +
                                       ";1H\x1b[0m\x1b[2K\x1b" "8");
    }
  }
  Door_Flush();
  if (k.raw_mode) {
    k.raw_mode = false;
    platform::Give_Terminal_Back();
  }
  if (!k.deferred_error.empty()) {
    std::string message;
    message.swap(k.deferred_error);
    platform::Pass_File_Error_On(Kit_Hooks, message);
  }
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
  else
    platform::Pass_File_Error_On(Kit_Hooks, message);
}

const platform::Hooks Kit_Hooks{.before_wait = Kit_Before_Wait,
                                .after_wait = Kit_After_Wait,
                                .show_file_error = Kit_Report_File_Error,
                                .close_screen = Kit_Before_Final_Exit};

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
  kit.output.append(bytes);
  Flush_If_Full();
}

void Line_Died() {
  kit.hung_up = true;
  Drop_All_Output();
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
  constexpr std::string_view bar = "  |  ";
  const std::string right = "Time left: " + std::to_string(Door_Minutes_Left()) + " min ";
  std::string line;
  line.reserve(width);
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
  return line += right;
}

// The cursor saved, the bottom row's text in black on light grey, the cursor back.
void Draw_Status_Line() {
  if (!kit.status_line || kit.hung_up) return;
  kit.shown_status = Status_Text();
  kit.output += "\x1b" "7";
  kit.output += View(Cursor_Sequence(Screen_Rows, 1, true, 'H'));
  kit.output += "\x1b[0;30;47m";
  platform::Append_Terminal_Safe(kit.shown_status, kit.local_utf8, false, kit.output);
  Emit("\x1b" "8");
}

std::string_view Foreground_Bytes(int colour) { return View(Foreground_Sequences[colour]); }

std::string_view Background_Bytes(int colour) { return View(Background_Sequences[colour]); }

std::string Row_Again_Bytes() {
  const Row_Sent& row = kit.row_sent;
  std::string bytes = Erase_Row;
  if (row.foreground != 7) bytes += Foreground_Bytes(row.foreground);
  if (row.background != 0) bytes += Background_Bytes(row.background);
  if (row.origin > 1) bytes += View(Column_Move(row.origin));
  for (const Row_Piece& piece : row.pieces) {
    if (piece.column > 0)
      bytes += View(Column_Move(piece.column));
    else
      bytes.append(kit.output, piece.begin, piece.end - piece.begin);
  }
  return bytes;
}

void Refresh_Status_Line() {
  if (kit.status_line && Status_Text() != kit.shown_status) Draw_Status_Line();
}

void Install_Hooks() { platform::Push_Hooks(Kit_Hooks); }

void Remove_Hooks() { platform::Pop_Hooks(Kit_Hooks); }

}  // namespace detail

namespace {

// What was sent goes from the gathered output, all but the bytes the cursor's row still
// needs, which move to its start.
void Drop_Sent_Output() {
  auto& k = detail::kit;
  size_t keep_from = k.output.size();
  for (const detail::Row_Piece& piece : k.row_sent.pieces) {
    if (piece.column == 0) {
      keep_from = piece.begin;
      break;
    }
  }
  if (keep_from == 0) return;
  k.output.erase(0, keep_from);
  k.sent -= keep_from;
  for (detail::Row_Piece& piece : k.row_sent.pieces) {
    if (piece.column != 0) continue;
    piece.begin -= keep_from;
    piece.end -= keep_from;
  }
}

}  // namespace

void Door_Flush() {
  auto& k = detail::kit;
  if (k.hung_up) {
    Drop_All_Output();
    return;
  }
  if (k.sent == k.output.size()) return;
  const bool alive = Current_Line.send ? Current_Line.send(std::string_view(k.output).substr(k.sent)) : true;
  k.sent = k.output.size();
  Drop_Sent_Output();
  if (!alive) detail::Line_Died();
}

namespace {

// A text (and a line end) straight into the gathered output, in one pass.
void Write_Text(std::string_view text, bool line_end) {
  auto& k = detail::kit;
  const size_t start = k.output.size();
  Append_Text_Bytes(text);
  if (line_end) {
    k.output += Line_End;
    Move_To_Next_Line();
  }
  if (k.hung_up) {
    k.output.resize(start);
    return;
  }
  if (Session.Door_Write_Observer) Session.Door_Write_Observer(std::string_view(k.output).substr(start));
  Flush_If_Full();
}

}  // namespace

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
  Emit_On_Row(k.foreground == 7 && colour == 0 ? Plain_Colours : detail::Background_Bytes(colour));
}

void Door_Set_Colours(int foreground, int background) {
  if (foreground < 0 || foreground > 15 || background < 0 || background > 7) {
    Door_Set_Foreground(foreground);
    Door_Set_Background(background);
    return;
  }
  // Both changes in one piece, as the two calls would send them.
  auto& k = detail::kit;
  k.foreground = foreground;
  k.background = background;
  k.shown_background = background;
  Emit_On_Row(View(Colour_Pair_Sequences[foreground][background]));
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
  detail::Emit(View(Cursor_Sequence(row, column, true, 'f')));
  const int old_row = k.row;
  k.column = std::clamp(column, 1, detail::Screen_Columns);
  k.wrap_pending = false;
  k.row = std::clamp(row, 1, bottom);
  if (k.row == old_row)
    k.row_sent.pieces.push_back(detail::Row_Piece{0, 0, k.column});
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
  size_t run = 0;  // where the characters not written yet begin
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '^' && i + 3 < text.size() && text[i + 1] == '\\' &&
        Hex_Value(text[i + 2]) != Not_Hex && Hex_Value(text[i + 3]) != Not_Hex) {
      Door_Write(text.substr(run, i - run));
      Door_Set_Colours(Hex_Value(text[i + 3]), Hex_Value(text[i + 2]));
      i += 4;
      run = i;
      continue;
    }
    ++i;
  }
  Door_Write(text.substr(run));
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

namespace {

// The letter of a kit parameter ("/N1", "-g..."), upper-cased; 0 for any other word.
char Parameter_Letter(std::string_view word) {
  if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return 0;
  return platform::Upper_Char(word[1]);
}

}  // namespace

bool Door_Node_Given(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (Parameter_Letter(argv[i] ? argv[i] : "") == 'N') return true;
  return false;
}

bool Door_Read_Command_Line(int argc, char** argv) {
  bool module_mode = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i] ? argv[i] : "";
    const char letter = Parameter_Letter(word);
    std::string_view rest = word.size() > 2 ? word.substr(2) : std::string_view();
    if (letter == 'N') {
      int node = 0;
      for (char c : rest) {
        if (c < '0' || c > '9' || node > 99999) break;
        node = node * 10 + (c - '0');
      }
      Session.Door_Node = node;
    } else if (letter == 'G') {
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
  if (!Session.Door_Local) platform::Output_Is_Callers_Line();
  platform::Raw_Mode_On();
  k.raw_mode = true;
  k.local_utf8 = Session.Door_Local && Use_Utf8(true);
  // The local screen's set-up stays gathered: it goes out with the program's opening screen,
  // which the program sends before it reads and writes its files.
  if (Session.Door_Local) Open_Local_Screen();
}

// The last text goes out before the exit steps write their files: a caller sent away for
// time or idleness reads why at once.
// What is gathered goes out with the exit steps' own text (a farewell waits before it ends,
// and the last step flushes), so that the last text and the farewell are one write.
void Door_End(int exit_code) { platform::End_Program(exit_code); }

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
