// DREVEDIT's start and end: the data directory asked for once and kept in DREVEDIT.CFG in
// the current directory, the database found, the editor loop over the record screen's
// keys, and the credits box before the terminal is given back.
#pragma once
#include <string>

namespace editor {

inline constexpr char Config_File_Name[] = "DREVEDIT.CFG";
inline constexpr char Database_File_Name[] = "DREVPLAY.DAT";

int Drevedit_Main(int argc, char** argv);

// The data directory as DREVEDIT.CFG keeps it: a DOS-style directory in upper case, a
// native one (starting with "/") in its own letter case, with its separator added.
std::string Data_Directory_Of(const std::string& typed);
// The database in the data directory ("C:" stays without a separator: "C:DREVPLAY.DAT").
std::string Database_Path_Of(const std::string& data_dir);

}  // namespace editor
