// What the dialog toolkit's files share: the look of a window (colours, frame, shadow, sizes),
// an open window and what it covers, the buttons, and the key wait of a dialog. Nothing outside
// the toolkit includes this.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/ansi.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/screen_buffer.h"

namespace dialogs::detail {

// The PC's colour numbers.
enum Colour : int {
  Black = 0, Blue = 1, Green = 2, Red = 4, Light_Grey = 7, Dark_Grey = 8, Light_Cyan = 11,
  Yellow = 14, White = 15,
};

struct Colours {
  int foreground, background;
};
constexpr Colours Frame_Colours{Light_Cyan, Blue};
constexpr Colours Title_Colours{Yellow, Blue};
constexpr Colours Text_Colours{White, Blue};
constexpr Colours Button_Colours{Black, Light_Grey};
constexpr Colours Focus_Colours{White, Green};
constexpr Colours Field_Colours{Yellow, Black};
constexpr Colours Notice_Colours{Yellow, Red};
constexpr Colours Shadow_Colours{Dark_Grey, Black};
constexpr Colours Plain_Colours{Light_Grey, Black};

constexpr int Shadow_Width = 2;
constexpr int Shadow_Height = 1;
constexpr int Margin = 2;  // the frame and one blank on each side of the content
constexpr int Widest_Content = platform::Screen_Columns - Shadow_Width - 2 * Margin;
constexpr int Tallest_Window = platform::Screen_Rows - Shadow_Height;

// ---- The session (dialog_session.cpp) ----
// Starts the toolkit if need be and makes sure the screen fits; ends the program at once when
// the keyboard is gone already.
void Begin_Dialog();
// The next key of a waiting dialog; meanwhile the screen is kept fitting the terminal. The
// keyboard gone (or Ctrl-C) ends the program: the dialog cannot be answered.
int Next_Key();

// ---- Windows (dialog_window.cpp) ----
struct Window {
  int left = 1, top = 1, width = 0, height = 0;
  int Right() const { return left + width - 1; }
  int Bottom() const { return top + height - 1; }
};

// An open window and what it covers.
struct Open_Window {
  Window place;
  platform::Screen_Buffer under;
  platform::Screen_Position position;
};

void Put(int column, int row, Colours colours, std::string_view text);
std::string Centred(std::string_view text, size_t width);
// The lines of a text inside a window: "|" breaks a line, a line wider than the window
// is broken at its last blank that fits (a word wider than the window is cut).
std::vector<std::string> Text_Lines(std::string_view text, size_t width);
void Keep_Lines(std::vector<std::string>& lines, int most);
// The content's width for the lines, a row of buttons and the title.
int Content_Width(const std::vector<std::string>& lines, size_t buttons, const std::string& title);
// Row or column 0 centres the window on that axis (its shadow counted); otherwise the
// top-left corner goes there, moved in as far as the window needs to show whole.
Window Place(int width, int height, int row, int column);
// Draws the framed window with its title, its shadow and the lines of text from its third row.
Open_Window Open(const Window& place, const std::string& title, const std::vector<std::string>& lines);
void Close(const Open_Window& window);

// ---- Buttons (dialog_buttons.cpp) ----
enum class Button { ok, cancel, yes, no };

constexpr std::string_view Label(Button button) {
  switch (button) {
    case Button::ok: return "OK";
    case Button::cancel: return "Cancel";
    case Button::yes: return "Yes";
    case Button::no: return "No";
  }
  return "";
}

// The letter that presses a button, typed in either case: the first of its label.
constexpr int Hot_Key(Button button) { return Label(button)[0]; }
// A key as the dialogs compare it with a hot key: a letter in upper case.
int Upper_Key(int key);
int Buttons_Width(size_t count);
// The buttons on the window's last line; the highlighted one (-1: none) in brackets.
void Draw_Buttons(const Window& place, const std::vector<Button>& buttons, int highlighted);

}  // namespace dialogs::detail
