// The undo bytes, in the order that leaves the cursor where the output left it.
#include "platform/terminal/terminal_changes.h"

namespace platform {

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
