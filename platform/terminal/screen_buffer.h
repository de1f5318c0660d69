// What the local 80 by 25 screen shows, cell by cell: the character (a DOS byte) and
// its colours. The local screen keeps it up to date as it writes, so that a window can
// give back what was under it and a resized terminal can be painted again.
#pragma once
#include <array>
#include <cstdint>

#include "platform/terminal/ansi.h"

namespace platform {

struct Screen_Cell {
  unsigned char glyph = ' ';  // code page 437
  uint8_t foreground = 7;     // 0-15
  uint8_t background = 0;     // 0-7
  bool blink = false;
  bool operator==(const Screen_Cell&) const = default;
};

struct Screen_Buffer {
  std::array<std::array<Screen_Cell, Screen_Columns>, Screen_Rows> cells{};
};

// Positions are 1-based; cells outside the screen are neither read nor written.
Screen_Cell Cell_At(const Screen_Buffer& buffer, int column, int row);
void Put_Cell(Screen_Buffer& buffer, int column, int row, Screen_Cell cell);
// Blanks from column to the end of the row (or the whole screen) in the given colours,
// as a terminal's erase does.
void Blank_To_End_Of_Row(Screen_Buffer& buffer, int column, int row, Screen_Cell blank);
void Blank_All(Screen_Buffer& buffer, Screen_Cell blank);
// A line feed on the bottom row: every row moves up one, a blank row comes in.
void Scroll_Up(Screen_Buffer& buffer, Screen_Cell blank);

}  // namespace platform
