// The field dialogs: a prompt, a one-line field and OK/Cancel, for a text or a whole number.
// The field takes the editing keys (Backspace, Delete, the arrows, Home, End, Ctrl-U) and
// printable characters; a table moves the focus between the field and the buttons, key by key.
#include <algorithm>
#include <functional>
#include <optional>

#include "platform/process/dos_text.h"
#include "platform/terminal/dialog_internal.h"
#include "platform/terminal/dialogs.h"

namespace dialogs {

namespace {

using namespace detail;

constexpr int Number_Length = 11;  // "-2147483648"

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
        field.text.insert(field.cursor++, 1, field.upper ? platform::Upper_Char(c) : c);
      }
      return true;
  }
}

// The field's visible part, scrolled so that the cursor is in view; returns the
// cursor's column.
int Draw_Field(Field& field, int column, int row, size_t view) {
  if (field.cursor < field.shown_from) field.shown_from = field.cursor;
  if (field.cursor >= field.shown_from + view) field.shown_from = field.cursor - view + 1;
  Put(column, row, Field_Colours,
      platform::Padded(std::string_view(field.text).substr(field.shown_from), static_cast<int>(view)));
  return column + static_cast<int>(field.cursor - field.shown_from);
}

enum class Focus { field, ok, cancel };
enum class Step { move, press_ok, press_cancel };

// What a key does where the focus is; a key the table does not list goes to the field's
// editing while the field has the focus, and does nothing on a button.
struct Focus_Key {
  Focus focus;
  int key;  // letters in upper case (Upper_Key)
  Step step;
  Focus to = Focus::field;  // where a move goes
};

constexpr Focus_Key Focus_Keys[] = {
    {Focus::field, platform::Key_Escape, Step::press_cancel},
    {Focus::field, platform::Key_Enter, Step::press_ok},
    {Focus::field, platform::Key_Tab, Step::move, Focus::ok},
    {Focus::field, platform::Key_Back_Tab, Step::move, Focus::cancel},

    {Focus::ok, platform::Key_Escape, Step::press_cancel},
    {Focus::ok, platform::Key_Enter, Step::press_ok},
    {Focus::ok, platform::Key_Tab, Step::move, Focus::cancel},
    {Focus::ok, platform::Key_Back_Tab, Step::move, Focus::field},
    {Focus::ok, platform::Key_Left, Step::move, Focus::cancel},
    {Focus::ok, platform::Key_Right, Step::move, Focus::cancel},
    {Focus::ok, platform::Key_Up, Step::move, Focus::cancel},
    {Focus::ok, platform::Key_Down, Step::move, Focus::cancel},
    {Focus::ok, Hot_Key(Button::ok), Step::press_ok},
    {Focus::ok, Hot_Key(Button::cancel), Step::press_cancel},

    {Focus::cancel, platform::Key_Escape, Step::press_cancel},
    {Focus::cancel, platform::Key_Enter, Step::press_cancel},
    {Focus::cancel, platform::Key_Tab, Step::move, Focus::field},
    {Focus::cancel, platform::Key_Back_Tab, Step::move, Focus::ok},
    {Focus::cancel, platform::Key_Left, Step::move, Focus::ok},
    {Focus::cancel, platform::Key_Right, Step::move, Focus::ok},
    {Focus::cancel, platform::Key_Up, Step::move, Focus::ok},
    {Focus::cancel, platform::Key_Down, Step::move, Focus::ok},
    {Focus::cancel, Hot_Key(Button::ok), Step::press_ok},
    {Focus::cancel, Hot_Key(Button::cancel), Step::press_cancel},
};

const Focus_Key* Focus_Key_Of(Focus focus, int key) {
  const int listed = Upper_Key(key);
  for (const Focus_Key& row : Focus_Keys)
    if (row.focus == focus && row.key == listed) return &row;
  return nullptr;
}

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
  const Open_Window window = Open(place, title, lines);

  const std::vector<Button> buttons = {Button::ok, Button::cancel};
  field.cursor = field.text.size();
  Focus focus = Focus::field;
  bool refused = false;
  std::optional<std::string> answer;
  for (;;) {
    const int cursor_column = Draw_Field(field, place.left + Margin, place.top + field_offset, view);
    if (notice_rows > 0)
      Put(place.left + Margin, place.top + field_offset + 1, refused ? Notice_Colours : Text_Colours,
          platform::Padded(refused ? refusal : std::string(), content));
    Draw_Buttons(place, buttons, focus == Focus::cancel ? 1 : 0);
    if (focus == Focus::field) {
      platform::Screen_Goto(cursor_column, place.top + field_offset);
      platform::Screen_Show_Cursor(true);
    } else {
      platform::Screen_Show_Cursor(false);
    }
    const int key = Next_Key();
    const Focus_Key* what = Focus_Key_Of(focus, key);
    if (what == nullptr) {
      if (focus == Focus::field && Edit_Field(field, key)) refused = false;
    } else if (what->step == Step::move) {
      focus = what->to;
    } else if (what->step == Step::press_cancel) {
      break;
    } else if (!accept || accept(field.text)) {
      answer = field.text;
      break;
    } else {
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

std::string Prompt_Text(int row, int column, int longest, const std::string& prompt,
                        const std::string& title, const std::string& default_text, bool upper) {
  std::optional<std::string> answer = Ask_Text(row, column, longest, prompt, title, default_text, upper);
  return answer ? *answer : upper ? platform::Upper_Ascii(default_text) : default_text;
}

std::optional<std::string> Ask_Text(int row, int column, int longest, const std::string& prompt,
                                    const std::string& title, const std::string& default_text, bool upper) {
  const size_t most = static_cast<size_t>(std::clamp(longest, 1, static_cast<int>(platform::Max_Text)));
  const std::string start = upper ? platform::Upper_Ascii(default_text) : default_text;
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
