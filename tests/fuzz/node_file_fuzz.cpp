// VARN's node file INFO.<node>: an input is the file's bytes. Its lines are parsed into the
// values kept and those handed to the door kit; every value must be within its limits, and
// the 14 lines written back from them must read back as the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "host/node_info.h"
#include "platform/files/whole_files.h"
#include "platform/process/dos_text.h"
#include "platform/terminal/door_kit.h"

namespace {

// Serves both as the most lines taken from an input and as the exact number the writer must give,
// however short the input was.
constexpr size_t Node_Lines = 14;

struct Parsed {
  host::Node_Info_State info;
  door::Session_State kit;
};

// Starts from new states on every call, so the second parse cannot inherit a value from the first
// and hide its loss.
Parsed Parse(const std::vector<std::string>& lines) {
  Parsed p;
  host::Parse_Node_Lines(lines, p.info, p.kit);
  return p;
}

// Lists the values that have to survive the round trip, from both states; one left out here could
// change without failing the last check.
bool Same_Values(const Parsed& a, const Parsed& b) {
  return a.info.Player_Record_No == b.info.Player_Record_No &&
         a.info.Info_Line_2 == b.info.Info_Line_2 && a.info.Rip_Mode == b.info.Rip_Mode &&
         a.info.Has_Fairy == b.info.Has_Fairy && a.info.Info_Minutes == b.info.Info_Minutes &&
         a.info.Info_User_Name == b.info.Info_User_Name &&
         a.info.Info_Line_12 == b.info.Info_Line_12 &&
         a.info.Info_Line_13 == b.info.Info_Line_13 && a.info.Clean_Mode == b.info.Clean_Mode &&
         a.kit.Door_Time_Limit == b.kit.Door_Time_Limit &&
         a.kit.Door_User_Name == b.kit.Door_User_Name &&
         a.kit.Door_User_Alias == b.kit.Door_User_Alias &&
         a.kit.Door_First_Name == b.kit.Door_First_Name &&
         a.kit.Door_Last_Name == b.kit.Door_Last_Name && a.kit.Door_Port == b.kit.Door_Port &&
         a.kit.Door_Local == b.kit.Door_Local &&
         a.kit.Door_Kept_Number == b.kit.Door_Kept_Number && a.kit.Door_Speed == b.kit.Door_Speed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = platform::Split_Dos_Lines(bytes, Node_Lines);
  fuzz::Check(lines.size() <= Node_Lines, "more lines read than the file has places for");
  // A line end kept inside a line would split it when the lines are joined again, and 0x1A is the
  // DOS end-of-file mark.
  for (const std::string& line : lines)
    fuzz::Check(line.size() <= 255 && line.find_first_of("\r\n\x1a") == std::string::npos,
                "a line longer than 255 characters or holding a line end");

  const Parsed first = Parse(lines);
  const host::Node_Info_State& info = first.info;
  const door::Session_State& kit = first.kit;
  fuzz::Check(info.Player_Record_No >= 0 && info.Player_Record_No <= 255,
              "record number outside 0 to 255");
  fuzz::Check(info.Info_Line_2.size() <= 2 && info.Info_User_Name.size() <= 50 &&
                  kit.Door_First_Name.size() <= 20 && kit.Door_Last_Name.size() <= 20 &&
                  info.Info_Line_12.size() <= 8,
              "a text longer than its line keeps");
  // Both are cut from the name as kept, not from the raw line: a 40-character name gives 30 and 20
  // characters, one of 20 or fewer is the same in all three.
  fuzz::Check(kit.Door_User_Name == info.Info_User_Name.substr(0, 30) &&
                  kit.Door_User_Alias == info.Info_User_Name.substr(0, 20),
              "the kit's user name is not the start of line 6");
  // The equality works both ways: port 0 must mean local mode, and any other port must not.
  fuzz::Check(kit.Door_Local == (kit.Door_Port == 0), "local mode without port 0");
  fuzz::Check(kit.Door_Time_Limit == info.Info_Minutes, "time limit is not line 5");

  // The file written back with the minutes unchanged.
  const std::vector<std::string> written =
      host::Node_File_Lines(info, kit, info.Info_Minutes);
  // Read without a line limit, so that a surplus line makes the comparison fail rather than
  // vanish.
  const std::vector<std::string> reread =
      platform::Split_Dos_Lines(platform::Dos_Lines(written), SIZE_MAX);
  fuzz::Check(written.size() == Node_Lines && reread == written,
              "the file written back is not 14 lines as given");
  // Values are compared rather than the input's bytes, because a cut name or a short file is not
  // written back as it came.
  fuzz::Check(Same_Values(Parse(reread), first), "the file written back reads as other values");
  return 0;
}
