// The DOS character set (code page 437) and how its bytes reach a terminal.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// UTF-8 for one CP437 byte (the glyph table of the PC, 0x80-0xFF; below 0x80 ASCII).
std::string_view Cp437_Glyph(unsigned char byte);
// Bytes a terminal would obey (C0 controls, DEL) replaced by the visible stand-in '?';
// with to_utf8, bytes above 127 become their UTF-8 glyphs.
std::string Terminal_Safe(std::string_view text, bool to_utf8);
// The same appended to out, runs of bytes that stay as they are copied whole; with
// double_255 (a telnet line, where the byte 255 starts a command) a 255 that stays a byte
// goes doubled.
void Append_Terminal_Safe(std::string_view text, bool to_utf8, bool double_255, std::string& out);

}  // namespace platform
