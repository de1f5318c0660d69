// The sysop commands INSTALL, CONFIG and REMOVE: their entry (the first question, then the
// command), the values they work with, and what they share: the module's display name, the
// files made when missing (VARN's list of add-on programs, the daily news), the names of the
// copies of VARN's list and the debug lines.
#pragma once
#include <string>
#include <vector>

namespace sysop {

inline constexpr char Party_File_Name[] = "3RDPARTY.DAT";
inline constexpr char Varn_Program_Name[] = "VARN.EXE";
inline constexpr int Notice_Wait_Ms = 3000;  // after an error box that ends a command

struct Sysop_State {
  std::string IgmFileName = Party_File_Name;
  std::string IgmCmdLine;      // the running program's full path + " /N* /G"
  std::string IGMDisplayName;  // the name the players see in VARN's list
  std::string Varn_Path;       // VARN's directory with its separator
  std::string PartyFile_FN;    // Varn_Path + IgmFileName
  std::string Data_Line1;      // the entry's command line
  std::string Data_Line2;      // the entry's name
  std::string Igm_Path;        // the module's directory the configuration names
  std::string News_Path;       // Varn_Path + "LOGNOW.TXT"
};
extern Sysop_State Sysop;

// INSTALL, CONFIG and REMOVE: the dialogs start, the first question is asked, and only OK runs
// the command.
void Install_Command();
void Config_Command();
void Remove_Command();

std::string Drop_Backslash(const std::string& path);
// A name answered in a text prompt, upper-cased as the prompt gives it, without the blanks
// around it; Cancel gives the default.
std::string Prompt_Name(int longest, const std::string& prompt, const std::string& default_text);
// Deletes every backtick and the character after it.
std::string Strip_Colour_Codes(std::string text);
// The display name without its colour codes, as the first questions show it.
std::string Plain_Display_Name();
// The running program's own file name ("drevmoor"), what a module directory must hold.
std::string Program_File_Name();
// Varn_Path + "3RDPARTY" + extension: the copies of the list.
std::string Party_Copy(const std::string& extension);

// Each of these is noted in the command's account (command_account.h) when it is done: the
// list copied whole (its copy replaced), a file deleted when it is there, lines appended (what:
// the account's words for them).
void Copy_List(const std::string& copy);
void Delete_Noted(const std::string& name);
void Append_Noted(const std::vector<std::string>& lines, const std::string& name, const std::string& what,
                  const std::vector<std::string>& details = {});
// A file's full native path, as the account and the messages name it.
std::string Full_Path(const std::string& name);

// A missing 3RDPARTY.DAT is made with its five comment lines, with the error box of the
// given title and the notice.
void Ensure_Party_File(const std::string& error_title);
// A missing LOGNOW.TXT is made with its two head lines, with the error box (its title, and
// what it says is being created) and the notice.
void Ensure_News_File(const std::string& error_title, const std::string& creating);

// Before a command's first change: it can make and replace files in the directory of each
// file named (one the command writes there). The first directory where it cannot is named
// in a box with the title, full path and reason, and the command ends with that file
// error, nothing changed.
void Ensure_Writable(const std::vector<std::string>& files, const std::string& error_title);

// Lines written on the local console between the dialogs, then the wait: the screen is
// painted again from its model so that the next window opens on a whole screen.
void Debug_Lines(const std::vector<std::string>& lines, int wait_ms);
// The local console's wait: the screen is sent as it stands, also before a wait scaled to
// nothing (the plain wait would leave it gathered until a later write, in another terminal
// mode), then the plain wait.
void Wait_Ms(int ms);

}  // namespace sysop
