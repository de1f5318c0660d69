// The install asks for VARN's directory until it holds VARN.EXE and for the module's until
// it holds this program, and finds each writable before it goes on. Every question comes
// before the first change, and the changes come in an order in which a stop at any moment
// (a kill, a full disk) never leaves VARN listing the module without its configuration:
// the configuration first, then the entry in VARN's list, in one write, then the news. The
// old configuration beside the program, when that is another file, goes last.
#include "module/sysop/install.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "data/config.h"
#include "display/text_utils.h"
#include "host/paths.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/disk_clock.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/run_log.h"
#include "platform/terminal/dialogs.h"

namespace sysop {

namespace {

constexpr int Debug_Wait_Ms = 5000;

// A directory as the sysop typed it, with its separator; a native one keeps its letter case.
std::string Ask_Directory(const std::string& prompt) {
  return display::Add_Backslash(display::Path_Case(dialogs::Prompt_Text(0, 0, 79, prompt, "", "", false)));
}

// A directory on a drive that DRIVES.CFG cannot map is refused with the reason, on the
// screen and in the run log, and asked for again: nothing is looked up or made under it.
bool Drive_Refused(const std::string& directory) {
  const std::string problem = platform::Drive_Problem(directory);
  if (problem.empty()) return false;
  platform::Log_Event("answer refused: " + problem);
  dialogs::Message_Box(" DREVMOOR INSTALL ERROR:", problem);
  return true;
}

void Ask_Varn_Path() {
  for (;;) {
    Sysop.Varn_Path = Ask_Directory("Enter path to VARN directory:");
    Sysop.PartyFile_FN = Sysop.Varn_Path + Sysop.IgmFileName;
    dialogs::Message_Box(" DREVMOOR INSTALL DEBUG:",
                         "IgmFileName: " + Sysop.IgmFileName + " |" + "IgmCmdLine: " + Sysop.IgmCmdLine +
                             " |" + "IGMDisplayName: " + Sysop.IGMDisplayName + " |" +
                             "Varn_Path: " + Sysop.Varn_Path + " |" + "PartyFile_FN: " + Sysop.PartyFile_FN);
    Debug_Lines({"  DEBUG: Testing content of IGMDisplayName and IGMCmdLine.",
                 "  IgmCmdLine: " + Sysop.IgmCmdLine, "  IgmDisplayName: " + Sysop.IGMDisplayName,
                 "  Varn_Path: " + Sysop.Varn_Path},
                Debug_Wait_Ms);
    if (Drive_Refused(Sysop.Varn_Path)) continue;
    if (platform::File_Exists(Sysop.Varn_Path + Varn_Program_Name)) return;
    dialogs::Message_Box(" DREVMOOR INSTALL ERROR:",
                         "VARN.EXE does not exist in that directory. |You MUST use a directory path "
                         "that contains the VARN game files!");
  }
}

void Ask_Version_Data() {
  if (dialogs::Ask_Yes_No(" VERSION DATA USAGE: ", "Include version data in the 3RDPARTY.DAT IGM entry line?")) {
    dialogs::Message_Box(" VERSION DATA USAGE: ", "Version data was included in 3RDPARTY.DAT IGM entry lines.");
  } else {
    Sysop.IGMDisplayName = "`!Drevmoor Castle";
    dialogs::Message_Box(" VERSION DATA USAGE: ", "Version data was omitted from 3RDPARTY.DAT IGM entry lines.");
  }
}

// Both lines in one write: VARN never finds the command line without the name after it.
void Add_Entry() {
  Sysop.Data_Line1 = Sysop.IgmCmdLine + Drop_Backslash(Sysop.Varn_Path);
  Sysop.Data_Line2 = Sysop.IGMDisplayName;
  platform::Append_Lines({Sysop.Data_Line1, Sysop.Data_Line2}, Sysop.PartyFile_FN);
  dialogs::Message_Box(" DREVMOOR INSTALL DEBUG #2:",
                       "Varn_Path: " + Drop_Backslash(Sysop.Varn_Path) + " |" + "IgmCmdLine: " +
                           Sysop.IgmCmdLine + " |" + "PartyFile_FN: " + Sysop.PartyFile_FN + " |" +
                           "IGMDisplayName: " + Sysop.IGMDisplayName);
  Debug_Lines({" ", "  DEBUG: Lines written to 3rdparty.dat are as follows: ",
               "  Data_Line1: " + Sysop.Data_Line1, "  Data_Line2: " + Sysop.Data_Line2},
              Debug_Wait_Ms);
}

void Ask_Igm_Path() {
  const std::string program = Program_File_Name();
  for (;;) {
    Sysop.Igm_Path = Ask_Directory("Enter path to IGM directory:");
    if (Drive_Refused(Sysop.Igm_Path)) continue;
    if (platform::File_Exists(Sysop.Igm_Path + program)) return;
    dialogs::Message_Box(" DREVMOOR INSTALL ERROR:",
                         "DREVMOOR.EXE does not exist in that directory. |You MUST use a directory path "
                         "that contains that file.");
  }
}

data::Igm_Config_Rec Ask_Config() {
  data::Igm_Config_Rec config;
  config.Varn_Path = Sysop.Varn_Path;
  config.Igm_Path = Sysop.Igm_Path;
  config.Sysop_Real_Name = dialogs::Prompt_Text(0, 0, 79, "Sysop's First/Last Name:", "", "", true);
  config.Sysop_Varn_Name = dialogs::Prompt_Text(0, 0, 20, "Sysop's VARN Name:", "", "", true);
  config.Bbs_Name = dialogs::Prompt_Text(0, 0, 50, "BBS Name:", "", "", true);
  // The prompts upper-case what is typed, and the number is only ever taken from 1 to the most.
  config.Max_Visits = static_cast<uint8_t>(dialogs::Prompt_Number(
      0, 0, "Max Visits per Day allowed (MAX(10)", " Enter Number ", data::Max_Visits_Limit, 1,
      data::Max_Visits_Limit));
  return config;
}

std::string New_Config_Path() { return Sysop.Igm_Path + host::Config_File_Name; }

// A configuration beside the program that is not the one the install writes (the module
// directory given is another one).
bool Old_Config_Elsewhere() {
  const std::optional<platform::Entry_Identity> beside = platform::Identity_Of(host::Config_Path());
  if (!beside) return false;
  const std::optional<platform::Entry_Identity> written = platform::Identity_Of(New_Config_Path());
  return !written || written->device != beside->device || written->inode != beside->inode;
}

// The directories the install writes in: VARN's (its list, the list's copy, the news) and
// the module's (the configuration), and the program's when an old configuration there goes.
void Ensure_Module_Directories_Writable(bool old_config_elsewhere) {
  std::vector<std::string> files = {New_Config_Path()};
  if (old_config_elsewhere) files.push_back(host::Config_Path());
  Ensure_Writable(files, " DREVMOOR INSTALL ERROR:");
}

void Announce() {
  Sysop.News_Path = Sysop.Varn_Path + host::News_File_Name;
  Ensure_News_File(" DREVMOOR INSTALL ERROR:", "Creating a new file in your VARN directory. |");
  // One write, so that no other node's entry comes between its lines.
  platform::Append_Lines({" ", "  `$A mysterious `!Drevmoor Castle `$was discovered in the Forest today.",
                "  `%Its haunted so watch out for haunts while you explore it.",
                "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-"},
               Sysop.News_Path);
}

}  // namespace

void Install_Procedure() {
  Ask_Varn_Path();
  Ensure_Writable({Sysop.PartyFile_FN}, " DREVMOOR INSTALL ERROR:");
  Ask_Version_Data();
  Ask_Igm_Path();
  const bool old_config_elsewhere = Old_Config_Elsewhere();
  Ensure_Module_Directories_Writable(old_config_elsewhere);
  const data::Igm_Config_Rec config = Ask_Config();

  data::Write_Config_File(New_Config_Path(), config);
  Ensure_Party_File(" DREVMOOR INSTALL ERROR:");
  platform::Copy_File(Sysop.PartyFile_FN, Party_Copy(".CWI"), platform::Destination::replaced);
  Add_Entry();
  Announce();
  if (old_config_elsewhere) platform::Delete_If_Exists(host::Config_Path());
  dialogs::Message_Box(" DREVMOOR INSTALL SUCCESS: ", "Drevmoor Castle IGM Install Completed");
}

}  // namespace sysop
