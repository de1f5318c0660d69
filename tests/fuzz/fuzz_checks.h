// What the fuzz targets check with: a failed check names itself and aborts, so that libFuzzer
// keeps the input that broke it; a record taken from an input; and the bytes a terminal
// receives, taken apart into the sequences the programs may send and the characters shown.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// The N bytes of an input from its byte from on, zeros past its end.
template <size_t N>
std::array<uint8_t, N> Record_At(const uint8_t* data, size_t size, size_t from) {
  std::array<uint8_t, N> b{};
  if (from < size) std::copy_n(data + from, std::min(size - from, N), b.begin());
  return b;
}

// The characters of a terminal stream that show, and the first thing in it that a
// terminal would obey other than the programs' own sequences and CR LF (empty: none).
struct Terminal_Stream {
  std::string visible;
  std::string problem;
};

// The length of the UTF-8 sequence at i (0 when it is not one of two or three bytes: the
// glyphs of the DOS character set all lie in the first plane).
inline size_t Utf8_Length(std::string_view b, size_t i) {
  const auto c = static_cast<unsigned char>(b[i]);
  const size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
  if (n == 0 || i + n > b.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

// Allowed: ESC 7 and ESC 8 (cursor saved and restored), ESC [ with digits and semicolons and
// one of m J K H f r, ESC [ ? 25 h / l, and CR LF. With utf8 every byte above 127 belongs to
// a UTF-8 character.
inline Terminal_Stream Take_Apart(std::string_view b, bool utf8) {
  Terminal_Stream out;
  auto fail = [&](const char* what, size_t at) {
    if (out.problem.empty()) out.problem = std::string(what) + " at byte " + std::to_string(at);
  };
  size_t i = 0;
  while (i < b.size()) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c == 0x1b) {
      if (i + 1 < b.size() && (b[i + 1] == '7' || b[i + 1] == '8')) {
        i += 2;
        continue;
      }
      if (i + 1 >= b.size() || b[i + 1] != '[') {
        fail("ESC without [", i);
        return out;
      }
      size_t j = i + 2;
      const bool private_mode = j < b.size() && b[j] == '?';
      if (private_mode) ++j;
      while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) ++j;
      const std::string_view finals = private_mode ? "hl" : "mJKHfr";
      if (j >= b.size() || finals.find(b[j]) == std::string_view::npos) {
        fail("unknown control sequence", i);
        return out;
      }
      i = j + 1;
    } else if (c == '\r') {
      if (i + 1 >= b.size() || b[i + 1] != '\n') fail("CR without LF", i);
      i += 2;
    } else if (c < 0x20 || c == 0x7f) {
      fail("control byte", i);
      ++i;
    } else if (c >= 0x80 && utf8) {
      const size_t n = Utf8_Length(b, i);
      if (n == 0) {
        fail("byte above 127 that is no UTF-8 character", i);
        ++i;
        continue;
      }
      out.visible.append(b.substr(i, n));
      i += n;
    } else {
      out.visible += static_cast<char>(c);
      ++i;
    }
  }
  return out;
}

}  // namespace fuzz
