// Dialog windows drawn through the local screen, so that its model of the cells holds
// them like any other text: a window saves the cells it will cover, draws itself with a
// shadow, and on closing paints the saved cells back. While a dialog waits it looks at
// the terminal's size now and then: a resized terminal is painted again from the model,
// and one smaller than 80 x 25 gets a notice until it is large enough again.
#include "platform/terminal/dialogs.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/signals.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/screen_buffer.h"

namespace dialogs {

Dialog_State Dialogs;

namespace {

using platform::Max_Text;
using platform::Screen_Columns;
using platform::Screen_Rows;
using platform::Upper_Ascii;
using platform::Upper_Char;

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

// The double frame of code page 437.
constexpr char Frame_Top_Left = '\xc9';
constexpr char Frame_Top_Right = '\xbb';
constexpr char Frame_Bottom_Left = '\xc8';
constexpr char Frame_Bottom_Right = '\xbc';
constexpr char Frame_Across = '\xcd';
constexpr char Frame_Down = '\xba';

constexpr int Size_Look_Ms = 500;

constexpr int Shadow_Width = 2;
constexpr int Shadow_Height = 1;
constexpr int Margin = 2;  // the frame and one blank on each side of the content
constexpr int Widest_Content = Screen_Columns - Shadow_Width - 2 * Margin;
constexpr int Narrowest_Content = 24;
constexpr int Tallest_Window = Screen_Rows - Shadow_Height;
constexpr int Button_Width = 10;
constexpr int Button_Gap = 2;
constexpr int Number_Length = 11;  // "-2147483648"

enum class Button { ok, cancel, yes, no };

std::string_view Label(Button button) {
  switch (button) {
    case Button::ok: return "OK";
    case Button::cancel: return "Cancel";
    case Button::yes: return "Yes";
    case Button::no: return "No";
  }
  return "";
}

// The button that a letter presses: the first letter of its label, in either case.
bool Is_Hot_Key(Button button, int key) {
  return key >= 0 && key <= 255 && Upper_Char(static_cast<char>(key)) == Label(button)[0];
}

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

void Put(int column, int row, Colours colours, std::string_view text) {
  platform::Screen_Set_Colours(colours.foreground, colours.background);
  platform::Screen_Goto(column, row);
  platform::Screen_Write(text);
}

std::string Padded(std::string_view text, size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

std::string Centred(std::string_view text, size_t width) {
  text = text.substr(0, width);
  std::string centred((width - text.size()) / 2, ' ');
  centred += text;
  centred.resize(width, ' ');
  return centred;
}

// The lines of a text inside a window: "|" breaks a line, a line wider than the window
// is broken at its last blank that fits (a word wider than the window is cut).
std::vector<std::string> Text_Lines(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    std::string_view piece = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    do {
      if (piece.size() <= width) {
        lines.emplace_back(piece);
        break;
      }
      size_t cut = piece.substr(0, width + 1).find_last_of(' ');
      std::string_view line = piece.substr(0, cut == std::string_view::npos || cut == 0 ? width : cut);
      piece.remove_prefix(line.size());
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
      lines.emplace_back(line);
    } while (!piece.empty());
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return lines;
}

// ---- Start, end and the terminal's size -------------------------------------------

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

// The next key of a waiting dialog; meanwhile the screen is kept fitting the terminal.
// The keyboard gone (or Ctrl-C) ends the program: the dialog cannot be answered.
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

// ---- Windows -----------------------------------------------------------------------

// Row or column 0 centres the window on that axis (its shadow counted); otherwise the
// top-left corner goes there, moved in as far as the window needs to show whole.
Window Place(int width, int height, int row, int column) {
  Window place;
  place.width = std::min(width, Screen_Columns - Shadow_Width);
  place.height = std::min(height, Tallest_Window);
  const int most_left = Screen_Columns - Shadow_Width - place.width + 1;
  const int most_top = Screen_Rows - Shadow_Height - place.height + 1;
  place.left = column > 0 ? std::min(column, most_left) : (most_left + 1) / 2;
  place.top = row > 0 ? std::min(row, most_top) : (most_top + 1) / 2;
  return place;
}

std::string Title_Text(const std::string& title) {
  std::string_view text = title;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::string();
  return " " + std::string(text.substr(0, Widest_Content - 2)) + " ";
}

Open_Window Open(const Window& place, const std::string& title) {
  Open_Window window{place, platform::Screen_Cells(), platform::Screen_Save_Position()};
  platform::Screen_Show_Cursor(false);
  const int inside = place.width - 2;
  Put(place.left, place.top, Frame_Colours,
      std::string(1, Frame_Top_Left) + std::string(inside, Frame_Across) + Frame_Top_Right);
  const std::string shown_title = Title_Text(title);
  if (!shown_title.empty())
    Put(place.left + 1 + (inside - static_cast<int>(shown_title.size())) / 2, place.top,
        Title_Colours, shown_title);
  for (int row = place.top + 1; row < place.Bottom(); ++row) {
    Put(place.left, row, Frame_Colours, std::string(1, Frame_Down));
    Put(place.left + 1, row, Text_Colours, std::string(inside, ' '));
    Put(place.Right(), row, Frame_Colours, std::string(1, Frame_Down));
  }
  Put(place.left, place.Bottom(), Frame_Colours,
      std::string(1, Frame_Bottom_Left) + std::string(inside, Frame_Across) + Frame_Bottom_Right);
  // The shadow darkens what lies right of and below the window; its characters stay.
  auto shade = [&](int column, int row) {
    if (column > Screen_Columns || row > Screen_Rows) return;
    const char glyph = static_cast<char>(platform::Cell_At(window.under, column, row).glyph);
    Put(column, row, Shadow_Colours, std::string_view(&glyph, 1));
  };
  for (int row = place.top + Shadow_Height; row <= place.Bottom() + Shadow_Height; ++row)
    for (int column = place.Right() + 1; column <= place.Right() + Shadow_Width; ++column) shade(column, row);
  for (int column = place.left + Shadow_Width; column <= place.Right(); ++column)
    shade(column, place.Bottom() + Shadow_Height);
  return window;
}

void Close(const Open_Window& window) {
  const Window& place = window.place;
  platform::Screen_Restore_Area(window.under, place.left, place.top, place.Right() + Shadow_Width,
                                place.Bottom() + Shadow_Height);
  platform::Screen_Restore_Position(window.position);
  platform::Screen_Show_Cursor(true);
  platform::Screen_Flush();
}

int Buttons_Width(size_t count) {
  return static_cast<int>(count) * Button_Width + (static_cast<int>(count) - 1) * Button_Gap;
}

// The buttons on the window's last line; the highlighted one (-1: none) in brackets.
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

int Content_Width(const std::vector<std::string>& lines, size_t buttons, const std::string& title) {
  int width = std::max(Narrowest_Content, Buttons_Width(buttons));
  width = std::max(width, static_cast<int>(Title_Text(title).size()));
  for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()));
  return std::min(width, Widest_Content);
}

void Keep_Lines(std::vector<std::string>& lines, int most) {
  if (static_cast<int>(lines.size()) > most) lines.resize(static_cast<size_t>(most));
}

// ---- Button dialogs ----------------------------------------------------------------

// A window with a text and buttons: the index of the button pressed, or escape_choice
// for Esc. The first button has the focus.
int Choose(const std::string& title, const std::string& text, const std::vector<Button>& buttons,
           int escape_choice) {
  Begin_Dialog();
  std::vector<std::string> lines = Text_Lines(text, Widest_Content);
  Keep_Lines(lines, Tallest_Window - 5);  // frame, blank, text, blank, buttons, frame
  const int content = Content_Width(lines, buttons.size(), title);
  const Window place = Place(content + 2 * Margin, static_cast<int>(lines.size()) + 5, 0, 0);
  const Open_Window window = Open(place, title);
  for (size_t i = 0; i < lines.size(); ++i)
    Put(place.left + Margin, place.top + 2 + static_cast<int>(i), Text_Colours, lines[i]);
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
          if (Is_Hot_Key(buttons[static_cast<size_t>(i)], key)) choice = i;
        break;
    }
  }
  Close(window);
  return choice;
}

// ---- Field dialogs -----------------------------------------------------------------

struct Field {
  std::string text;
  size_t cursor = 0;  // insert position, 0 to text.size()
  size_t shown_from = 0;
  size_t longest = 1;
  bool upper = false;
  bool number = false;  // only digits, and one minus in front of them
};

// A character a number field takes at the cursor: a digit, but none in front of the minus;
// the minus only in front, and once.
bool Fits_Number(const Field& field, char c) {
  const bool minus_in_front = !field.text.empty() && field.text.front() == '-';
  if (c >= '0' && c <= '9') return !(minus_in_front && field.cursor == 0);
  return c == '-' && field.cursor == 0 && !minus_in_front;
}

// One editing key on the field; false when the key is none.
bool Edit_Field(Field& field, int key) {
  switch (key) {
    case platform::Key_Backspace:
      if (field.cursor > 0) field.text.erase(--field.cursor, 1);
      return true;
    case platform::Key_Delete:
      if (field.cursor < field.text.size()) field.text.erase(field.cursor, 1);
      return true;
    case platform::Key_Left:
      if (field.cursor > 0) --field.cursor;
      return true;
    case platform::Key_Right:
      if (field.cursor < field.text.size()) ++field.cursor;
      return true;
    case platform::Key_Home:
      field.cursor = 0;
      return true;
    case platform::Key_End:
      field.cursor = field.text.size();
      return true;
    case platform::Key_Ctrl_U:  // the whole field, as on a shell's line
      field.text.clear();
      field.cursor = field.shown_from = 0;
      return true;
    default:
      if (key < 0x20 || key > 0x7e) return false;  // printable ASCII only
      if (field.number && !Fits_Number(field, static_cast<char>(key))) return true;  // not taken
      if (field.text.size() < field.longest) {
        const char c = static_cast<char>(key);
        field.text.insert(field.cursor++, 1, field.upper ? Upper_Char(c) : c);
      }
      return true;
  }
}

// The field's visible part, scrolled so that the cursor is in view; returns the
// cursor's column.
int Draw_Field(Field& field, int column, int row, size_t view) {
  if (field.cursor < field.shown_from) field.shown_from = field.cursor;
  if (field.cursor >= field.shown_from + view) field.shown_from = field.cursor - view + 1;
  Put(column, row, Field_Colours, Padded(std::string_view(field.text).substr(field.shown_from), view));
  return column + static_cast<int>(field.cursor - field.shown_from);
}

enum class Focus { field, ok, cancel };

// A window with a prompt, a one-line field (starting with the given one's text, which must
// fit it) and OK/Cancel: the field's text for OK, none for Cancel. With accept given, OK
// takes only a text it accepts; otherwise the refusal shows on the line below the field
// and the field stays open.
std::optional<std::string> Ask_Field(int row, int column, const std::string& prompt,
                                     const std::string& title, Field field, const std::string& refusal,
                                     const std::function<bool(const std::string&)>& accept) {
  const size_t longest = field.longest;
  Begin_Dialog();
  const int notice_rows = refusal.empty() ? 0 : 1;
  std::vector<std::string> lines = Text_Lines(prompt, Widest_Content);
  Keep_Lines(lines, Tallest_Window - 6 - notice_rows);
  const size_t view = std::min(longest + 1, static_cast<size_t>(Widest_Content));
  std::vector<std::string> measured = lines;
  measured.push_back(std::string(view, ' '));
  measured.push_back(refusal);
  const int content = Content_Width(measured, 2, title);
  const int field_offset = 2 + static_cast<int>(lines.size());
  const Window place = Place(content + 2 * Margin, field_offset + notice_rows + 4, row, column);
  const Open_Window window = Open(place, title);
  for (size_t i = 0; i < lines.size(); ++i)
    Put(place.left + Margin, place.top + 2 + static_cast<int>(i), Text_Colours, lines[i]);

  const std::vector<Button> buttons = {Button::ok, Button::cancel};
  field.cursor = field.text.size();
  Focus focus = Focus::field;
  bool refused = false;
  std::optional<std::string> answer;
  for (;;) {
    const int cursor_column = Draw_Field(field, place.left + Margin, place.top + field_offset, view);
    if (notice_rows > 0)
      Put(place.left + Margin, place.top + field_offset + 1, refused ? Notice_Colours : Text_Colours,
          Padded(refused ? refusal : std::string(), static_cast<size_t>(content)));
    Draw_Buttons(place, buttons, focus == Focus::cancel ? 1 : 0);
    if (focus == Focus::field) {
      platform::Screen_Goto(cursor_column, place.top + field_offset);
      platform::Screen_Show_Cursor(true);
    } else {
      platform::Screen_Show_Cursor(false);
    }
    const int key = Next_Key();
    bool press_ok = false;
    bool press_cancel = key == platform::Key_Escape;
    if (focus == Focus::field) {
      if (key == platform::Key_Enter) press_ok = true;
      else if (key == platform::Key_Tab) focus = Focus::ok;
      else if (key == platform::Key_Back_Tab) focus = Focus::cancel;
      else if (Edit_Field(field, key)) refused = false;
    } else {
      const bool on_ok = focus == Focus::ok;
      if (key == platform::Key_Enter) {
        press_ok = on_ok;
        press_cancel = !on_ok;
      } else if (key == platform::Key_Tab) {
        focus = on_ok ? Focus::cancel : Focus::field;
      } else if (key == platform::Key_Back_Tab) {
        focus = on_ok ? Focus::field : Focus::ok;
      } else if (key == platform::Key_Left || key == platform::Key_Right || key == platform::Key_Up ||
                 key == platform::Key_Down) {
        focus = on_ok ? Focus::cancel : Focus::ok;
      } else if (Is_Hot_Key(Button::ok, key)) {
        press_ok = true;
      } else if (Is_Hot_Key(Button::cancel, key)) {
        press_cancel = true;
      }
    }
    if (press_cancel) break;
    if (press_ok) {
      if (!accept || accept(field.text)) {
        answer = field.text;
        break;
      }
      refused = true;
      focus = Focus::field;
    }
  }
  Close(window);
  return answer;
}

// A whole number written in decimal, blanks around it and a sign allowed.
std::optional<int64_t> Whole_Number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (value < (int64_t{1} << 40)) value = value * 10 + (c - '0');  // far outside any range
  }
  return negative ? -value : value;
}

}  // namespace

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

void Message_Box(const std::string& title, const std::string& text) {
  Choose(title, text, {Button::ok}, 0);
}

bool Ask_Yes_No(const std::string& title, const std::string& text) {
  return Choose(title, text, {Button::yes, Button::no}, 1) == 0;
}

bool Ask_Ok_Cancel(const std::string& title, const std::string& text) {
  return Choose(title, text, {Button::ok, Button::cancel}, 1) == 0;
}

std::string Prompt_Text(int row, int column, int longest, const std::string& prompt,
                        const std::string& title, const std::string& default_text, bool upper) {
  std::optional<std::string> answer = Ask_Text(row, column, longest, prompt, title, default_text, upper);
  return answer ? *answer : upper ? Upper_Ascii(default_text) : default_text;
}

std::optional<std::string> Ask_Text(int row, int column, int longest, const std::string& prompt,
                                    const std::string& title, const std::string& default_text, bool upper) {
  const size_t most = static_cast<size_t>(std::clamp(longest, 1, static_cast<int>(Max_Text)));
  const std::string start = upper ? Upper_Ascii(default_text) : default_text;
  Field field;
  field.text = start.substr(0, most);
  field.longest = most;
  field.upper = upper;
  return Ask_Field(row, column, prompt, title, field, "", nullptr);
}

int32_t Prompt_Number(int row, int column, const std::string& prompt, const std::string& title,
                      int32_t default_value, int32_t lowest, int32_t highest) {
  const std::string refusal =
      "Enter a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) + ".";
  auto in_range = [&](const std::string& text) {
    const std::optional<int64_t> value = Whole_Number(text);
    return value && *value >= lowest && *value <= highest;
  };
  Field field;
  field.text = std::to_string(default_value);
  field.longest = Number_Length;
  field.number = true;
  std::optional<std::string> answer = Ask_Field(row, column, prompt, title, field, refusal, in_range);
  return answer ? static_cast<int32_t>(*Whole_Number(*answer)) : default_value;
}

}  // namespace dialogs
