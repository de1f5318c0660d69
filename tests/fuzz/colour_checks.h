// What both builds of colour-coded text must agree on, whatever the text: the backtick
// conversion as its rule reads (first backtick each time, from the start), and a plain
// text that holds no code and is its own plain text.
#pragma once
#include <string>
#include <string_view>

#include "display/colour_text.h"
#include "fuzz_checks.h"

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

// The conversion and the plain text of text; gives the plain text.
inline std::string Check_Conversions(const std::string& text) {
  const std::string converted = display::Convert_Colour_Codes(text);
  Check(converted == Reference_Conversion(text), "Convert_Colour_Codes differs from its rule");
  const std::string plain = display::Plain_Text(text);
  Check(plain.size() <= 255, "Plain_Text longer than 255 characters");
  Check(plain.find('~') == std::string::npos, "Plain_Text kept a tilde");
  if (display::Colour_Text.Colour_Codes_On)
    Check(plain.find('`') == std::string::npos, "Plain_Text kept a backtick code");
  Check(display::Plain_Text(plain) == plain, "Plain_Text of a plain text changed it");
  return plain;
}

}  // namespace fuzz
