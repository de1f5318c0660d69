// Which lines of VARN's list of add-on programs (3RDPARTY.DAT) are this program's entries: the
// first line of an entry names the program, its second line is the name the players see.
// INSTALL looks for them before it adds another; REMOVE takes them out.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sysop {

// The program's name on a board that came from DOS.
inline constexpr char Dos_Program_Name[] = "DREVMOOR.EXE";

// Whether a line of the list is the first line of an entry of the program at program_path. A
// word of the line names the program: the path itself as a whole word, letter case ignored;
// or a path (native, or DOS with a drive letter that the drive table maps) that stands for the
// program, or for a file in the program's directory named as the program is, or by its DOS
// name DREVMOOR.EXE or DREVMOOR, in any letter case. A comment line never is one.
bool Is_Module_Entry(std::string_view line, std::string_view program_path);

struct Split_List {
  std::vector<std::string> kept;                  // every other line, in its order
  std::vector<std::vector<std::string>> entries;  // each first line with the line after it, if any
};
// The list split into the program's entries and the rest.
Split_List Split_Module_Entries(const std::vector<std::string>& lines, std::string_view program_path);

}  // namespace sysop
