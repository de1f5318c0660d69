// The cells of the local screen, kept as plain data: no output happens here.
#include "platform/terminal/screen_buffer.h"

namespace platform {

namespace {

// Guards the subtraction of 1 in Cell_At and Put_Cell, so their indexes stay within 0-24 and 0-79.
bool On_Screen(int column, int row) {
  return column >= 1 && column <= Screen_Columns && row >= 1 && row <= Screen_Rows;
}

}  // namespace

Screen_Cell Cell_At(const Screen_Buffer& buffer, int column, int row) {
  // Off the screen the answer is a default cell, a space in colour 7 on 0.
  if (!On_Screen(column, row)) return Screen_Cell{};
  return buffer.cells[row - 1][column - 1];
}

void Put_Cell(Screen_Buffer& buffer, int column, int row, Screen_Cell cell) {
  if (On_Screen(column, row)) buffer.cells[row - 1][column - 1] = cell;
}

void Blank_To_End_Of_Row(Screen_Buffer& buffer, int column, int row, Screen_Cell blank) {
  // A column of 81 or more blanks nothing; a bad row is dropped by Put_Cell.
  for (int c = column < 1 ? 1 : column; c <= Screen_Columns; ++c) Put_Cell(buffer, c, row, blank);
}

void Blank_All(Screen_Buffer& buffer, Screen_Cell blank) {
  for (auto& line : buffer.cells) line.fill(blank);
}

void Scroll_Up(Screen_Buffer& buffer, Screen_Cell blank) {
  // Goes from the top down, so each row is copied before it is overwritten; the last copy is row
  // 24 into 23.
  for (int r = 0; r + 1 < Screen_Rows; ++r) buffer.cells[r] = buffer.cells[r + 1];
  buffer.cells[Screen_Rows - 1].fill(blank);
}

}  // namespace platform
