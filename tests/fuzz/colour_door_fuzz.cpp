// Colour-coded text in the door build, as a caller's terminal receives it: the first byte of
// an input sets the switches (colour codes, local or remote, UTF-8, status line) and picks
// Print_Text, Print_Line, Print_Centred or two texts in a row; the rest is the text. Every
// byte sent must be a character, CR LF or one of the kit's sequences; the characters must
// be the plain text; the kit's cursor and colours must stay on the screen's scale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "colour_checks.h"
#include "fuzz_checks.h"
#include "platform/process/settings.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/door_kit.h"

namespace {

std::string Sent;     // every byte handed to the caller's line
std::string Written;  // the bytes of Door_Write and Door_Write_Line alone

enum Operation { Op_Text, Op_Line, Op_Centred, Op_Twice };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool codes_on = flags & 1, local = flags & 2, utf8 = flags & 4, status_line = flags & 8;
  const auto operation = static_cast<Operation>((flags >> 4) & 3);

  door::Door_Reset_For_Test();
  display::Reset_Display();
  display::Colour_Text.Colour_Codes_On = codes_on;
  platform::Settings.Charset_Setting = utf8 ? platform::Charset::utf8 : platform::Charset::cp437;
  door::Current_Line = door::Line{};
  door::Current_Line.send = [](std::string_view bytes) {
    Sent.append(bytes);
    return true;
  };
  door::Session.Door_Write_Observer = [](std::string_view bytes) { Written.append(bytes); };
  door::Session.Door_Test_Status_Line = status_line;
  door::Door_Start_For_Test(local);
  door::Door_Flush();
  Sent.clear();
  Written.clear();

  const std::string plain = fuzz::Check_Conversions(text);
  switch (operation) {
    case Op_Text: display::Print_Text(text); break;
    case Op_Line: display::Print_Line(text); break;
    case Op_Centred: display::Print_Centred(text); break;
    case Op_Twice:
      display::Print_Text(text);
      display::Print_Line(text);
      break;
  }
  door::Door_Flush();

  const bool glyphs = local && utf8;  // the kit sends UTF-8 only to a local terminal
  const fuzz::Terminal_Stream stream = fuzz::Take_Apart(Sent, glyphs);
  if (!stream.problem.empty()) std::fprintf(stderr, "%s\n", stream.problem.c_str());
  fuzz::Check(stream.problem.empty(), "the caller's terminal would obey a byte of the text");

  std::string expected = platform::Terminal_Safe(plain, glyphs);
  if (operation == Op_Twice) expected += expected;
  fuzz::Check(fuzz::Take_Apart(Written, glyphs).visible == expected,
              "the characters sent are not the text's plain text");

  if (operation == Op_Centred) {
    const int column = std::max(1, 40 - static_cast<int>(plain.size()) / 2);
    fuzz::Check(Sent.starts_with("\x1b[1;" + std::to_string(column) + "f"),
                "Print_Centred did not start in its column");
  }
  const int bottom = local && status_line ? 24 : 25;
  const int x = door::Door_Where_X(), y = door::Door_Where_Y();
  fuzz::Check(x >= 1 && x <= 80 && y >= 1 && y <= bottom, "the cursor is off the screen");
  fuzz::Check(door::Door_Get_Foreground() >= 0 && door::Door_Get_Foreground() <= 15,
              "foreground outside the 16 colours");
  fuzz::Check(door::Door_Get_Background() >= 0 && door::Door_Get_Background() <= 7,
              "background outside the 8 colours");
  return 0;
}
