// DREVEDIT's start and end: the data directory asked for once and kept in DREVEDIT.CFG in
// the current directory, the database found, the editor loop over the record screen's
// keys, and the credits box before the terminal is given back.
#pragma once
#include <string>

namespace editor {

inline constexpr char Config_File_Name[] = "DREVEDIT.CFG";
inline constexpr char Database_File_Name[] = "DREVPLAY.DAT";

int Drevedit_Main(int argc, char** argv);

// The data directory as DREVEDIT.CFG keeps it, from the answer or from the file's line: a DOS
// one (a drive letter first) upper-cased with backslashes only, a native one (starting with
// "/") in its own letter case, a relative one as its full path, each with its separator.
std::string Data_Directory_Of(const std::string& typed);
// The database in the data directory ("C:" stays without a separator: "C:DREVPLAY.DAT").
std::string Database_Path_Of(const std::string& data_dir);

}  // namespace editor
