// The sequences are built into a small buffer of their own, numbers in decimal; a number too
// long for the buffer is cut, which no screen position comes near.
#include "platform/terminal/ansi.h"

#include <charconv>

namespace platform {

Ansi_Bytes& Ansi_Bytes::operator+=(std::string_view part) {
  for (char c : part) *this += c;
  return *this;
}

Ansi_Bytes& Ansi_Bytes::operator+=(char c) {
  if (size < sizeof bytes) bytes[size++] = c;
  return *this;
}

namespace {

Ansi_Bytes& operator<<(Ansi_Bytes& sequence, int number) {
  sequence.size = static_cast<size_t>(
      std::to_chars(sequence.bytes + sequence.size, sequence.bytes + sizeof sequence.bytes, number).ptr -
      sequence.bytes);
  return sequence;
}

// ESC "[", two numbers with ";" between them, and the final letter.
Ansi_Bytes Sequence_Of_Two(int first, int second, char final) {
  Ansi_Bytes sequence;
  sequence += "\x1b[";
  sequence << first;
  sequence += ';';
  sequence << second;
  sequence += final;
  return sequence;
}

char Digit(int value) { return static_cast<char>('0' + value); }

}  // namespace

Ansi_Bytes Door_Foreground(int colour) {
  Ansi_Bytes sgr;
  sgr += "\x1b[";
  if (colour >= 8) sgr += ";1";
  sgr += ";3";
  sgr += Digit(Ansi_Colour_Of_Pc[colour & 7]);
  sgr += 'm';
  return sgr;
}

Ansi_Bytes Door_Background(int colour) {
  Ansi_Bytes sgr;
  sgr += "\x1b[4";
  sgr += Digit(Ansi_Colour_Of_Pc[colour & 7]);
  sgr += 'm';
  return sgr;
}

Ansi_Bytes Screen_Colours(int foreground, int background, bool blink) {
  Ansi_Bytes sgr;
  sgr += "\x1b[0;";
  if (foreground >= 8) sgr += "1;";
  if (blink) sgr += "5;";
  sgr += '3';
  sgr += Digit(Ansi_Colour_Of_Pc[foreground & 7]);
  sgr += ";4";
  sgr += Digit(Ansi_Colour_Of_Pc[background & 7]);
  sgr += 'm';
  return sgr;
}

Ansi_Bytes Cursor_To(int row, int column) { return Sequence_Of_Two(row, column, 'H'); }

Ansi_Bytes Door_Cursor_To(int row, int column) { return Sequence_Of_Two(row, column, 'f'); }

Ansi_Bytes Cursor_To_Column(int column) {
  Ansi_Bytes sequence;
  sequence += "\x1b[";
  sequence << column;
  sequence += 'G';
  return sequence;
}

Ansi_Bytes Scroll_Region(int top, int bottom) { return Sequence_Of_Two(top, bottom, 'r'); }

}  // namespace platform
