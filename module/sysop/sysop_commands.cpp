// The sysop commands run on the dialog toolkit's local screen; the door kit never starts.
// Every file they write is written under its lock, as the nodes write theirs, and only once
// every directory they write in has been found writable.
#include "module/sysop/sysop_commands.h"

#include "display/text_utils.h"
#include "host/news.h"
#include "module/core/module_identity.h"
#include "module/sysop/command_account.h"
#include "module/sysop/install.h"
#include "module/sysop/reconfigure.h"
#include "module/sysop/remove.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/process_identity.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"

namespace sysop {

// One instance serves a whole run. Start_Command resets it, the command then fills in the paths,
// and the helpers below read them from here instead of taking them as arguments, so a path must be
// set before the helper that uses it is called.
Sysop_State Sysop;

namespace {

// The five comment lines of a new 3RDPARTY.DAT.
const std::vector<std::string> Party_File_Comments = {
    ";-=-=-=-= VARN'S INTERNAL 3RD PARTY SOFTWARE OPTION =-=-=-",
    ";EXAMPLE OF CORRECT USAGE:",
    ";C:\\VARN\\3RD\\PROGRAM.EXE <PARMS>  ---  WILL HAVE VARN.EXE INTERJECT NODE #)",
    ";`9NAME `3AS `3IT `2APPEARS `%TO `2USERS",
    ";(YES, TWO LINES ARE NEEDED FOR EACH APP)",
};

// A missing file named in the box: made, then the notice. Another program (a node writing its
// news) may have made it meanwhile; what it wrote stays.
void Ensure_File(const std::string& path, const std::string& error_title, const std::string& creating,
                 const std::string& bytes, const std::string& made, const std::string& notice) {
  if (platform::File_Exists(path)) return;
  dialogs::Message_Box(error_title, "Unable to find " + path + " file! ||" + creating +
                                        "VARN Path used:  " + Sysop.Varn_Path);
  // Only the call that really made the file is noted in the account. The notice box follows either
  // way, also when another program made the file while the first box was open.
  if (platform::Create_Locked_If_Missing(path, bytes)) Note_Change("made " + Full_Path(path) + made);
  dialogs::Message_Box(" Notice:", notice);
}

// What every command starts with: its values and its account, then the dialogs.
void Start_Command(const std::string& command) {
  Open_Account(command);
  // A fresh state puts IgmFileName back to 3RDPARTY.DAT and empties the paths. It must come before
  // the assignments below, which it would otherwise wipe out.
  Sysop = Sysop_State{};
  Sysop.IgmCmdLine = platform::Program_Path() + " /N* /G";
  Sysop.IGMDisplayName = core::Entry.IGMDisplayName;
  dialogs::Start_Dialogs();
}

}  // namespace

void Install_Command() {
  Start_Command("INSTALL");
  if (dialogs::Ask_Ok_Cancel(" DREVMOOR INSTALL: ", "Okay to install " + Plain_Display_Name() + " IGM?"))
    Install_Procedure();
}

void Config_Command() {
  Start_Command("CONFIG");
  platform::Screen_Clear();
  if (dialogs::Ask_Ok_Cancel(" DREVMOOR RE-CONFIGURE: ",
                             "Okay to reconfigure " + Plain_Display_Name() + " IGM?"))
    Reconfigure_Procedure();
}

void Remove_Command() {
  Start_Command("REMOVE");
  platform::Screen_Clear();
  // Cancel means nothing happens: neither the removal nor the clean-up after it.
  if (dialogs::Ask_Ok_Cancel("DREVMOOR Un-INSTALL: ", "Okay to remove " + Plain_Display_Name() + " IGM?")) {
    // The order matters: the first stage reads the configuration and sets Sysop.Igm_Path, from
    // which the clean-up builds its file names. The clean-up may delete that configuration.
    Remove_First_Stage();
    Data_Cleanup();
  }
}

std::string Drop_Backslash(const std::string& path) {
  // At most one separator goes: "C:\VARN\" gives "C:\VARN", and "/varn//" gives "/varn/". A lone
  // "/" stays, since without it the root directory would become an empty path; a lone backslash
  // does become empty.
  if (!path.empty() && (path.back() == '\\' || (path.back() == '/' && path.size() > 1)))
    return path.substr(0, path.size() - 1);
  return path;
}

std::string Prompt_Name(int longest, const std::string& prompt, const std::string& default_text) {
  return std::string(platform::Without_Blanks(dialogs::Prompt_Text(0, 0, longest, prompt, "", default_text, true)));
}

std::string Strip_Colour_Codes(std::string text) {
  // The search resumes at the same index because the erase moves the next character there, so
  // codes that touch are both found: "`2`3X" becomes "`3X", then "X". A backtick at the very end
  // is erased alone.
  for (size_t tick = text.find('`'); tick != std::string::npos; tick = text.find('`', tick))
    text.erase(tick, 2);
  return text;
}

std::string Plain_Display_Name() { return Strip_Colour_Codes(core::Entry.IGMDisplayName); }

std::string Program_File_Name() {
  const std::string path = platform::Program_Path();
  const size_t slash = path.find_last_of('/');
  // "/doors/drevmoor" has its last slash at 6, so the name starts at 7. A path without a slash is
  // returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Party_Copy(const std::string& extension) {
  // The 8 is the length of "3RDPARTY", the default name without its extension. With Varn_Path
  // "/varn/", ".CWR" gives "/varn/3RDPARTY.CWR"; no separator is added here.
  return Sysop.Varn_Path + Sysop.IgmFileName.substr(0, 8) + extension;
}

void Ensure_Party_File(const std::string& error_title) {
  Ensure_File(Sysop.PartyFile_FN, error_title, "Creating a new file in your VARN directory. |",
              platform::Dos_Lines(Party_File_Comments), " with its five comment lines",
              "A new 3RDPARTY.DAT file has been created, using |this file:  " + Sysop.PartyFile_FN);
}

void Ensure_News_File(const std::string& error_title, const std::string& creating) {
  Ensure_File(Sysop.News_Path, error_title, creating, host::News_File_Header(), " with its two head lines",
              "A new LOGNOW.TXT file has been created, using |this file:  " + Sysop.News_Path + ".");
}

std::string Full_Path(const std::string& name) { return platform::Full_Native_Path(name); }

void Copy_List(const std::string& copy) {
  // A copy that fails is left out of the account and does not stop the caller, which gets no
  // result back.
  if (platform::Copy_File(Sysop.PartyFile_FN, copy, platform::Destination::replaced) == platform::Dos_Ok)
    Note_Change("copied " + Full_Path(Sysop.PartyFile_FN) + " to " + Full_Path(copy));
}

void Delete_Noted(const std::string& name) {
  // Resolved before the delete, so the account names the path as it stood while the file was
  // there.
  const std::string full = Full_Path(name);
  if (platform::Delete_File(name) == platform::Dos_Ok) Note_Change("deleted " + full);
}

void Append_Noted(const std::vector<std::string>& lines, const std::string& name, const std::string& what,
                  const std::vector<std::string>& details) {
  platform::Append_Lines(lines, name);
  Note_Change("added to " + Full_Path(name) + " " + what, details);
}

void Ensure_Writable(const std::vector<std::string>& files, const std::string& error_title) {
  for (const std::string& file : files) {
    const int code = platform::Check_Replaceable(file);
    if (code == platform::Dos_Ok) continue;
    const std::string full = platform::Full_Native_Path(file);
    // "/varn/3RDPARTY.DAT" gives "/varn/". The + 1 keeps the slash, and without any slash it wraps
    // npos to 0, which gives an empty name.
    const std::string directory = full.substr(0, full.find_last_of('/') + 1);
    dialogs::Message_Box(error_title, "Unable to create files in |" + directory + " |(error " +
                                          std::to_string(code) + ", " + platform::Description_Of(code) +
                                          "). ||Nothing was changed. Make that directory writable, |"
                                          "then run this command again.");
    // Files after the first failing one are not checked. Callers must come here before their first
    // change, or the box above would be untrue.
    platform::Fail_File(code, "create files in", directory);
  }
}

void Debug_Lines(const std::vector<std::string>& lines, int wait_ms) {
  for (const std::string& line : lines) platform::Screen_Write_Line(line);
  platform::Screen_Repaint();
  // Wait_Ms rather than the plain delay, so that the repainted screen is sent before the pause.
  Wait_Ms(wait_ms);
}

void Wait_Ms(int ms) {
  platform::Screen_Flush();
  platform::Delay_Ms(ms);
}

}  // namespace sysop
