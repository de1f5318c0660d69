// A later setting of each of the four things wins; what bytes leave as they found it keeps the
// earlier setting.
#include "platform/terminal/terminal_changes.h"

namespace platform {

namespace {

void Set_Over(Kept& earlier, Kept later) {
  if (later != Kept::As_Found) earlier = later;
}

}  // namespace

Terminal_Changes& operator+=(Terminal_Changes& earlier, const Terminal_Changes& later) {
  Set_Over(earlier.scroll_region, later.scroll_region);
  Set_Over(earlier.foreground, later.foreground);
  Set_Over(earlier.background, later.background);
  Set_Over(earlier.cursor_hidden, later.cursor_hidden);
  return earlier;
}

std::string Undo_Bytes(const Terminal_Changes& changes) {
  std::string bytes;
  if (changes.scroll_region == Kept::On) {
    // Setting the margins homes the cursor: it is saved first and put back after.
    bytes += Save_Cursor;
    bytes += Whole_Screen_Scrolls;
    bytes += Restore_Cursor;
  }
  if (changes.foreground == Kept::On || changes.background == Kept::On) bytes += Sgr_Reset;
  if (changes.cursor_hidden == Kept::On) bytes += Show_Cursor;
  return bytes;
}

}  // namespace platform
