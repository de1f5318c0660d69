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
#include "module/sysop/command_account.h"
#include "module/sysop/party_entries.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/disk_clock.h"
#include "platform/files/drive_table.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_ops.h"
#include "platform/files/file_locks.h"
#include "platform/files/whole_files.h"
#include "platform/process/process_identity.h"
#include "platform/process/run_log.h"
#include "platform/terminal/dialogs.h"

namespace sysop {

namespace {

constexpr int Debug_Wait_Ms = 5000;

// A directory as the sysop typed it, in the form it is stored in: a native one keeps its letter
// case, a relative one becomes its full path.
std::string Ask_Directory(const std::string& prompt) {
  return display::Stored_Directory(dialogs::Prompt_Text(0, 0, 79, prompt, "", "", false));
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

// The refusal of a directory that lacks its program, with the box's text as it is; for an
// answer with a drive letter, lines after it say where the program was looked for on this
// machine and which line of DRIVES.CFG put the drive there, and the run log says so too.
void Refuse_Directory(const std::string& text, const std::string& program) {
  const std::optional<platform::Drive_Place> place = platform::Place_Of(program);
  platform::Tell_Where_Drive_File_Lies(program, platform::Dos_File_Not_Found, false);
  dialogs::Message_Box(" DREVMOOR INSTALL ERROR:",
                       place ? text + " ||Looked for:  " + place->native + " |(" + place->mapping + ")" : text);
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
    Refuse_Directory("VARN.EXE does not exist in that directory. |You MUST use a directory path "
                     "that contains the VARN game files!",
                     Sysop.Varn_Path + Varn_Program_Name);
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

// An entry of this program that VARN's list holds already, told before the first change: the
// install adds another after it all the same, and REMOVE takes out every one.
void Tell_Entries_Listed() {
  std::vector<std::string> lines;
  platform::Lock_File(Sysop.PartyFile_FN);
  const int code = platform::Read_Text_Lines(Sysop.PartyFile_FN, lines, SIZE_MAX, SIZE_MAX);
  platform::Unlock_File(Sysop.PartyFile_FN);
  if (code != platform::Dos_Ok) return;  // a list that is not there yet is made later
  const Split_List split = Split_Module_Entries(lines, platform::Program_Path());
  if (split.entries.empty()) return;
  std::string listed;
  for (const std::vector<std::string>& entry : split.entries) {
    listed += entry.front() + " |";
    platform::Log_Event("listed already: " + entry.front());
  }
  dialogs::Message_Box(" DREVMOOR INSTALL NOTICE: ",
                       Sysop.PartyFile_FN + " already lists this IGM: ||" + listed +
                           "|INSTALL adds one more entry at its end; DREVMOOR REMOVE takes out "
                           "every one. |Press Ctrl-C now to stop with nothing changed.");
}

// Both lines in one write: VARN never finds the command line without the name after it.
void Add_Entry() {
  Sysop.Data_Line1 = Sysop.IgmCmdLine + Drop_Backslash(Sysop.Varn_Path);
  Sysop.Data_Line2 = Sysop.IGMDisplayName;
  Append_Noted({Sysop.Data_Line1, Sysop.Data_Line2}, Sysop.PartyFile_FN, "the entry",
               {Sysop.Data_Line1, Sysop.Data_Line2});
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
    Refuse_Directory("DREVMOOR.EXE does not exist in that directory. |You MUST use a directory path "
                     "that contains that file.",
                     Sysop.Igm_Path + program);
  }
}

data::Igm_Config_Rec Ask_Config() {
  data::Igm_Config_Rec config;
  config.Varn_Path = Sysop.Varn_Path;
  config.Igm_Path = Sysop.Igm_Path;
  config.Sysop_Real_Name = Prompt_Name(79, "Sysop's First/Last Name:", "");
  config.Sysop_Varn_Name = Prompt_Name(20, "Sysop's VARN Name:", "");
  config.Bbs_Name = Prompt_Name(50, "BBS Name:", "");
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
  Append_Noted({" ", "  `$A mysterious `!Drevmoor Castle `$was discovered in the Forest today.",
                "  `%Its haunted so watch out for haunts while you explore it.",
                "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-"},
               Sysop.News_Path, "the news of the castle's discovery");
}

}  // namespace

void Install_Procedure() {
  Ask_Varn_Path();
  Ensure_Writable({Sysop.PartyFile_FN}, " DREVMOOR INSTALL ERROR:");
  Tell_Entries_Listed();
  Ask_Version_Data();
  Ask_Igm_Path();
  const bool old_config_elsewhere = Old_Config_Elsewhere();
  Ensure_Module_Directories_Writable(old_config_elsewhere);
  const data::Igm_Config_Rec config = Ask_Config();

  data::Write_Config_File(New_Config_Path(), config);
  Note_Change("wrote " + Full_Path(New_Config_Path()));
  Ensure_Party_File(" DREVMOOR INSTALL ERROR:");
  Copy_List(Party_Copy(".CWI"));
  Add_Entry();
  Announce();
  if (old_config_elsewhere) {
    const std::string old_config = Full_Path(host::Config_Path());
    platform::Delete_If_Exists(host::Config_Path());
    Note_Change("deleted " + old_config);
  }
  dialogs::Message_Box(" DREVMOOR INSTALL SUCCESS: ", "Drevmoor Castle IGM Install Completed");
}

}  // namespace sysop
