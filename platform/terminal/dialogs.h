// The text-mode dialog toolkit of the sysop commands and the editor, on the local 80 x 25
// screen: its session, start and end (dialog_session.cpp), the framed window
// (dialog_window.cpp), the dialogs of buttons (dialog_buttons.cpp) and of a text or number
// field (dialog_field.cpp).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/terminal.h"

namespace dialogs {

// Raw keys, the signal handlers, a cleared screen. Every end of the program after it
// (normal, a file error, a hang-up, a signal) gives the terminal back; the first dialog
// starts the toolkit when nothing has.
void Start_Dialogs();
// Gives the terminal back now: its mode, scrolling, colours and cursor, the screen cleared.
void End_Dialogs();

// In every text "|" starts a new line; a line wider than the window wraps at blanks.
// With the keyboard gone while a dialog waits, the program ends (code 0).
void Message_Box(const std::string& title, const std::string& text);
bool Ask_Yes_No(const std::string& title, const std::string& text);     // true only for Yes
bool Ask_Ok_Cancel(const std::string& title, const std::string& text);  // true only for OK
// A one-line field starting with default_text. Row and column 0 centre the window;
// otherwise its top-left corner goes there. OK gives the field, Cancel the default; with
// upper both come back in upper case.
std::string Prompt_Text(int row, int column, int longest, const std::string& prompt,
                        const std::string& title, const std::string& default_text, bool upper);
// The same, for a question whose Cancel is no answer: nothing for Cancel.
std::optional<std::string> Ask_Text(int row, int column, int longest, const std::string& prompt,
                                    const std::string& title, const std::string& default_text, bool upper);
// The same for a whole number; OK takes only one from lowest to highest.
int32_t Prompt_Number(int row, int column, const std::string& prompt, const std::string& title,
                      int32_t default_value, int32_t lowest, int32_t highest);

// For a screen drawn outside the windows (the editor's record screen), what a waiting dialog
// does: a terminal smaller than 80 x 25 gets the notice until it is large enough, and the
// screen is then painted again whole, as is one that was resized.
void Fit_Screen_To_Terminal();
// One key of the local keyboard, the screen kept fitting meanwhile; Key_Hang_Up when the
// keyboard is gone.
int Screen_Key();

struct Dialog_State {
  bool started = false;
  int columns = 0, rows = 0;     // the terminal's size when last looked at
  std::vector<std::string> deferred_errors;  // file errors' lines, shown once the screen is given back
  // Where keys and the terminal's size come from; tests put fakes here.
  int (*read_key)(int timeout_ms) = platform::Read_Key;
  bool (*terminal_size)(int& columns, int& rows) = platform::Terminal_Size;
};
extern Dialog_State Dialogs;

}  // namespace dialogs
