// Colour-coded text: backtick colour codes become tilde commands, tilde commands are
// carried out, visible characters are written through the sink (the door kit in
// DREVMOOR, the local screen in DREVEDIT). The sinks show control bytes as stand-ins.
#include "display/colour_text.h"

#include <algorithm>

#include "display/screen_sink.h"
#include "display/text_utils.h"
#include "platform/process/dos_text.h"

namespace display {

Colour_Text_State Colour_Text;

namespace {

// The tilde command a backtick code stands for; empty when the character is no code.
const char* Backtick_Command(char upper) {
  switch (upper) {
    case '1': return "~C01";
    case '2': return "~C02";
    case '3': return "~C03";
    case '4': return "~C04";
    case '5': return "~C05";
    case '6': return "~C06";
    case '7': return "~C07";
    case '8': return "~C08";
    case '9': return "~C09";
    case '0': return "~C0A";
    case '!': return "~C0B";
    case '@': return "~C0C";
    case '#': return "~C0D";
    case '$': return "~C0E";
    case '%': return "~C0F";
    default: return "";
  }
}

using platform::Cut_255;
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

// Argument i of the command at pos; a missing one is a character that is no digit.
char Argument(const std::string& text, size_t pos, size_t i) {
  const size_t at = pos + 2 + i;
  return at < text.size() ? text[at] : ' ';
}

// The column or row of "~X" and "~Y": the number its leading digits form (a sign is no
// digit, so a cursor position never goes negative).
int Position_Argument(const std::string& text, size_t pos) {
  const std::string digits{Argument(text, pos, 0), Argument(text, pos, 1)};
  return (digits[0] >= '0' && digits[0] <= '9') ? Str_To_Int(digits) : 0;
}

// Carries out the command at pos (text[pos] is the tilde) and gives its length.
size_t Run_Tilde_Command(const std::string& text, size_t pos) {
  if (pos + 1 >= text.size()) return 1;  // a tilde at the end is dropped
  const char letter = Upper_Char(text[pos + 1]);
  switch (letter) {
    case 'B': sink::Set_Background(Hex_Value(Argument(text, pos, 0))); break;
    case 'C': Apply_Colour_Pair(Argument(text, pos, 0), Argument(text, pos, 1)); break;
    case 'F': sink::Set_Foreground(Hex_Value(Argument(text, pos, 0))); break;
    case 'W': sink::Clear_Screen(); break;
    case 'X': sink::Goto_XY(Position_Argument(text, pos), sink::Where_Y()); break;
    case 'Y': sink::Goto_XY(sink::Where_X(), Position_Argument(text, pos)); break;
    case 'Z': sink::Clear_To_Eol(); break;
    default: break;  // the tilde alone goes; the next character is ordinary text
  }
  return Command_Length(letter);
}

}  // namespace

// One pass: a backtick code becomes its command, "`B" goes, and any other backtick goes
// alone, the character after it then taken as it comes (so a doubled backtick before a
// code character leaves that code's command).
std::string Convert_Colour_Codes(std::string_view text) {
  std::string s;
  s.reserve(std::min<size_t>(text.size() + text.size() / 2, platform::Max_Text + 4));
  for (size_t i = 0; i < text.size() && s.size() < platform::Max_Text;) {
    if (text[i] != '`') {
      s += text[i++];
      continue;
    }
    const char next = i + 1 < text.size() ? Upper_Char(text[i + 1]) : '\0';
    const char* command = Backtick_Command(next);
    if (*command != '\0') {
      s += command;
      i += 2;
    } else {
      i += next == 'B' ? 2 : 1;
    }
  }
  return Cut_255(s);
}

namespace {

// A text as it is carried out: at most 255 characters, its backtick codes converted while
// they are on.
std::string Text_To_Carry_Out(const std::string& text) {
  const std::string_view cut = std::string_view(text).substr(0, platform::Max_Text);
  return Colour_Text.Colour_Codes_On ? Convert_Colour_Codes(cut) : std::string(cut);
}

}  // namespace

std::string Expand_Tilde_Codes(const std::string& text) {
  std::string s = Text_To_Carry_Out(text);
  if (s.find('~') == std::string::npos) return s;
  // The visible characters between two commands go out together.
  size_t pos = 0;
  while (pos < s.size()) {
    if (s[pos] != '~') {
      size_t end = s.find('~', pos);
      if (end == std::string::npos) end = s.size();
      sink::Write(std::string_view(s).substr(pos, end - pos));
      pos = end;
    } else {
      pos += Run_Tilde_Command(s, pos);
    }
  }
  return std::string();
}

std::string Plain_Text(const std::string& text) {
  const std::string s = Text_To_Carry_Out(text);
  std::string result;
  size_t pos = 0;
  while (pos < s.size()) {
    if (s[pos] != '~') {
      result += s[pos];
      ++pos;
    } else {
      pos += pos + 1 < s.size() ? Command_Length(s[pos + 1]) : 1;
    }
  }
  return result;
}

void Apply_Colour_Pair(char h1, char h2) {
  const int background = Hex_Value(h1);
  const int foreground = Hex_Value(h2);
  if (background < 8) {
    sink::Set_Foreground(foreground);
    sink::Set_Background(background);
  } else {
    sink::Set_Blink_Pair(background - 8, foreground);
  }
}

void Print_Text(const std::string& text) { sink::Write(Expand_Tilde_Codes(text)); }

void Print_Line(const std::string& text) { sink::Write_Line(Expand_Tilde_Codes(text)); }

void Print_Centred(const std::string& text) {
  int column = 40 - static_cast<int>(Plain_Text(text).size()) / 2;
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
void Print_At(int column, int row, const std::string& text) {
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
