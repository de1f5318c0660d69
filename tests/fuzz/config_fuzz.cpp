// The configuration file DREVMOOR.DAT: an input is the file's bytes. Its six lines, read as
// the programs read them (a byte-order mark and the blanks around each line dropped), are
// parsed into the configuration; every text must be within its limit, and the six lines
// written from it must read back as the same configuration.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/config.h"
#include "fuzz_checks.h"
#include "platform/files/whole_files.h"
#include "platform/process/dos_text.h"

namespace {

constexpr size_t Config_Line_Count = 6;

// Compares the five texts and Max_Visits. A field added to the record has to be added here as
// well, or the last check would pass even if the file lost it.
bool Same_Values(const data::Igm_Config_Rec& a, const data::Igm_Config_Rec& b) {
  return a.Varn_Path == b.Varn_Path && a.Igm_Path == b.Igm_Path &&
         a.Sysop_Real_Name == b.Sysop_Real_Name && a.Sysop_Varn_Name == b.Sysop_Varn_Name &&
         a.Bbs_Name == b.Bbs_Name && a.Max_Visits == b.Max_Visits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = platform::Split_Setting_Lines(bytes, Config_Line_Count);
  const data::Igm_Config_Rec config = data::Parse_Config_Lines(lines);
  fuzz::Check(config.Varn_Path.size() <= 100 && config.Igm_Path.size() <= 100 &&
                  config.Sysop_Real_Name.size() <= 50 && config.Sysop_Varn_Name.size() <= 20 &&
                  config.Bbs_Name.size() <= 50,
              "a text longer than its line keeps");
  for (size_t i = 0; i < 5 && i < lines.size(); ++i) {
    const std::string& kept = i == 0   ? config.Varn_Path
                              : i == 1 ? config.Igm_Path
                              : i == 2 ? config.Sysop_Real_Name
                              : i == 3 ? config.Sysop_Varn_Name
                                       : config.Bbs_Name;
    fuzz::Check(lines[i].starts_with(kept), "a text is not the start of its line");
  }

  const std::vector<std::string> written = data::Config_File_Lines(config);
  const std::vector<std::string> reread =
      platform::Split_Setting_Lines(platform::Dos_Lines(written), SIZE_MAX);
  fuzz::Check(written.size() == Config_Line_Count && reread == written,
              "the file written is not six lines as given");
  fuzz::Check(Same_Values(data::Parse_Config_Lines(reread), config),
              "the file written reads as another configuration");
  return 0;
}
