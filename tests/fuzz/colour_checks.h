// What both builds of colour-coded text must agree on, whatever the text: the backtick
// conversion as its rule reads (first backtick each time, from the start), a plain text
// that holds no code and is its own plain text, and the output of the rule of carrying a
// text out, read plainly: the whole text converted first, then one character at a time.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

#include "display/colour_text.h"
#include "display/screen_sink.h"
#include "display/text_utils.h"
#include "fuzz_checks.h"
#include "platform/process/dos_text.h"

namespace fuzz {

// The rule written out plainly: "`1" to "`9", "`0", "`!", "`@", "`#", "`$", "`%" become
// "~C01" to "~C0F"; "`B" goes with its letter; any other backtick goes alone.
inline std::string Reference_Conversion(std::string s) {
  constexpr std::string_view code_characters = "1234567890!@#$%";
  constexpr std::string_view colours = "123456789ABCDEF";
  for (size_t at; (at = s.find('`')) != std::string::npos;) {
    const char next = at + 1 < s.size() ? s[at + 1] : '`';
    const size_t code = code_characters.find(next);
    if (code != std::string_view::npos)
      s.replace(at, 2, std::string("~C0") + colours[code]);
    else if (next == 'B' || next == 'b')
      s.erase(at, 2);
    else
      s.erase(at, 1);
  }
  return s.substr(0, 255);
}

// The text as it is carried out: cut at 255 characters, converted while the codes are on.
inline std::string Reference_Carried_Out(const std::string& text) {
  const std::string cut = text.substr(0, 255);
  return display::Colour_Text.Colour_Codes_On ? Reference_Conversion(cut) : cut;
}

// Characters of the tilde command whose letter is at i (1 for a tilde alone).
inline size_t Reference_Command_Length(const std::string& s, size_t i) {
  if (i >= s.size()) return 1;
  switch (platform::Upper_Char(s[i])) {
    case 'B': case 'F': return 3;
    case 'C': case 'X': case 'Y': return 4;
    case 'W': case 'Z': return 2;
    default: return 1;
  }
}

inline std::string Reference_Plain_Text(const std::string& text) {
  const std::string s = Reference_Carried_Out(text);
  std::string plain;
  for (size_t pos = 0; pos < s.size();) {
    if (s[pos] == '~') {
      pos += Reference_Command_Length(s, pos + 1);
    } else {
      plain += s[pos++];
    }
  }
  return plain;
}

// Carries the text out through the sink as the rule reads: each visible character written
// alone, each command carried out, an argument past the end taken as a blank. Gives what is
// left to write: the text when it holds no tilde, otherwise nothing.
inline std::string Reference_Carry_Out(const std::string& text) {
  namespace sink = display::sink;
  const std::string s = Reference_Carried_Out(text);
  if (s.find('~') == std::string::npos) return s;
  auto argument = [&s](size_t i) { return i < s.size() ? s[i] : ' '; };
  auto hex = [&](size_t i) { return platform::Hex_Value(argument(i), 0); };
  auto position = [&](size_t i) {
    const std::string digits{argument(i), argument(i + 1)};
    return digits[0] >= '0' && digits[0] <= '9' ? display::Str_To_Int(digits) : 0;
  };
  for (size_t pos = 0; pos < s.size();) {
    if (s[pos] != '~') {
      sink::Write(std::string(1, s[pos++]));
      continue;
    }
    switch (platform::Upper_Char(argument(pos + 1))) {
      case 'B': sink::Set_Background(hex(pos + 2)); break;
      case 'C':
        if (hex(pos + 2) < 8) {
          sink::Set_Foreground(hex(pos + 3));
          sink::Set_Background(hex(pos + 2));
        } else {
          sink::Set_Blink_Pair(hex(pos + 2) - 8, hex(pos + 3));
        }
        break;
      case 'F': sink::Set_Foreground(hex(pos + 2)); break;
      case 'W': sink::Clear_Screen(); break;
      case 'X': sink::Goto_XY(position(pos + 2), sink::Where_Y()); break;
      case 'Y': sink::Goto_XY(sink::Where_X(), position(pos + 2)); break;
      case 'Z': sink::Clear_To_Eol(); break;
      default: break;
    }
    pos += Reference_Command_Length(s, pos + 1);
  }
  return std::string();
}

enum Print_Operation { Op_Text, Op_Line, Op_Centred, Op_Twice };

// One of the layer's print operations on text, or the same by the rule (the reference).
inline void Print(Print_Operation operation, const std::string& text, bool reference) {
  auto print_text = [&] {
    if (reference)
      display::sink::Write(Reference_Carry_Out(text));
    else
      display::Print_Text(text);
  };
  auto print_line = [&] {
    if (reference)
      display::sink::Write_Line(Reference_Carry_Out(text));
    else
      display::Print_Line(text);
  };
  switch (operation) {
    case Op_Text: print_text(); break;
    case Op_Line: print_line(); break;
    case Op_Centred:
      if (reference) {
        const int column = std::max(1, 40 - static_cast<int>(Reference_Plain_Text(text).size()) / 2);
        display::sink::Goto_XY(column, display::sink::Where_Y());
        print_line();
      } else {
        display::Print_Centred(text);
      }
      break;
    case Op_Twice:
      print_text();
      print_line();
      break;
  }
}

// The plain text of text (the conversion itself is checked in what the print operations
// send, against Reference_Carry_Out); gives the plain text.
inline std::string Check_Plain_Text(const std::string& text) {
  const std::string plain = display::Plain_Text(text);
  Check(plain == Reference_Plain_Text(text), "Plain_Text differs from its rule");
  Check(plain.size() <= 255, "Plain_Text longer than 255 characters");
  Check(plain.find('~') == std::string::npos, "Plain_Text kept a tilde");
  if (display::Colour_Text.Colour_Codes_On)
    Check(plain.find('`') == std::string::npos, "Plain_Text kept a backtick code");
  Check(display::Plain_Text(plain) == plain, "Plain_Text of a plain text changed it");
  return plain;
}

}  // namespace fuzz
