// A dialog's window, drawn through the local screen so that its model of the cells holds it
// like any other text: the window saves the cells it will cover, draws its double frame, its
// title, its text in lines that fit and its shadow, and on closing paints the saved cells back.
#include <algorithm>

#include "platform/terminal/dialog_internal.h"

namespace dialogs::detail {

namespace {

using platform::Screen_Columns;
using platform::Screen_Rows;

// The double frame of code page 437.
constexpr char Frame_Top_Left = '\xc9';
constexpr char Frame_Top_Right = '\xbb';
constexpr char Frame_Bottom_Left = '\xc8';
constexpr char Frame_Bottom_Right = '\xbc';
constexpr char Frame_Across = '\xcd';
constexpr char Frame_Down = '\xba';

constexpr int Narrowest_Content = 24;

// Strips the blanks around a title and puts one back on each side, so the frame does not touch the
// words. The cut at Widest_Content - 2 leaves room for those two blanks. A title of blanks alone
// gives an empty string, and Open then leaves the top edge unbroken.
std::string Title_Text(const std::string& title) {
  std::string_view text = title;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::string();
  return " " + std::string(text.substr(0, Widest_Content - 2)) + " ";
}

}  // namespace

void Put(int column, int row, Colours colours, std::string_view text) {
  platform::Screen_Set_Colours(colours.foreground, colours.background);
  platform::Screen_Goto(column, row);
  platform::Screen_Write(text);
}

// Cutting the text first keeps the unsigned subtraction from wrapping. An odd blank goes to the
// right: "Yes" in 8 columns gets 2 blanks before it and 3 after.
std::string Centred(std::string_view text, size_t width) {
  text = text.substr(0, width);
  std::string centred((width - text.size()) / 2, ' ');
  centred += text;
  centred.resize(width, ' ');
  return centred;
}

// Each "|" ends a piece, and an empty piece still gives an empty line, so "a||b" makes three lines
// and an empty text makes one. The width must be at least 1, because a cut of no characters would
// never shorten the piece.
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
      // Looks one character past the width, so that a word ending exactly at the edge stays whole:
      // with width 5, "hello world" finds the blank at 5 and gives "hello", then "world".
      size_t cut = piece.substr(0, width + 1).find_last_of(' ');
      // A blank at position 0 would give an empty line and no progress, so it counts as no blank
      // and the piece is cut at the full width.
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

// Drops lines from the end; most must not be negative, as the cast would turn it into a huge size.
void Keep_Lines(std::vector<std::string>& lines, int most) {
  if (static_cast<int>(lines.size()) > most) lines.resize(static_cast<size_t>(most));
}

int Content_Width(const std::vector<std::string>& lines, size_t buttons, const std::string& title) {
  int width = std::max(Narrowest_Content, Buttons_Width(buttons));
  width = std::max(width, static_cast<int>(Title_Text(title).size()));
  for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()));
  return std::min(width, Widest_Content);
}

// The limits count the shadow, so it stays on the screen too. With 80 columns and a shadow of 2, a
// width of 30 gives most_left 49 and a centred left of 25: 24 columns stay free on either side.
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

// The lines are drawn as they come, without clipping, so they must already fit the place, whose
// width must be at least 2 for the frame.
Open_Window Open(const Window& place, const std::string& title, const std::vector<std::string>& lines) {
  // The cells and position must be saved before the first Put, since Close paints them back and
  // the shadow takes its characters from them.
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
  // This loop includes the corner below the right edge; the next one stops at Right() and so does
  // not draw it again.
  for (int row = place.top + Shadow_Height; row <= place.Bottom() + Shadow_Height; ++row)
    for (int column = place.Right() + 1; column <= place.Right() + Shadow_Width; ++column) shade(column, row);
  for (int column = place.left + Shadow_Width; column <= place.Right(); ++column)
    shade(column, place.Bottom() + Shadow_Height);
  for (size_t i = 0; i < lines.size(); ++i)
    Put(place.left + Margin, place.top + 2 + static_cast<int>(i), Text_Colours, lines[i]);
  return window;
}

// Anything drawn over the window or its shadow since Open is lost here, so overlapping windows
// must close in reverse order.
void Close(const Open_Window& window) {
  const Window& place = window.place;
  platform::Screen_Restore_Area(window.under, place.left, place.top, place.Right() + Shadow_Width,
                                place.Bottom() + Shadow_Height);
  platform::Screen_Restore_Position(window.position);
  platform::Screen_Show_Cursor(true);
  platform::Screen_Flush();
}

}  // namespace dialogs::detail
