// The module's configuration DREVMOOR.DAT: six text lines, read and repaired at every
// visit start, written whole; the test-board and sysop switches derived from it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace data {

// The lines of DREVMOOR.DAT, in their order.
enum Config_Line : size_t {
  Varn_Line,
  Igm_Line,
  Real_Name_Line,
  Varn_Name_Line,
  Bbs_Line,
  Max_Visits_Line,
  Config_Line_Count
};
// The most visits a day a configuration may allow.
inline constexpr int32_t Max_Visits_Limit = 10;

struct Igm_Config_Rec {
  std::string Varn_Path;        // 100
  std::string Igm_Path;         // 100
  std::string Sysop_Real_Name;  // 50
  std::string Sysop_Varn_Name;  // 20
  std::string Bbs_Name;         // 50
  uint8_t Max_Visits = 0;
};

struct Config_State {
  Igm_Config_Rec Igm_Config;
  bool Config_Changed = false;
  bool Test_Board = false;     // the board's name is the test board's
  bool Sysop_Playing = false;  // the player's VARN name is the sysop's
};
extern Config_State Config;

void Read_Config();
void Write_Config();
// The file's lines (missing ones count as empty) into the six values, each without the blanks
// around it, and the six values back into the lines written.
Igm_Config_Rec Parse_Config_Lines(std::vector<std::string> lines);
std::vector<std::string> Config_File_Lines(const Igm_Config_Rec& config);

// The sysop commands' own access to a configuration file wherever it lies: its six lines
// read under its lock (lines missing at the end come back empty), and the six values
// written whole under its lock. A file that cannot be read or written is a file error.
std::vector<std::string> Read_Config_Lines(const std::string& path);
void Write_Config_File(const std::string& path, const Igm_Config_Rec& config);

}  // namespace data
