// Fields of DOS typed records: little-endian integers and length-prefixed texts at
// explicit offsets within a record's bytes. Writing a field touches only its own bytes,
// so whatever else the record holds goes back to the file as it was read.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

inline int16_t Get_16(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[at] | (b[at + 1] << 8)));
}

inline int32_t Get_32(std::span<const uint8_t> b, size_t at) {
  const uint32_t v = uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                     uint32_t(b[at + 3]) << 24;
  return static_cast<int32_t>(v);
}

inline void Put_16(std::span<uint8_t> b, size_t at, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Put_32(std::span<uint8_t> b, size_t at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// The text of a field, looked at in place. A length byte above the capacity reads as the
// capacity.
inline std::string_view Text_View(std::span<const uint8_t> b, size_t at, size_t capacity) {
  const size_t length = std::min<size_t>(b[at], capacity);
  return std::string_view(reinterpret_cast<const char*>(b.data()) + at + 1, length);
}

inline std::string Get_Text(std::span<const uint8_t> b, size_t at, size_t capacity) {
  return std::string(Text_View(b, at, capacity));
}

// The characters past the new length keep the bytes they had.
inline void Put_Text(std::span<uint8_t> b, size_t at, size_t capacity, const std::string& text) {
  const size_t length = std::min(text.size(), capacity);
  b[at] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) b[at + 1 + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace platform
