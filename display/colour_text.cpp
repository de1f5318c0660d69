// Colour-coded text, carried out in one pass: backtick colour codes read as the tilde
// commands they stand for (the converted text is never built), tilde commands carried out,
// visible characters written through the sink (the door kit in DREVMOOR, the local screen in
// DREVEDIT) as they stand in the text. The sinks show control bytes as stand-ins.
#include "display/colour_text.h"

#include <algorithm>

#include "display/screen_sink.h"
#include "display/text_utils.h"
#include "platform/process/dos_text.h"

namespace display {

Colour_Text_State Colour_Text;

namespace {

// The tilde command a backtick code stands for; empty when the character is no code.
std::string_view Backtick_Command(char upper) {
  using namespace std::string_view_literals;
  switch (upper) {
    case '1': return "~C01"sv;
    case '2': return "~C02"sv;
    case '3': return "~C03"sv;
    case '4': return "~C04"sv;
    case '5': return "~C05"sv;
    case '6': return "~C06"sv;
    case '7': return "~C07"sv;
    case '8': return "~C08"sv;
    case '9': return "~C09"sv;
    case '0': return "~C0A"sv;
    case '!': return "~C0B"sv;
    case '@': return "~C0C"sv;
    case '#': return "~C0D"sv;
    case '$': return "~C0E"sv;
    case '%': return "~C0F"sv;
    default: return {};
  }
}

using platform::Max_Text;
using platform::Upper_Char;

// A colour digit: anything that is no hexadecimal digit counts as 0.
int Hex_Value(char c) { return platform::Hex_Value(c, 0); }

// Characters of a tilde command, the tilde and the command letter included.
size_t Command_Length(char letter) {
  switch (Upper_Char(letter)) {
    case 'B':
    case 'F': return 3;
    case 'C':
    case 'X':
    case 'Y': return 4;
    case 'W':
    case 'Z': return 2;
    default: return 1;
  }
}

// A colour-coded text as it is carried out, without being built: the text with each backtick
// code replaced by its command (while codes are converted), cut at 255 characters. It is
// read piece by piece, each piece a stretch of the text between two backticks or a code's
// command.
struct Coded_Text {
  std::string_view rest;   // of the text itself
  bool convert = false;    // backtick codes become commands
  size_t left = Max_Text;  // characters still to come before the cut
};

// The next piece; empty only at the end. A backtick that starts no code goes, with the
// letter after it when that is "B"; the next piece then starts with that letter.
std::string_view Next_Piece(Coded_Text& text) {
  while (!text.rest.empty() && text.left > 0) {
    std::string_view piece;
    if (!text.convert || text.rest[0] != '`') {
      piece = text.rest.substr(0, text.convert ? text.rest.find('`') : std::string_view::npos);
      text.rest.remove_prefix(piece.size());
    } else {
      const char next = text.rest.size() > 1 ? Upper_Char(text.rest[1]) : '\0';
      piece = Backtick_Command(next);
      text.rest.remove_prefix(!piece.empty() || next == 'B' ? 2 : 1);
      if (piece.empty()) continue;
    }
    if (piece.size() > text.left) piece = piece.substr(0, text.left);
    text.left -= piece.size();
    return piece;
  }
  return {};
}

// The text as carried out: at most 255 characters of it, its codes converted while they are on.
Coded_Text Carried_Out(std::string_view text) {
  return Coded_Text{text.substr(0, Max_Text), Colour_Text.Colour_Codes_On};
}

// A place in a coded text: the rest of the piece being read, and the pieces after it.
struct Reader {
  std::string_view piece;  // empty only at the end
  Coded_Text after;
};

Reader Start_Reading(Coded_Text text) {
  Reader reader{std::string_view(), text};
  reader.piece = Next_Piece(reader.after);
  return reader;
}

// The character i places after the reading place; past the end a blank, which is neither a
// digit nor a hexadecimal digit nor a command letter.
char Peek(const Reader& reader, size_t i) {
  if (i < reader.piece.size()) return reader.piece[i];
  i -= reader.piece.size();
  Coded_Text after = reader.after;
  for (std::string_view piece = Next_Piece(after); !piece.empty(); piece = Next_Piece(after)) {
    if (i < piece.size()) return piece[i];
    i -= piece.size();
  }
  return ' ';
}

void Skip(Reader& reader, size_t n) {
  while (n > 0 && !reader.piece.empty()) {
    const size_t here = std::min(n, reader.piece.size());
    reader.piece.remove_prefix(here);
    n -= here;
    if (reader.piece.empty()) reader.piece = Next_Piece(reader.after);
  }
}

// The visible characters from the place on up to the next tilde (or the end), in one piece.
std::string_view Take_Visible(Reader& reader) {
  const std::string_view run = reader.piece.substr(0, reader.piece.find('~'));
  Skip(reader, run.size());
  return run;
}

// Room for visible characters that run over several pieces (a backtick went from between
// them): at most the whole carried-out text.
struct Run_Room {
  char bytes[Max_Text];
  size_t size = 0;
};

// The visible characters up to the next tilde (or the end): as they stand in one piece, or
// gathered in room when they run on into the next.
std::string_view Take_Visible_Run(Reader& reader, Run_Room& room) {
  const std::string_view run = Take_Visible(reader);
  if (reader.piece.empty() || reader.piece[0] == '~') return run;
  room.size = 0;
  for (std::string_view part = run; !part.empty(); part = Take_Visible(reader)) {
    std::copy(part.begin(), part.end(), room.bytes + room.size);
    room.size += part.size();
  }
  return std::string_view(room.bytes, room.size);
}

// The column or row of "~X" and "~Y": the number the leading digits of its two argument
// characters form (a sign is no digit, so a cursor position never goes negative).
int Position_Argument(char first, char second) {
  const char digits[2] = {first, second};
  return (first >= '0' && first <= '9') ? Str_To_Int(std::string_view(digits, 2)) : 0;
}

// Carries out the command the reader is at (a tilde) and moves past it.
void Run_Tilde_Command(Reader& reader) {
  const char letter = Upper_Char(Peek(reader, 1));  // a tilde at the end is dropped
  const char first = Peek(reader, 2), second = Peek(reader, 3);
  switch (letter) {
    case 'B': sink::Set_Background(Hex_Value(first)); break;
    case 'C': Apply_Colour_Pair(first, second); break;
    case 'F': sink::Set_Foreground(Hex_Value(first)); break;
    case 'W': sink::Clear_Screen(); break;
    case 'X': sink::Goto_XY(Position_Argument(first, second), sink::Where_Y()); break;
    case 'Y': sink::Goto_XY(sink::Where_X(), Position_Argument(first, second)); break;
    case 'Z': sink::Clear_To_Eol(); break;
    default: break;  // the tilde alone goes; the next character is ordinary text
  }
  Skip(reader, Command_Length(letter));
}

// Carries out the text in one pass: the commands, and the visible characters between two
// commands written together. Gives what is still to be written: the whole text when it holds
// no command, otherwise nothing.
std::string_view Carry_Out(std::string_view text, Run_Room& room) {
  Reader reader = Start_Reading(Carried_Out(text));
  std::string_view run = Take_Visible_Run(reader, room);
  if (reader.piece.empty()) return run;
  while (true) {
    if (!run.empty()) sink::Write(run);
    if (reader.piece.empty()) return {};
    Run_Tilde_Command(reader);
    run = Take_Visible_Run(reader, room);
  }
}

// The visible characters of a carried-out text up to the next command, the commands before
// them skipped; empty at the end.
std::string_view Next_Plain_Run(Reader& reader) {
  while (!reader.piece.empty() && reader.piece[0] == '~') Skip(reader, Command_Length(Peek(reader, 1)));
  return Take_Visible(reader);
}

size_t Plain_Length(std::string_view text) {
  size_t length = 0;
  Reader reader = Start_Reading(Carried_Out(text));
  for (std::string_view run = Next_Plain_Run(reader); !run.empty(); run = Next_Plain_Run(reader))
    length += run.size();
  return length;
}

}  // namespace

// A backtick code becomes its command, "`B" goes, and any other backtick goes alone, the
// character after it then taken as it comes (so a doubled backtick before a code character
// leaves that code's command).
std::string Convert_Colour_Codes(std::string_view text) {
  Coded_Text coded{text, true};
  std::string converted;
  for (std::string_view piece = Next_Piece(coded); !piece.empty(); piece = Next_Piece(coded))
    converted += piece;
  return converted;
}

std::string Expand_Tilde_Codes(std::string_view text) {
  Run_Room room;
  return std::string(Carry_Out(text, room));
}

std::string Plain_Text(std::string_view text) {
  std::string plain;
  Reader reader = Start_Reading(Carried_Out(text));
  for (std::string_view run = Next_Plain_Run(reader); !run.empty(); run = Next_Plain_Run(reader))
    plain += run;
  return plain;
}

void Apply_Colour_Pair(char h1, char h2) {
  const int background = Hex_Value(h1);
  const int foreground = Hex_Value(h2);
  if (background < 8) {
    sink::Set_Colours(foreground, background);
  } else {
    sink::Set_Blink_Pair(background - 8, foreground);
  }
}

void Print_Text(std::string_view text) {
  Run_Room room;
  sink::Write(Carry_Out(text, room));
}

void Print_Line(std::string_view text) {
  Run_Room room;
  sink::Write_Line(Carry_Out(text, room));
}

void Print_Centred(std::string_view text) {
  int column = 40 - static_cast<int>(Plain_Length(text)) / 2;
  if (column < 1) column = 1;  // texts wider than the screen start at its left edge
  sink::Goto_XY(column, sink::Where_Y());
  Print_Line(text);
}

void Blank_Lines(int n) {
  if (n > 0) sink::New_Lines(n);
}

void Goto_XY(int column, int row) { sink::Goto_XY(column, row); }

char Get_Key_In_Set(const std::string& allowed) {
  while (true) {
    const char key = Upper_Char(sink::Read_Key());
    if (key != '\0' && allowed.find(key) != std::string::npos) return key;
  }
}

#if defined(DREV_LOCAL_BUILD) && DREV_LOCAL_BUILD
void Print_At(int column, int row, std::string_view text) {
  Goto_XY(column, row);
  Print_Text(text);
}

std::string Repeat_Char(int count, char c) {
  if (count <= 0) return std::string();
  return std::string(static_cast<size_t>(count > 255 ? 255 : count), c);
}
#endif

void Reset_Display() {
  Colour_Text.Colour_Codes_On = false;
}

}  // namespace display
