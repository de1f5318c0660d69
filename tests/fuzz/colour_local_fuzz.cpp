// Colour-coded text in the local build (the editor's screen): the first byte of an input
// sets the switches (colour codes, UTF-8) and picks Print_Text, Print_Line, Print_Centred or
// Print_At; the next two give Print_At's column and row and Repeat_Char's count; the rest
// is the text. The screen's bytes must be characters, CR LF or its own sequences, the
// characters the plain text, its cursor and cells on the 80 by 25 screen, and bytes, cursor
// and cells those of the rule carried out one character at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "colour_checks.h"
#include "display/screen_sink.h"
#include "fuzz_checks.h"
#include "platform/process/settings.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/local_screen.h"

namespace {

std::string Shown;  // every byte the screen sent

bool Catch_Screen(const platform::Terminal_Output& output, bool) {
  Shown.append(output.bytes);
  return true;
}

enum Operation { Op_Text, Op_Line, Op_Centred, Op_At };

// What a run left behind: the bytes, the cursor and the cells.
struct Screen_Result {
  std::string shown;
  int x = 0, y = 0;
  platform::Screen_Buffer cells;
};

// A blank screen and a fresh layer with the input's switches, the text printed by the layer
// or by the rule.
Screen_Result Run(uint8_t flags, int column, int row, const std::string& text, bool reference) {
  const bool codes_on = flags & 1, utf8 = flags & 2;
  const auto operation = static_cast<Operation>((flags >> 2) & 3);
  platform::Screen_Output = Catch_Screen;
  platform::Settings.Charset_Setting = utf8 ? platform::Charset::utf8 : platform::Charset::cp437;
  platform::Screen_Give_Back();  // a blank screen, the cursor home, the normal colours
  display::sink::Set_Foreground(7);
  display::sink::Set_Background(0);
  display::Reset_Display();
  display::Colour_Text.Colour_Codes_On = codes_on;
  platform::Screen_Flush();
  Shown.clear();
  switch (operation) {
    case Op_Text: fuzz::Print(fuzz::Op_Text, text, reference); break;
    case Op_Line: fuzz::Print(fuzz::Op_Line, text, reference); break;
    case Op_Centred: fuzz::Print(fuzz::Op_Centred, text, reference); break;
    case Op_At:
      if (reference) {
        display::sink::Goto_XY(column, row);
        display::sink::Write(fuzz::Reference_Carry_Out(text));
      } else {
        display::Print_At(column, row, text);
      }
      break;
  }
  platform::Screen_Flush();
  return Screen_Result{Shown, platform::Screen_Column(), platform::Screen_Row(), platform::Screen_Cells()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const int column = data[1], row = data[2];
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  const bool codes_on = flags & 1, utf8 = flags & 2;

  display::Colour_Text.Colour_Codes_On = codes_on;
  const std::string plain = fuzz::Check_Plain_Text(text);
  const Screen_Result by_rule = Run(flags, column, row, text, true);
  const Screen_Result result = Run(flags, column, row, text, false);

  const fuzz::Terminal_Stream stream = fuzz::Take_Apart(result.shown, utf8);
  if (!stream.problem.empty()) std::fprintf(stderr, "%s\n", stream.problem.c_str());
  fuzz::Check(stream.problem.empty(), "the terminal would obey a byte of the text");
  fuzz::Check(stream.visible == platform::Terminal_Safe(plain, utf8),
              "the characters shown are not the text's plain text");
  fuzz::Check(result.shown == by_rule.shown, "the bytes shown differ from the rule's, one character at a time");
  fuzz::Check(result.x == by_rule.x && result.y == by_rule.y, "the cursor differs from the rule's");
  fuzz::Check(result.cells.cells == by_rule.cells.cells, "the cells differ from the rule's");

  fuzz::Check(result.x >= 1 && result.x <= 80 && result.y >= 1 && result.y <= 25, "the cursor is off the screen");
  for (const auto& cells : result.cells.cells)
    for (const platform::Screen_Cell& cell : cells)
      fuzz::Check(cell.foreground <= 15 && cell.background <= 7, "a cell's colour is off scale");

  const std::string repeated = display::Repeat_Char(column, text.empty() ? '-' : text[0]);
  fuzz::Check(repeated.size() == static_cast<size_t>(column) &&
                  repeated.find_first_not_of(text.empty() ? '-' : text[0]) == std::string::npos,
              "Repeat_Char gave another text");
  return 0;
}
