// The PC character set (code page 437): its glyphs in UTF-8 for a local terminal, and
// the stand-in that keeps terminal-controlling bytes of a text off the screen.
#include "platform/terminal/charset.h"

#include <array>

#include "platform/process/dos_text.h"

namespace platform {

namespace {

// UTF-8 of the glyphs 0x80-0xFF, in byte order.
const char* const upper_half[128] = {
    "\xc3\x87", "\xc3\xbc", "\xc3\xa9", "\xc3\xa2", "\xc3\xa4", "\xc3\xa0", "\xc3\xa5", "\xc3\xa7",  // 80 Çüéâäàåç
    "\xc3\xaa", "\xc3\xab", "\xc3\xa8", "\xc3\xaf", "\xc3\xae", "\xc3\xac", "\xc3\x84", "\xc3\x85",  // 88 êëèïîìÄÅ
    "\xc3\x89", "\xc3\xa6", "\xc3\x86", "\xc3\xb4", "\xc3\xb6", "\xc3\xb2", "\xc3\xbb", "\xc3\xb9",  // 90 ÉæÆôöòûù
    "\xc3\xbf", "\xc3\x96", "\xc3\x9c", "\xc2\xa2", "\xc2\xa3", "\xc2\xa5", "\xe2\x82\xa7", "\xc6\x92",  // 98 ÿÖÜ¢£¥₧ƒ
    "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xb1", "\xc3\x91", "\xc2\xaa", "\xc2\xba",  // A0 áíóúñÑªº
    "\xc2\xbf", "\xe2\x8c\x90", "\xc2\xac", "\xc2\xbd", "\xc2\xbc", "\xc2\xa1", "\xc2\xab", "\xc2\xbb",  // A8 ¿⌐¬½¼¡«»
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82", "\xe2\x94\xa4", "\xe2\x95\xa1", "\xe2\x95\xa2", "\xe2\x95\x96",  // B0 ░▒▓│┤╡╢╖
    "\xe2\x95\x95", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97", "\xe2\x95\x9d", "\xe2\x95\x9c", "\xe2\x95\x9b", "\xe2\x94\x90",  // B8 ╕╣║╗╝╜╛┐
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c", "\xe2\x94\x80", "\xe2\x94\xbc", "\xe2\x95\x9e", "\xe2\x95\x9f",  // C0 └┴┬├─┼╞╟
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6", "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xe2\x95\xa7",  // C8 ╚╔╩╦╠═╬╧
    "\xe2\x95\xa8", "\xe2\x95\xa4", "\xe2\x95\xa5", "\xe2\x95\x99", "\xe2\x95\x98", "\xe2\x95\x92", "\xe2\x95\x93", "\xe2\x95\xab",  // D0 ╨╤╥╙╘╒╓╫
    "\xe2\x95\xaa", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88", "\xe2\x96\x84", "\xe2\x96\x8c", "\xe2\x96\x90", "\xe2\x96\x80",  // D8 ╪┘┌█▄▌▐▀
    "\xce\xb1", "\xc3\x9f", "\xce\x93", "\xcf\x80", "\xce\xa3", "\xcf\x83", "\xc2\xb5", "\xcf\x84",  // E0 αßΓπΣσµτ
    "\xce\xa6", "\xce\x98", "\xce\xa9", "\xce\xb4", "\xe2\x88\x9e", "\xcf\x86", "\xce\xb5", "\xe2\x88\xa9",  // E8 ΦΘΩδ∞φε∩
    "\xe2\x89\xa1", "\xc2\xb1", "\xe2\x89\xa5", "\xe2\x89\xa4", "\xe2\x8c\xa0", "\xe2\x8c\xa1", "\xc3\xb7", "\xe2\x89\x88",  // F0 ≡±≥≤⌠⌡÷≈
    "\xc2\xb0", "\xe2\x88\x99", "\xc2\xb7", "\xe2\x88\x9a", "\xe2\x81\xbf", "\xc2\xb2", "\xe2\x96\xa0", "\xc2\xa0",  // F8 °∙·√ⁿ²■ 
};

constexpr std::array<char, 128> ascii = [] {
  std::array<char, 128> table{};
  for (int i = 0; i < 128; ++i) table[i] = static_cast<char>(i);
  return table;
}();

}  // namespace

std::string_view Cp437_Glyph(unsigned char byte) {
  if (byte >= 0x80) return upper_half[byte - 0x80];
  return std::string_view(&ascii[byte], 1);
}

std::string Terminal_Safe(std::string_view text, bool to_utf8) {
  std::string safe;
  safe.reserve(text.size());
  Append_Terminal_Safe(text, to_utf8, false, safe);
  return safe;
}

void Append_Terminal_Safe(std::string_view text, bool to_utf8, bool double_255, std::string& out) {
  // A control byte always becomes the stand-in, a byte of the upper half its glyph when glyphs
  // go as UTF-8, and 255 goes doubled on a telnet line; the bytes between stay as they are.
  auto changes = [&](unsigned char byte) {
    return Is_Control_Byte(byte) || (to_utf8 && byte >= 0x80) || (double_255 && byte == 0xff);
  };
  while (!text.empty()) {
    size_t run = 0;
    while (run < text.size() && !changes(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data(), run);
    if (run == text.size()) return;
    const unsigned char byte = static_cast<unsigned char>(text[run]);
    if (Is_Control_Byte(byte))
      out += Control_Stand_In;
    else if (to_utf8 && byte >= 0x80)
      out += Cp437_Glyph(byte);
    else
      out += "\xff\xff";
    text.remove_prefix(run + 1);
  }
}

}  // namespace platform
