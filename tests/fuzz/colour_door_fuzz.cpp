// Colour-coded text in the door build, as a caller's terminal receives it: the first byte of
// an input sets the switches (colour codes, local or remote, UTF-8, status line) and picks
// Print_Text, Print_Line, Print_Centred or two texts in a row; the rest is the text. Every
// byte sent must be a character, CR LF or one of the kit's sequences; the characters must
// be the plain text; the kit's cursor and colours must stay on the screen's scale; and the
// bytes, cursor and colours must be those of the rule carried out one character at a time.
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

// What a run left behind: the bytes and where the cursor and colours are.
struct Door_Result {
  std::string sent, written;
  int x = 0, y = 0, foreground = 0, background = 0;
};

// A fresh kit and layer with the input's switches, the text printed by the layer or by the rule.
Door_Result Run(uint8_t flags, const std::string& text, bool reference) {
  const bool codes_on = flags & 1, local = flags & 2, utf8 = flags & 4, status_line = flags & 8;
  door::Door_Reset_For_Test();
  display::Reset_Display();
  display::Colour_Text.Colour_Codes_On = codes_on;
  platform::Settings.Charset_Setting = utf8 ? platform::Charset::utf8 : platform::Charset::cp437;
  door::Current_Line = door::Line{};
  door::Current_Line.send = [](const platform::Terminal_Output& output) {
    Sent.append(output.bytes);
    return true;
  };
  door::Session.Door_Write_Observer = [](std::string_view bytes) { Written.append(bytes); };
  door::Session.Door_Test_Status_Line = status_line;
  door::Door_Start_For_Test(local);
  door::Door_Flush();
  Sent.clear();
  Written.clear();
  fuzz::Print(static_cast<fuzz::Print_Operation>((flags >> 4) & 3), text, reference);
  door::Door_Flush();
  return Door_Result{Sent, Written, door::Door_Where_X(), door::Door_Where_Y(), door::Door_Get_Foreground(),
                     door::Door_Get_Background()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool codes_on = flags & 1, local = flags & 2, utf8 = flags & 4, status_line = flags & 8;
  const auto operation = static_cast<fuzz::Print_Operation>((flags >> 4) & 3);

  display::Colour_Text.Colour_Codes_On = codes_on;
  const std::string plain = fuzz::Check_Plain_Text(text);
  const Door_Result by_rule = Run(flags, text, true);
  const Door_Result result = Run(flags, text, false);

  const bool glyphs = local && utf8;  // the kit sends UTF-8 only to a local terminal
  const fuzz::Terminal_Stream stream = fuzz::Take_Apart(result.sent, glyphs);
  if (!stream.problem.empty()) std::fprintf(stderr, "%s\n", stream.problem.c_str());
  fuzz::Check(stream.problem.empty(), "the caller's terminal would obey a byte of the text");

  std::string expected = platform::Terminal_Safe(plain, glyphs);
  if (operation == fuzz::Op_Twice) expected += expected;
  fuzz::Check(fuzz::Take_Apart(result.written, glyphs).visible == expected,
              "the characters sent are not the text's plain text");
  fuzz::Check(result.sent == by_rule.sent, "the bytes sent differ from the rule's, one character at a time");
  fuzz::Check(result.written == by_rule.written, "the bytes written differ from the rule's");
  fuzz::Check(result.x == by_rule.x && result.y == by_rule.y, "the cursor differs from the rule's");
  fuzz::Check(result.foreground == by_rule.foreground && result.background == by_rule.background,
              "the colours differ from the rule's");

  if (operation == fuzz::Op_Centred) {
    const int column = std::max(1, 40 - static_cast<int>(plain.size()) / 2);
    fuzz::Check(result.sent.starts_with("\x1b[1;" + std::to_string(column) + "f"),
                "Print_Centred did not start in its column");
  }
  const int bottom = local && status_line ? 24 : 25;
  fuzz::Check(result.x >= 1 && result.x <= 80 && result.y >= 1 && result.y <= bottom, "the cursor is off the screen");
  fuzz::Check(result.foreground >= 0 && result.foreground <= 15, "foreground outside the 16 colours");
  fuzz::Check(result.background >= 0 && result.background <= 7, "background outside the 8 colours");
  return 0;
}
