// The sequences are built into a small buffer of their own, numbers in decimal.
#include "platform/terminal/ansi.h"

#include <charconv>

namespace platform {

using namespace std::string_view_literals;

namespace {

Ansi_Bytes& operator<<(Ansi_Bytes& sequence, int number) {
  sequence.size = static_cast<size_t>(
      std::to_chars(sequence.bytes + sequence.size, sequence.bytes + sizeof sequence.bytes, number).ptr -
      sequence.bytes);
  return sequence;
}

// ESC "[", two numbers with ";" between them, and the final letter.
Ansi_Bytes Sequence_Of_Two(int first, int second, char final) {
  Ansi_Bytes sequence("\x1b[");
  sequence << first;
  sequence += ';';
  sequence << second;
  sequence += final;
  return sequence;
}

// The colour's digit in the ANSI order, put in place of the 0 just before the sequence's end.
void Put_Colour(Ansi_Bytes& sgr, int colour) {
  sgr.bytes[sgr.size - 2] = static_cast<char>('0' + Ansi_Colour_Of_Pc[colour & 7]);
}

char Digit(int value) { return static_cast<char>('0' + value); }

Kept On_If(bool on) { return on ? Kept::On : Kept::Off; }

// Light grey without attributes and black are the plain colours.
constexpr int Light_Grey = 7;

Kept Background_Set(int colour) { return On_If((colour & 7) != 0); }

}  // namespace

Ansi_Bytes Door_Foreground(int colour) {
  Ansi_Bytes sgr(colour >= 8 ? "\x1b[;1;30m"sv : "\x1b[;30m"sv,
                 {.foreground = On_If(colour != Light_Grey), .background = Kept::Off});
  Put_Colour(sgr, colour);
  return sgr;
}

Ansi_Bytes Door_Background(int colour) {
  Ansi_Bytes sgr("\x1b[40m"sv, {.background = Background_Set(colour)});
  Put_Colour(sgr, colour);
  return sgr;
}

Ansi_Bytes Screen_Colours(int foreground, int background, bool blink) {
  Ansi_Bytes sgr("\x1b[0;", {.foreground = On_If(foreground != Light_Grey || blink),
                             .background = Background_Set(background)});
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
  Ansi_Bytes sequence("\x1b[");
  sequence << column;
  sequence += 'G';
  return sequence;
}

Ansi_Bytes Scroll_Region(int top, int bottom) {
  Ansi_Bytes sequence = Sequence_Of_Two(top, bottom, 'r');
  sequence.sets.scroll_region = Kept::On;
  return sequence;
}

}  // namespace platform
