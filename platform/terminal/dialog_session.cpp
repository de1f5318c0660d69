// The dialog toolkit's session: its start (raw keys, the signal handlers, a cleared screen) and
// its end, which gives the terminal back and then shows the file errors held back meanwhile;
// the key waits of a dialog, which end the program when the keyboard is gone; and the screen
// kept fitting the terminal while they wait: a resized terminal is painted again from the
// screen's model, and one smaller than 80 x 25 gets a notice until it is large enough again.
#include <string>

#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/signals.h"
#include "platform/terminal/dialog_internal.h"
#include "platform/terminal/dialogs.h"

namespace dialogs {

Dialog_State Dialogs;

namespace {

using platform::Screen_Columns;
using platform::Screen_Rows;
using namespace detail;

constexpr int Size_Look_Ms = 500;

void Defer_File_Error(const std::string& message) { Dialogs.deferred_errors.push_back(message); }

// While the dialogs are on the screen, a file error waits until the screen is given back, and
// every end closes them first.
constexpr platform::Hooks Dialog_Hooks{.show_file_error = Defer_File_Error, .close_screen = End_Dialogs};

// True when the size changed since the last look. Without a terminal to ask, the
// screen is taken to be the 80 x 25 it is meant to be.
bool Look_At_Size() {
  int columns = Screen_Columns, rows = Screen_Rows;
  if (Dialogs.terminal_size == nullptr || !Dialogs.terminal_size(columns, rows)) {
    columns = Screen_Columns;
    rows = Screen_Rows;
  }
  const bool changed = columns != Dialogs.columns || rows != Dialogs.rows;
  Dialogs.columns = columns;
  Dialogs.rows = rows;
  return changed;
}

bool Too_Small() { return Dialogs.columns < Screen_Columns || Dialogs.rows < Screen_Rows; }

[[noreturn]] void Keyboard_Gone() { platform::End_Program(0); }

int Raw_Key(int timeout_ms) {
  platform::Screen_Flush();
  const int key = Dialogs.read_key(timeout_ms);
  // Where the terminal does not send Ctrl-C as its SIGINT, the key stops the run alike.
  if (key == platform::Key_Ctrl_C) platform::Note_Ctrl_C();
  if (key == platform::Key_Hang_Up || key == platform::Key_Ctrl_C) Keyboard_Gone();
  return key;
}

// A terminal smaller than the screen cannot show a window whole: it says so, in lines
// short enough for a small one, until it has been made large enough; then the screen
// comes back as it was.
void Wait_For_Room() {
  const platform::Screen_Buffer saved = platform::Screen_Cells();
  const platform::Screen_Position position = platform::Screen_Save_Position();
  while (Too_Small()) {
    platform::Screen_Show_Cursor(false);
    platform::Screen_Set_Colours(Plain_Colours.foreground, Plain_Colours.background);
    platform::Screen_Clear();
    platform::Screen_Write_Line("The dialogs need a screen");
    platform::Screen_Write_Line("of at least 80 x 25.");
    platform::Screen_Write_Line("This one is " + std::to_string(Dialogs.columns) + " x " +
                                std::to_string(Dialogs.rows) + ".");
    platform::Screen_Write_Line("Make the window larger,");
    platform::Screen_Write_Line("or press Ctrl-C to end.");
    while (!Look_At_Size()) Raw_Key(Size_Look_Ms);
  }
  platform::Screen_Limit_Scrolling(Dialogs.rows > Screen_Rows);
  platform::Screen_Restore_Area(saved, 1, 1, Screen_Columns, Screen_Rows);
  platform::Screen_Restore_Position(position);
}

void Keep_Screen_Fitting() {
  const bool changed = Look_At_Size();
  if (Too_Small()) {
    Wait_For_Room();
  } else if (changed) {
    platform::Screen_Limit_Scrolling(Dialogs.rows > Screen_Rows);
    platform::Screen_Repaint();
  }
}

}  // namespace

namespace detail {

int Next_Key() {
  for (;;) {
    const int key = Raw_Key(Size_Look_Ms);
    if (key != platform::Key_Timeout) return key;
    Keep_Screen_Fitting();
  }
}

void Begin_Dialog() {
  Start_Dialogs();
  if (platform::Hang_Up_Seen()) Keyboard_Gone();
  Keep_Screen_Fitting();
}

}  // namespace detail

void Start_Dialogs() {
  if (Dialogs.started) return;
  platform::Install_Signal_Handlers();
  platform::Raw_Mode_On();
  Dialogs.started = true;
  platform::Push_Hooks(Dialog_Hooks);
  Look_At_Size();
  if (Dialogs.rows > Screen_Rows) platform::Screen_Limit_Scrolling(true);
  platform::Screen_Set_Colours(Plain_Colours.foreground, Plain_Colours.background);
  platform::Screen_Clear();
  platform::Screen_Flush();
}

void End_Dialogs() {
  if (!Dialogs.started) return;
  Dialogs.started = false;
  platform::Screen_Give_Back();
  platform::Give_Terminal_Back();
  platform::Pop_Hooks(Dialog_Hooks);
  std::vector<std::string> errors;
  errors.swap(Dialogs.deferred_errors);
  for (const std::string& message : errors) platform::Show_File_Error(message);
}

void Fit_Screen_To_Terminal() { Keep_Screen_Fitting(); }

int Screen_Key() {
  for (;;) {
    Keep_Screen_Fitting();
    platform::Screen_Flush();
    const int key = Dialogs.read_key(Size_Look_Ms);
    if (key != platform::Key_Timeout) return key;
  }
}

}  // namespace dialogs
