// The pager reads the whole file first; a line longer than a DOS text takes is cut, and
// colour codes are shown as plain text.
#include "module/sysop/pager.h"

#include <vector>

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/paths.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/exit_steps.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"

namespace sysop {

namespace {

// Both sides are upper-cased and the configured directory is given its closing separator, so the
// match is on the full text: a subdirectory of a listed directory does not count.
bool Is_Developer_Dir() {
  const std::string here = display::Upper_Str(host::Paths.Igm_Dir);
  for (const std::string& dir : platform::Settings.Developer_Dirs) {
    if (dir.empty()) continue;
    if (here == display::Upper_Str(display::Add_Backslash(dir))) return true;
  }
  return false;
}

}  // namespace

void Local_Blank_Line() { platform::Screen_Write_Line(" "); }

// Handlers and raw mode are set up on each call, since REPORT can reach this without any dialog
// having started. The flush comes before the blocking read, or the prompt could stay unseen while
// the program waits.
void Local_Key() {
  platform::Install_Signal_Handlers();
  platform::Raw_Mode_On();
  platform::Screen_Flush();
  if (platform::Read_Key() == platform::Key_Hang_Up) platform::End_Program(0);
}

void Show_Text_File(const std::string& name) {
  if (platform::Path_Exists(name)) {
    Local_Blank_Line();
    platform::Screen_Write_Line("     Displaying data file in 6 seconds: ");
    platform::Screen_Write_Line("       Name of file:  " + name + " ");
    Wait_Ms(6000);
    platform::Screen_Clear();
    std::vector<std::string> lines;
    const int code = platform::Read_Text_Lines(name, lines);
    // The file was found above but may still be unreadable or gone by now; that ends as a file
    // error, not as an empty page.
    if (code != platform::Dos_Ok) platform::Fail_File(code, "read", name);
    int counter = 0;
    for (const std::string& line : lines) {
      ++counter;
      platform::Screen_Write_Line(" " + display::Plain_Text(line));
      // Tested after the line is written, so 23 lines fill the first page. A file of exactly 23
      // lines still pauses and then shows an empty last page.
      if (counter > 22) {
        counter = 0;
        platform::Screen_Write_Line("  Ready to display next screen of data ...");
        Pause_Screen();
        platform::Screen_Clear();
        platform::Screen_Write_Line("     Displaying remaining data from: ");
        platform::Screen_Write_Line("     " + name + ":");
        Local_Blank_Line();
        counter += 2;
      }
    }
  } else {
    platform::Screen_Write_Line("  Could not locate file " + name + " for display.");
    platform::Screen_Write_Line("  Searched for:  " + name);
  }
  platform::Screen_Write_Line("  ");
  Wait_Ms(3000);
  if (Is_Developer_Dir()) Wait_Ms(2000);
}

void Pause_Screen() {
  platform::Screen_Write_Line("     <PAUSE> ");
  Local_Key();
}


}  // namespace sysop
