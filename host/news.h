// VARN's daily news LOGNOW.TXT: the header of a new file and the shape of an entry,
// each entry appended with one write under LOGNOW.TXX.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Appends the entry of the four lines; " " is a line left out (the third and fourth). A
// death_code above 0 (the branch a death in the castle took) is shown in it.
void Write_News_Entry(uint8_t death_code, const std::string& line_1, const std::string& line_2,
                      const std::string& line_3 = " ", const std::string& line_4 = " ");
void Create_News_File(const std::string& title);
// The two header lines of a new file (INSTALL writes them too).
std::string News_File_Header();

}  // namespace host
