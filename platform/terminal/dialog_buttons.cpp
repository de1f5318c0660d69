// The dialogs' buttons and the dialogs of buttons alone: a message with OK, a question with Yes
// and No or with OK and Cancel. Tab and the arrow keys move the focus, Enter presses the button
// that has it, a button's first letter presses that button, Esc gives the dialog's no-answer.
#include "platform/process/dos_text.h"
#include "platform/terminal/dialog_internal.h"
#include "platform/terminal/dialogs.h"

namespace dialogs {

namespace detail {

namespace {

constexpr int Button_Width = 10;
constexpr int Button_Gap = 2;

}  // namespace

int Upper_Key(int key) {
  return key >= 0 && key <= 127 ? platform::Upper_Char(static_cast<char>(key)) : key;
}

int Buttons_Width(size_t count) {
  return static_cast<int>(count) * Button_Width + (static_cast<int>(count) - 1) * Button_Gap;
}

void Draw_Buttons(const Window& place, const std::vector<Button>& buttons, int highlighted) {
  int column = place.left + (place.width - Buttons_Width(buttons.size())) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const bool lit = static_cast<int>(i) == highlighted;
    const std::string label = Centred(Label(buttons[i]), Button_Width - 2);
    Put(column, place.Bottom() - 1, lit ? Focus_Colours : Button_Colours,
        lit ? "[" + label + "]" : " " + label + " ");
    column += Button_Width + Button_Gap;
  }
}

}  // namespace detail

namespace {

using namespace detail;

// A window with a text and buttons: the index of the button pressed, or escape_choice
// for Esc. The first button has the focus.
int Choose(const std::string& title, const std::string& text, const std::vector<Button>& buttons,
           int escape_choice) {
  Begin_Dialog();
  std::vector<std::string> lines = Text_Lines(text, Widest_Content);
  Keep_Lines(lines, Tallest_Window - 5);  // frame, blank, text, blank, buttons, frame
  const int content = Content_Width(lines, buttons.size(), title);
  const Window place = Place(content + 2 * Margin, static_cast<int>(lines.size()) + 5, 0, 0);
  const Open_Window window = Open(place, title, lines);
  const int count = static_cast<int>(buttons.size());
  int focus = 0;
  int choice = -1;
  while (choice < 0) {
    Draw_Buttons(place, buttons, focus);
    const int key = Next_Key();
    switch (key) {
      case platform::Key_Enter: choice = focus; break;
      case platform::Key_Escape: choice = escape_choice; break;
      case platform::Key_Tab:
      case platform::Key_Right:
      case platform::Key_Down: focus = (focus + 1) % count; break;
      case platform::Key_Back_Tab:
      case platform::Key_Left:
      case platform::Key_Up: focus = (focus + count - 1) % count; break;
      default:
        for (int i = 0; i < count; ++i)
          if (Upper_Key(key) == Hot_Key(buttons[static_cast<size_t>(i)])) choice = i;
        break;
    }
  }
  Close(window);
  return choice;
}

}  // namespace

void Message_Box(const std::string& title, const std::string& text) {
  Choose(title, text, {Button::ok}, 0);
}

bool Ask_Yes_No(const std::string& title, const std::string& text) {
  return Choose(title, text, {Button::yes, Button::no}, 1) == 0;
}

bool Ask_Ok_Cancel(const std::string& title, const std::string& text) {
  return Choose(title, text, {Button::ok, Button::cancel}, 1) == 0;
}

}  // namespace dialogs
