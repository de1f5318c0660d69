// The one ANSI encoder: every ECMA-48 sequence the programs send a terminal is made here, the
// colours (the PC's colour numbers mapped to the ANSI order), cursor moves, clears, the scroll
// region and the cursor's visibility, for the PC's text screen of 80 x 25 they address. Of
// these, the colours, the scroll region and a hidden cursor outlast the sequence: each such
// sequence says what it sets, so that the terminal's end undoes just that (terminal_changes.h).
#pragma once
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace platform {

// One thing that outlasts the sequence that sets it, as some bytes leave it: as they found it
// (none of their sequences sets it), or off or on as the last of their sequences that sets it.
enum class Kept : unsigned char { As_Found, Off, On };

// What bytes leave changed on a terminal.
struct Terminal_Changes {
  Kept scroll_region = Kept::As_Found;  // margins set (DECSTBM)
  // Colours other than plain (the terminal's own or the PC's light grey on black, without
  // attributes), in the two parts that sequences set apart: the foreground with the
  // attributes, and the background.
  Kept foreground = Kept::As_Found;
  Kept background = Kept::As_Found;
  Kept cursor_hidden = Kept::As_Found;
  bool operator==(const Terminal_Changes&) const = default;
};

// What later bytes set over what earlier ones left: each thing they set, as they set it.
inline Kept& operator+=(Kept& earlier, Kept later) { return earlier = later == Kept::As_Found ? earlier : later; }
inline Terminal_Changes& operator+=(Terminal_Changes& earlier, const Terminal_Changes& later) {
  earlier.scroll_region += later.scroll_region;
  earlier.foreground += later.foreground;
  earlier.background += later.background;
  earlier.cursor_hidden += later.cursor_hidden;
  return earlier;
}

constexpr int Screen_Columns = 80;
constexpr int Screen_Rows = 25;

// The ANSI colour (0-7 of ESC [ 3x m and ESC [ 4x m) of each PC colour 0-7: blue is 1 on the PC
// and 4 in ANSI, red the other way round.
constexpr int Ansi_Colour_Of_Pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The bytes of one sequence (or a few), made without a string of their own, and what they
// set; what does not fit is cut, which no screen position comes near.
struct Ansi_Bytes {
  char bytes[32] = {};
  size_t size = 0;
  Terminal_Changes sets;
  constexpr Ansi_Bytes() = default;
  constexpr explicit Ansi_Bytes(std::string_view start, Terminal_Changes what_it_sets = {})
      : size(std::min(start.size(), sizeof bytes)), sets(what_it_sets) {
    start.copy(bytes, size);
  }
  Ansi_Bytes& operator+=(char c) {
    if (size < sizeof bytes) bytes[size++] = c;
    return *this;
  }
  Ansi_Bytes& operator+=(std::string_view part) {
    for (char c : part) *this += c;
    return *this;
  }
  // Another sequence after this one, with what it sets.
  Ansi_Bytes& operator+=(const Ansi_Bytes& next) {
    *this += std::string_view(next);
    sets += next.sets;
    return *this;
  }
  constexpr operator std::string_view() const { return std::string_view(bytes, size); }
};

// Fixed sequences; of them, those that outlast themselves say what they set.
constexpr Ansi_Bytes Sgr_Reset("\x1b[0m", {.foreground = Kept::Off, .background = Kept::Off});  // light grey on black
constexpr Ansi_Bytes Sgr_Bold("\x1b[1m", {.foreground = Kept::On});  // bright text, the colours as they are
constexpr std::string_view Erase_Screen = "\x1b[2J";
constexpr std::string_view Erase_To_End_Of_Line = "\x1b[K";
constexpr std::string_view Erase_Line = "\x1b[2K";
constexpr std::string_view Cursor_Home = "\x1b[H";
// DECSC: the cursor and its colours, which DECRC brings back. Colours sent between them are over
// with the restore: the code that sends such a pair adds them as bytes that set nothing.
constexpr std::string_view Save_Cursor = "\x1b" "7";
constexpr std::string_view Restore_Cursor = "\x1b" "8";
constexpr Ansi_Bytes Whole_Screen_Scrolls("\x1b[r", {.scroll_region = Kept::Off});  // no scroll region
constexpr Ansi_Bytes Show_Cursor("\x1b[?25h", {.cursor_hidden = Kept::Off});
constexpr Ansi_Bytes Hide_Cursor("\x1b[?25l", {.cursor_hidden = Kept::On});

// The door's colours, as its caller's terminal receives them: a foreground 0-15 is ESC "[", ";1"
// for 8 to 15 (bold), ";" and the code 30-37, "m" (the empty first parameter resets the
// attributes); a background 0-7 is ESC "[", the code 40-47, "m".
Ansi_Bytes Door_Foreground(int colour);
Ansi_Bytes Door_Background(int colour);
// The local screen's colours, all in one: attributes reset, bold for a bright foreground (8-15),
// blink, then both colours: ESC "[0;1;5;3f;4bm".
Ansi_Bytes Screen_Colours(int foreground, int background, bool blink);
// The cursor to a row and column (1-based), by CUP (ESC [ row ; column H) or, as the door's own
// moves go, by HVP (ESC [ row ; column f).
Ansi_Bytes Cursor_To(int row, int column);
Ansi_Bytes Door_Cursor_To(int row, int column);
Ansi_Bytes Cursor_To_Column(int column);  // CHA: the column of the cursor's row
// Lines scroll only between top and bottom (DECSTBM; it also homes the cursor).
Ansi_Bytes Scroll_Region(int top, int bottom);

}  // namespace platform
