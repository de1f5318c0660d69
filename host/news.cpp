// VARN's daily news LOGNOW.TXT: a missing file is created with its two header lines, and
// every entry goes to its end in one append under LOGNOW.TXX, so that the entries of
// different nodes never interleave.
#include "host/news.h"

#include <vector>

#include "display/colour_text.h"
#include "host/paths.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"

namespace host {

std::string News_File_Header() {
  std::string rule = "`0";
  for (int i = 0; i < 73; ++i) rule += (i % 2 == 0) ? '-' : '=';
  return platform::Dos_Lines({"`2  The Daily Happenings....", rule});
}

void Create_News_File(const std::string& title) {
  const std::string& path = News_File();
  // Another node may have created it since we looked; emptying it would lose its entry.
  if (!platform::Create_Locked_If_Missing(path, News_File_Header())) return;

  display::Blank_Lines(1);
  display::Print_Line("  `$" + title +
                      " `#Notice:  `!Finished creating `0LOGNOW.TXT `@VARN `!data file.");
  display::Print_Line("  `%The IGM could not locate it, so a blank `@VARN News `%file was created.");
  display::Blank_Lines(1);
  display::Print_Line("    `0File used:  `%" + path + ".");
  platform::Delay_Ms(2500);
}

void Write_News_Entry(uint8_t death_code, const std::string& line_1, const std::string& line_2,
                      const std::string& line_3, const std::string& line_4) {
  const std::string& path = News_File();
  if (!platform::Path_Exists(path)) Create_News_File("The Drevmoor Castle");

  using platform::Cut_255;
  std::vector<std::string> lines = {" ", Cut_255(line_1), Cut_255(line_2)};
  if (line_3 != " ") lines.push_back(Cut_255(line_3));
  if (line_4 != " ") lines.push_back(Cut_255(line_4));
  if (death_code > 0) lines.push_back("**** Death_Code value is:  " + std::to_string(death_code));
  lines.push_back(
      "     `@-`2=`@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=     "
      "`@-`2=`@-`2=`@-`2=");
  platform::Append_Lines(lines, path);
}

}  // namespace host
