// VARN's daily news LOGNOW.TXT: the header of a new file and the shape of an entry,
// each entry appended with one write under LOGNOW.TXX.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// The lines of the next entry; " " is a line left out (the third and fourth).
struct News_State {
  std::string News_Line_1 = " ", News_Line_2 = " ", News_Line_3 = " ", News_Line_4 = " ";
};
extern News_State News;

// Appends the entry of News_Line_1 to News_Line_4; a death_code above 0 (the branch a
// death in the castle took) is shown in it.
void Write_News_Entry(uint8_t death_code);
// Sets the four lines and writes the entry; a line left out is the blank " ".
void Write_News_Entry(uint8_t death_code, const std::string& line_1, const std::string& line_2,
                      const std::string& line_3 = " ", const std::string& line_4 = " ");
void Create_News_File(const std::string& title);
// The two header lines of a new file (INSTALL writes them too).
std::string News_File_Header();

}  // namespace host
