// Output gathered for a terminal with what it leaves changed there (a scroll region, colours
// other than plain, a hidden cursor), as the encoder's sequences in it say, and the bytes that
// undo what the output written so far left. The terminal keeps what the output it wrote left;
// its end sends the undo bytes (Give_Terminal_Back).
#pragma once
#include <string>
#include <string_view>

#include "platform/terminal/ansi.h"

namespace platform {

// Bytes gathered for a terminal and what they leave changed on it.
struct Terminal_Output {
  std::string bytes;
  Terminal_Changes changes;
  // A sequence of the encoder, with what it sets.
  Terminal_Output& operator+=(const Ansi_Bytes& sequence) {
    bytes.append(sequence.bytes, sequence.size);
    changes += sequence.sets;
    return *this;
  }
  // Text and sequences that change nothing that lasts.
  Terminal_Output& operator+=(std::string_view more) {
    bytes += more;
    return *this;
  }
  Terminal_Output& operator+=(const Terminal_Output& more) {
    bytes += more.bytes;
    changes += more.changes;
    return *this;
  }
  void clear() {
    bytes.clear();
    changes = Terminal_Changes{};
  }
};

// Scrolling over the whole screen (the cursor kept where it stands), plain colours, the cursor
// shown: only what the changes left on.
std::string Undo_Bytes(const Terminal_Changes& changes);
// What the undo bytes leave.
constexpr Terminal_Changes Nothing_Changed{Kept::Off, Kept::Off, Kept::Off, Kept::Off};

}  // namespace platform
