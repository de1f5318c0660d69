// Colour-coded text in the three dialects of colour codes: backtick colour codes turned into
// the tilde commands they stand for, tilde commands carried out with the visible characters
// between them written together, and the door kit's caret colour codes. Everything goes through
// the sink (the door kit in DREVMOOR, the local screen in DREVEDIT), which shows control bytes
// as stand-ins.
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

constexpr int Black = 0, White = 15;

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

// A text of at most 255 characters, kept without a string of its own.
struct Short_Text {
  char bytes[Max_Text];
  size_t size = 0;
  void Add(std::string_view piece) {
    piece = piece.substr(0, Max_Text - size);
    std::copy(piece.begin(), piece.end(), bytes + size);
    size += piece.size();
  }
  std::string_view View() const { return std::string_view(bytes, size); }
};

// A backtick code becomes its command, "`B" goes, and any other backtick goes alone, the
// character after it then taken as it comes (so a doubled backtick before a code character
// leaves that code's command). A result longer than 255 characters is cut.
Short_Text Convert_Colour_Codes(std::string_view text) {
  Short_Text converted;
  while (!text.empty() && converted.size < Max_Text) {
    const size_t backtick = text.find('`');
    converted.Add(text.substr(0, backtick));
    if (backtick == std::string_view::npos) break;
    const char next = backtick + 1 < text.size() ? Upper_Char(text[backtick + 1]) : '\0';
    const std::string_view command = Backtick_Command(next);
    converted.Add(command);
    text.remove_prefix(backtick + (!command.empty() || next == 'B' ? 2 : 1));
  }
  return converted;
}

// The text as it is carried out: at most 255 characters of it, converted while codes are on.
Short_Text Carried_Out(std::string_view text) {
  text = text.substr(0, Max_Text);
  if (Colour_Text.Colour_Codes_On) return Convert_Colour_Codes(text);
  Short_Text as_typed;
  as_typed.Add(text);
  return as_typed;
}

// The character at i of a text; past its end a blank, which is neither a digit nor a
// hexadecimal digit nor a command letter.
char At(std::string_view text, size_t i) { return i < text.size() ? text[i] : ' '; }

// The column or row of "~X" and "~Y": the number the leading digits of its two argument
// characters form (a sign is no digit, so a cursor position never goes negative).
int Position_Argument(char first, char second) {
  const char digits[2] = {first, second};
  return (first >= '0' && first <= '9') ? Str_To_Int(std::string_view(digits, 2)) : 0;
}

// Carries out the command at the start of text (a tilde); gives its length.
size_t Run_Tilde_Command(std::string_view text) {
  const char letter = Upper_Char(At(text, 1));  // a tilde at the end is dropped
  const char first = At(text, 2), second = At(text, 3);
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
  return Command_Length(letter);
}

// Walks a carried-out text: each stretch of visible characters up to the next tilde goes to
// visible, each command (a tilde and what follows) to command, which gives its length.
template <class Visible, class Command>
void Walk(std::string_view text, Visible visible, Command command) {
  while (!text.empty()) {
    const std::string_view run = text.substr(0, text.find('~'));
    if (!run.empty()) visible(run);
    text.remove_prefix(run.size());
    if (!text.empty()) text.remove_prefix(std::min(text.size(), command(text)));
  }
}

// Carries out the text: the commands, and the visible characters between two commands
// written together. Gives what is still to be written: the whole text when it holds no
// command, otherwise nothing.
std::string_view Carry_Out(std::string_view text) {
  if (text.find('~') == std::string_view::npos) return text;
  Walk(text, sink::Write, Run_Tilde_Command);
  return {};
}

}  // namespace

std::string Plain_Text(std::string_view text) {
  const Short_Text carried = Carried_Out(text);
  std::string plain;
  Walk(
      carried.View(), [&plain](std::string_view run) { plain += run; },
      [](std::string_view command) { return Command_Length(At(command, 1)); });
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
  const Short_Text carried = Carried_Out(text);
  sink::Write(Carry_Out(carried.View()));
}

void Print_Line(std::string_view text) {
  const Short_Text carried = Carried_Out(text);
  sink::Write_Line(Carry_Out(carried.View()));
}

void Print_Centred(std::string_view text) {
  int column = 40 - static_cast<int>(Plain_Text(text).size()) / 2;
  if (column < 1) column = 1;  // texts wider than the screen start at its left edge
  sink::Goto_XY(column, sink::Where_Y());
  Print_Line(text);
}

void Blank_Lines(int n) {
  if (n > 0) sink::New_Lines(n);
}

void Goto_XY(int column, int row) { sink::Goto_XY(column, row); }

void Door_Write_Caret_Coded(std::string_view text) {
  constexpr int Not_Hex = -1;
  auto hex = [](char c) { return platform::Hex_Value(c, Not_Hex); };
  size_t run = 0;  // where the characters not written yet begin
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '^' && i + 3 < text.size() && text[i + 1] == '\\' && hex(text[i + 2]) != Not_Hex &&
        hex(text[i + 3]) != Not_Hex) {
      sink::Write(text.substr(run, i - run));
      sink::Set_Colours(hex(text[i + 3]), hex(text[i + 2]));
      i += 4;
      run = i;
      continue;
    }
    ++i;
  }
  sink::Write(text.substr(run));
  sink::Set_Colours(White, Black);
}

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
