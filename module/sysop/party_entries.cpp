// A DOS board's list names the program as C:\BBS\IGM\DREVMOOR.EXE (or without the extension):
// its directory, through DRIVES.CFG, is this program's, though no file of that name lies there.
#include "module/sysop/party_entries.h"

#include <string>

#include "platform/files/drive_table.h"
#include "platform/files/file_ops.h"
#include "platform/process/dos_text.h"

namespace sysop {

namespace {

constexpr char Comment_Mark = ';';

// The names a word may give the program in its own directory.
bool Names_The_Program(std::string_view file_name, std::string_view program_name) {
  return platform::Same_Ignoring_Case(file_name, program_name) ||
         platform::Same_Ignoring_Case(file_name, Dos_Program_Name) ||
         platform::Same_Ignoring_Case(file_name, std::string_view(Dos_Program_Name).substr(0, 8));
}

// A word of the line that is a path standing for the program.
bool Word_Names_Program(const std::string& word, const std::string& program) {
  const size_t separator = word.find_last_of("\\/");
  if (separator == std::string::npos && !platform::Drive_Of(word)) return false;
  if (platform::Same_Entry(word, program)) return true;
  const size_t program_slash = program.find_last_of('/');
  if (program_slash == std::string::npos) return false;
  const size_t name_start = separator == std::string::npos ? 2 : separator + 1;  // "C:DREVMOOR.EXE"
  return Names_The_Program(std::string_view(word).substr(name_start), std::string_view(program).substr(program_slash + 1)) &&
         platform::Same_Entry(word.substr(0, name_start), program.substr(0, program_slash + 1));
}

}  // namespace

bool Is_Module_Entry(std::string_view line, std::string_view program_path) {
  if (program_path.empty() || line.empty() || line[0] == Comment_Mark) return false;
  for (size_t at = 0; at + program_path.size() <= line.size(); ++at) {
    if (!platform::Same_Ignoring_Case(line.substr(at, program_path.size()), program_path)) continue;
    const size_t after = at + program_path.size();
    if ((at == 0 || platform::Is_Blank(line[at - 1])) && (after == line.size() || platform::Is_Blank(line[after])))
      return true;
  }
  const std::string program(program_path);
  for (size_t at = 0; at < line.size();) {
    while (at < line.size() && platform::Is_Blank(line[at])) ++at;
    size_t end = at;
    while (end < line.size() && !platform::Is_Blank(line[end])) ++end;
    if (end > at && Word_Names_Program(std::string(line.substr(at, end - at)), program)) return true;
    at = end;
  }
  return false;
}

Split_List Split_Module_Entries(const std::vector<std::string>& lines, std::string_view program_path) {
  Split_List split;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!Is_Module_Entry(lines[i], program_path)) {
      split.kept.push_back(lines[i]);
      continue;
    }
    split.entries.push_back({lines[i]});
    if (i + 1 < lines.size()) split.entries.back().push_back(lines[++i]);  // the entry's name
  }
  return split;
}

}  // namespace sysop
