// The reader follows ECMA-48: ESC [ starts a control sequence of parameter bytes (0x30 to
// 0x3F), intermediate bytes (0x20 to 0x2F) and one final byte (0x40 to 0x7E). Only the few
// sequences that outlast a program are looked at: SGR (m), DECSTBM (r), the cursor's
// visibility (? 25 h / l), DECSC and DECRC (ESC 7, ESC 8) and the full reset (ESC c).
#include "platform/terminal/terminal_changes.h"

#include <vector>

#include "platform/terminal/ansi.h"

namespace platform {

namespace {

enum Reader_State : int { Ground = 0, After_Escape = 1, In_Sequence = 2 };
constexpr size_t Longest_Parameters = 64;  // a longer sequence is read but not looked at
constexpr int Normal_Foreground = 30 + Ansi_Colour_Of_Pc[7];  // the PC's light grey
constexpr int Normal_Background = 40 + Ansi_Colour_Of_Pc[0];  // on black

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';' || c == ':') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (numbers.back() < 10000) numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

void Apply_Sgr(Sgr_State& sgr, std::string_view parameters) {
  const std::vector<int> numbers = Numbers(parameters);
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      sgr = Sgr_State{};
    } else if (n >= 1 && n <= 9) {
      sgr.attributes |= 1 << n;
    } else if (n >= 21 && n <= 29) {
      sgr.attributes &= ~(1 << (n - 20));
      if (n == 22) sgr.attributes &= ~(1 << 1 | 1 << 2);  // bold and faint
    } else if (n >= 30 && n <= 37) {
      sgr.foreground = n;
    } else if (n == 39) {
      sgr.foreground = -1;
    } else if (n >= 40 && n <= 47) {
      sgr.background = n;
    } else if (n == 49) {
      sgr.background = -1;
    } else if (n == 38 || n == 48) {
      (n == 38 ? sgr.foreground : sgr.background) = Other_Colour;
      // 38;5;n and 38;2;r;g;b carry their colour in the following numbers.
      if (i + 1 < numbers.size()) i += numbers[i + 1] == 5 ? 2 : numbers[i + 1] == 2 ? 4 : 0;
    } else if (n >= 90 && n <= 97) {
      sgr.foreground = Other_Colour;
    } else if (n >= 100 && n <= 107) {
      sgr.background = Other_Colour;
    }
  }
}

void Apply_Sequence(Terminal_Changes& changes, char final_byte) {
  const std::string& p = changes.parameters;
  const bool private_mode = !p.empty() && p[0] == '?';
  switch (final_byte) {
    case 'm':
      if (!private_mode) Apply_Sgr(changes.sgr, p);
      break;
    case 'r':
      if (!private_mode) {
        bool margins = false;
        for (int n : Numbers(p)) margins = margins || n != 0;
        changes.scroll_region = margins;
      }
      break;
    case 'h':
    case 'l':
      if (private_mode)
        for (int n : Numbers(std::string_view(p).substr(1)))
          if (n == 25) changes.cursor_hidden = final_byte == 'l';
      break;
    default:
      break;
  }
}

bool Plain(const Sgr_State& sgr) {
  return sgr.attributes == 0 && (sgr.foreground == -1 || sgr.foreground == Normal_Foreground) &&
         (sgr.background == -1 || sgr.background == Normal_Background);
}

}  // namespace

void Note_Output(Terminal_Changes& changes, std::string_view bytes) {
  for (char c : bytes) {
    switch (changes.state) {
      case Ground:
        if (c == '\x1b') changes.state = After_Escape;
        break;
      case After_Escape:
        changes.state = Ground;
        if (c == '[') {
          changes.state = In_Sequence;
          changes.parameters.clear();
        } else if (c == '7') {
          changes.saved = changes.sgr;
        } else if (c == '8') {
          changes.sgr = changes.saved;
        } else if (c == 'c') {
          changes = Terminal_Changes{};
        } else if (c == '\x1b') {
          changes.state = After_Escape;
        }
        break;
      case In_Sequence:
        if (c >= 0x30 && c <= 0x3f) {
          if (changes.parameters.size() < Longest_Parameters) changes.parameters += c;
        } else if (c >= 0x40 && c <= 0x7e) {
          changes.state = Ground;
          if (changes.parameters.size() < Longest_Parameters) Apply_Sequence(changes, c);
        } else if (c == '\x1b') {
          changes.state = After_Escape;
        }
        // Intermediate bytes and control characters inside a sequence change nothing here.
        break;
    }
  }
}

std::string Undo_Bytes(const Terminal_Changes& changes) {
  std::string bytes;
  if (changes.scroll_region) {
    // Setting the margins homes the cursor: it is saved first and put back after.
    bytes += Save_Cursor;
    bytes += Whole_Screen_Scrolls;
    bytes += Restore_Cursor;
  }
  if (!Plain(changes.sgr)) bytes += Sgr_Reset;
  if (changes.cursor_hidden) bytes += Show_Cursor;
  return bytes;
}

}  // namespace platform
