// The program's standard streams as a terminal: raw mode, byte reads with a timeout that a
// stop signal cuts short, writes that report a dead line, single keys with the usual escape
// sequences decoded, and the one step that gives the terminal back on every end.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/terminal/ansi.h"

namespace platform {

// Tests: forgets a hang-up and any bytes read ahead, as at the start of a run.
void Reset_Terminal_For_Test();

bool Stdin_Is_Socket();
bool Stdout_Is_Utf8_Terminal();  // a terminal whose locale is UTF-8

void Raw_Mode_On();   // no-op when standard input is no terminal
void Raw_Mode_Off();  // restores the mode saved by Raw_Mode_On
// The sysop's commands: in raw mode Ctrl-C still reaches the program as the terminal's
// SIGINT, so that it stops a wait too (the quit and suspend keys stay plain keys). Set before
// Raw_Mode_On; otherwise Ctrl-C is read as the key 3.
void Let_Ctrl_C_Stop(bool on);
// The standard streams are a remote caller's line: the end gives back their settings only,
// and what the caller's screen shows stays the caller's.
void Output_Is_Callers_Line();

// The one restore step of every end, run by the exit steps last (and by the door kit and the
// dialogs as they close): the local screen's gathered output, then the bytes that undo what
// is still changed (to the local terminal only, even after a hang-up was noted), then the
// terminal's settings as they were found. Sends only what is still to undo.
void Give_Terminal_Back();
// From now on every end gives the terminal back (its hook in the registry): the terminal calls
// it as soon as it changes anything, the local screen when it first gathers output.
void Give_Terminal_Back_At_End();

enum Read_Result : int { Read_Timeout = -1, Read_Hang_Up = -2 };
// One byte of standard input (0-255), Read_Timeout, or Read_Hang_Up (end of input,
// EIO, or a hang-up signal). timeout_ms < 0 waits without limit.
int Read_Byte(int timeout_ms);
// Writes all bytes to standard output; false when the line is dead (EPIPE, EIO). What the
// bytes' sequences set (ansi.h) is kept as what the terminal is left with, for its end.
bool Write_Bytes(std::string_view bytes, const Terminal_Changes& sets = {});
// Output gathered for the terminal (the door kit's, the local screen's) goes out once this much
// has come together, without waiting for the next flush point.
constexpr size_t Flush_Threshold = 4096;
// The last bytes of a run, written even after a hang-up was noted: a signal leaves the
// terminal there and it must get its settings back. Gives up at once on a dead line and
// after a second on one that takes nothing.
bool Write_Last_Bytes(std::string_view bytes, const Terminal_Changes& sets = {});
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
  Key_Ctrl_C = 3,   // where the terminal does not send it as SIGINT
  Key_Ctrl_U = 21,
  Key_Up = 0x100, Key_Down, Key_Left, Key_Right, Key_Home, Key_End, Key_Delete,
  Key_Insert, Key_Page_Up, Key_Page_Down, Key_Back_Tab,
};
// One key: arrows, Home, End, Delete, the page keys and Shift-Tab from their escape
// sequences; a lone Esc after a short pause; DEL (127) as Backspace; LF and CR as Enter.
int Read_Key(int timeout_ms = -1);

}  // namespace platform
