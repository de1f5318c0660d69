// The program's standard streams as a terminal: raw mode (restored on every way out),
// byte reads with a timeout that a stop signal cuts short, writes that report a dead line,
// and single keys with the usual escape sequences decoded.
#pragma once
#include <string_view>

namespace platform {

// Tests: forgets a hang-up and any bytes read ahead, as at the start of a run.
void Reset_Terminal_For_Test();

bool Stdin_Is_Terminal();
bool Stdin_Is_Socket();
bool Stdout_Is_Utf8_Terminal();  // a terminal whose locale is UTF-8

void Raw_Mode_On();   // no-op when standard input is no terminal
void Raw_Mode_Off();  // restores the mode saved by Raw_Mode_On

enum Read_Result : int { Read_Timeout = -1, Read_Hang_Up = -2 };
// One byte of standard input (0-255), Read_Timeout, or Read_Hang_Up (end of input,
// EIO, or a hang-up signal). timeout_ms < 0 waits without limit.
int Read_Byte(int timeout_ms);
// Writes all bytes to standard output; false when the line is dead (EPIPE, EIO).
bool Write_Bytes(std::string_view bytes);
// The last bytes of a run, written even after a hang-up was noted: a signal leaves the
// terminal there and it must get its settings back. Gives up at once on a dead line and
// after a second on one that takes nothing.
bool Write_Last_Bytes(std::string_view bytes);
// The terminal's size in characters (TIOCGWINSZ on standard output, else input); false
// when neither is a terminal that knows its size.
bool Terminal_Size(int& columns, int& rows);

// Decoded keys of the local keyboard.
enum Key : int {
  Key_Timeout = -1,
  Key_Hang_Up = -2,
  Key_Tab = 9,
  Key_Enter = 13,
  Key_Escape = 27,
  Key_Backspace = 8,
  Key_Up = 0x100, Key_Down, Key_Left, Key_Right, Key_Home, Key_End, Key_Delete,
  Key_Insert, Key_Page_Up, Key_Page_Down, Key_Back_Tab,
};
// One key: arrows, Home, End, Delete, the page keys and Shift-Tab from their escape
// sequences; a lone Esc after a short pause; DEL (127) as Backspace; LF and CR as Enter.
int Read_Key(int timeout_ms = -1);

}  // namespace platform
