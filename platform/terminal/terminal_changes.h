// What the bytes written to a terminal leave changed on it (a scroll region, colours and
// attributes, a hidden cursor), read from their escape sequences as they go out, and the
// bytes that undo it. The terminal's end sends those (Give_Terminal_Back).
#pragma once
#include <string>
#include <string_view>

namespace platform {

struct Sgr_State {
  int attributes = 0;   // bold, blink and the like: one bit each
  int foreground = -1;  // -1 the terminal's own, 30-37, or Other_Colour
  int background = -1;  // -1 the terminal's own, 40-47, or Other_Colour
};
constexpr int Other_Colour = 99;  // bright or extended colours

struct Terminal_Changes {
  bool scroll_region = false;  // margins set (DECSTBM)
  bool cursor_hidden = false;
  Sgr_State sgr;
  Sgr_State saved;  // by ESC 7, back with ESC 8
  // The escape sequence being read, which may go on in the next write.
  int state = 0;
  std::string parameters;
};

void Note_Output(Terminal_Changes& changes, std::string_view bytes);
// Scrolling over the whole screen (the cursor kept where it stands), plain colours, the
// cursor shown: only what is changed. Plain colours are the terminal's own or the PC's
// normal light grey on black, without attributes.
std::string Undo_Bytes(const Terminal_Changes& changes);

}  // namespace platform
