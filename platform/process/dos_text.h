// The rules of DOS texts that every layer follows: letters change case only from A to Z
// (bytes above 127 never do), a text holds at most 255 characters, a fixed-width field is
// filled with blanks, a line ends in CR, LF or CR LF, hexadecimal digits come in either letter
// case, and control bytes are shown as a stand-in; and how a settings file that a sysop wrote
// by hand, or saved on another system, is read.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr size_t Max_Text = 255;

inline char Upper_Char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char Lower_Char(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string Upper_Ascii(std::string text) {
  for (char& c : text) c = Upper_Char(c);
  return text;
}

inline std::string Lower_Ascii(std::string text) {
  for (char& c : text) c = Lower_Char(c);
  return text;
}

inline bool Same_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower_Char(a[i]) != Lower_Char(b[i])) return false;
  return true;
}

// A byte a terminal would obey (a C0 control or DEL), which texts show as the stand-in '?'.
constexpr bool Is_Control_Byte(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }
constexpr char Control_Stand_In = '?';

// The text with each byte a terminal would obey shown as the stand-in.
inline std::string Controls_Shown(std::string text) {
  for (char& c : text)
    if (Is_Control_Byte(static_cast<unsigned char>(c))) c = Control_Stand_In;
  return text;
}

// A blank of a line: a space or a tab.
constexpr bool Is_Blank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks before and after it.
inline std::string_view Without_Blanks(std::string_view text) {
  while (!text.empty() && Is_Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Is_Blank(text.back())) text.remove_suffix(1);
  return text;
}

// The first 255 characters.
inline std::string Cut_255(std::string_view text) { return std::string(text.substr(0, Max_Text)); }

// The width of a fixed-width field: 0 to 255 characters.
inline size_t Field_Width(int width) { return static_cast<size_t>(std::clamp(width, 0, static_cast<int>(Max_Text))); }

// A field of exactly width characters: the text left-aligned in it, cut or filled with blanks.
inline std::string Padded(std::string_view text, int width) {
  const size_t size = Field_Width(width);
  std::string field(text.substr(0, size));
  field.resize(size, ' ');
  return field;
}

// What Fold_Line_End gives for the byte that completes a line end already given.
constexpr int Line_End_Completed = -1;

// One received byte with CR, LF and CR LF each taken as one line end, given as CR; the LF of
// a CR LF pair (and with nul_completes_cr the NUL a telnet line sends after a CR) completes
// the line end and gives Line_End_Completed. after_cr carries the state between bytes.
inline int Fold_Line_End(bool& after_cr, int byte, bool nul_completes_cr) {
  const bool was_cr = after_cr;
  after_cr = byte == '\r';
  if (was_cr && (byte == '\n' || (nul_completes_cr && byte == 0))) return Line_End_Completed;
  return byte == '\n' ? '\r' : byte;
}

// The value of a hexadecimal digit of either letter case; otherwise for any other character.
inline int Hex_Value(char c, int otherwise) {
  if (c >= '0' && c <= '9') return c - '0';
  const char upper = Upper_Char(c);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return otherwise;
}

// The value of a text of decimal digits alone, at most most_digits of them (19 at most, so
// that every value fits); nothing for an empty text, another character or more digits.
inline std::optional<uint64_t> Decimal_Value(std::string_view text, size_t most_digits) {
  if (text.empty() || text.size() > std::min<size_t>(most_digits, 19)) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// The lines of a DOS text's bytes: a Ctrl-Z ends the text, each line is cut at longest
// characters, and at most max_lines are taken.
inline std::vector<std::string> Split_Dos_Lines(std::string_view bytes, size_t max_lines,
                                                size_t longest = Max_Text) {
  std::vector<std::string> lines;
  size_t end = bytes.find('\x1a');
  if (end == std::string_view::npos) end = bytes.size();
  size_t pos = 0;
  while (pos < end && lines.size() < max_lines) {
    size_t stop = pos;
    while (stop < end && bytes[stop] != '\n' && bytes[stop] != '\r') ++stop;
    lines.emplace_back(bytes.substr(pos, std::min(stop - pos, longest)));
    pos = stop;
    if (pos < end && bytes[pos] == '\r') ++pos;
    if (pos < end && bytes[pos] == '\n') ++pos;
  }
  return lines;
}

// The bytes after the UTF-8 byte-order mark that an editor of another system may put first.
inline std::string_view Without_Byte_Order_Mark(std::string_view bytes) {
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  return bytes.substr(0, mark.size()) == mark ? bytes.substr(mark.size()) : bytes;
}

// The lines of a settings file (DRIVES.CFG, DREVMOOR.DAT, DREVEDIT.CFG) as Split_Dos_Lines
// gives them, but with the byte-order marks and blanks at the start of the file skipped, and
// each line without the blanks around it before it is cut at longest characters. No first
// line read so begins with a mark, so a file written from the lines reads as the same lines.
inline std::vector<std::string> Split_Setting_Lines(std::string_view bytes, size_t max_lines,
                                                    size_t longest = Max_Text) {
  for (;;) {
    while (!bytes.empty() && Is_Blank(bytes.front())) bytes.remove_prefix(1);
    const std::string_view rest = Without_Byte_Order_Mark(bytes);
    if (rest.size() == bytes.size()) break;
    bytes = rest;
  }
  std::vector<std::string> lines = Split_Dos_Lines(bytes, max_lines, SIZE_MAX);
  for (std::string& line : lines) line = std::string(Without_Blanks(line).substr(0, longest));
  return lines;
}

}  // namespace platform
