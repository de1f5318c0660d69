// Nothing is changed until every directory the removal may write in has been found
// writable. The list is read and written back under its lock, and replaced whole (a
// temporary file beside it, renamed into place): a stop at any moment leaves the old list
// or the new one, and the configuration can only be deleted once the list no longer names
// the module.
// Lines are kept whole, whatever their length, so other programs' entries come back as
// they were.
#include "module/sysop/remove.h"

#include <cstdint>
#include <vector>

#include "data/config.h"
#include "display/text_utils.h"
#include "host/paths.h"
#include "module/sysop/command_account.h"
#include "module/sysop/party_entries.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/dos_errors.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/process/process_identity.h"
#include "platform/terminal/dialogs.h"

namespace sysop {

namespace {

constexpr char Remove_Error_Title[] = " DREVMOOR UNINSTALL ERROR: ";

void Take_Out_Entries() {
  const std::string& list = Sysop.PartyFile_FN;
  std::vector<std::string> lines;
  platform::Lock_File(list);
  const char* operation = "read";
  int rc = platform::Read_Text_Lines(list, lines, SIZE_MAX, SIZE_MAX);
  Split_List split;
  if (rc == platform::Dos_Ok) {
    operation = "write";
    split = Split_Module_Entries(lines, platform::Program_Path());
    rc = platform::Replace_Whole(list, platform::Dos_Lines(split.kept));
  }
  platform::Unlock_File(list);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, operation, list);
  if (split.entries.empty()) Note_Change("wrote " + Full_Path(list) + " again: it held no entry of this program");
  for (const std::vector<std::string>& entry : split.entries)
    Note_Change("took out of " + Full_Path(list) + " the entry", entry);
}

// One data file of the clean-up: its question and the two answers.
struct Data_File {
  const char* name;
  const char* question_title;
  const char* answer_title;  // nullptr: the question's
  const char* question;
  const char* deleted;
  const char* ending;
  const char* kept;
  bool beside_program;  // the configuration lies beside the program, the rest in Igm_Path
};

const Data_File Data_Files[] = {
    {"DREVPLAY.DAT", " DREVPLAY.DAT DELETION: ", nullptr, "Do you want to delete the IGM's Player Database File?",
     "The IGM's DREVPLAY.DAT file has been deleted. |Used file:  ", " |",
     "Your DREVPLAY.DAT file was not deleted, as requested.", false},
    {"DREVBACK.DAT", " DREVBACK.DAT DELETION: ", nullptr, "Do you want to delete the Player Database Backup File?",
     "The IGM's DREVBACK.DAT file has been deleted. |Used file:  ", " |",
     "Your DREVBACK.DAT file was not deleted, as requested.", false},
    {"DREVTIME.DAT", " DREVTIME.DAT DELETION: ", nullptr, "Do you want to delete the Time/Date Usage File?",
     "The IGM's DREVTIME.DAT file has been deleted. |Used file:  ", " |",
     "Your DREVTIME.DAT file was not deleted, as requested.", false},
    {"DREV-USE.TXT", " DREV-USE.TXT DELETION: ", " Usage Report DELETION: ",
     "Do you want to delete the Usage Reports File?", "The IGM's DREV-USE.TXT file has been deleted. |Used file:  ",
     " |", "Your DREV-USE.TXT file was not deleted, as requested.", false},
    {"DREVMOOR.DAT", " DREVMOOR.DAT DELETION: ", nullptr, "Do you want to delete the IGM Config File?",
     "The IGM's DREVMOOR.DAT file has been deleted. |Used file:  ", " |",
     "Your DREVMOOR.DAT file was not deleted, as requested.", true},
    {"DREVEDIT.CFG", " DREVEDIT.CFG DELETION: ", nullptr,
     "Do you want to delete the config file used by DREVEDIT.EXE?",
     "The IGM's DREVEDIT.CFG file has been deleted.  |Used file:  ", "",
     "Your DREVEDIT.CFG file was not deleted, as requested.", false},
};

}  // namespace

void Remove_First_Stage() {
  const std::string config = display::Path_Case(host::Paths.Igm_Dir) + host::Config_File_Name;
  if (!platform::File_Exists(config)) {
    dialogs::Message_Box(" DREVMOOR UNINSTALL ERROR #1: ",
                         "Unable to find IGM config file!  Have you installed yet? ||Directory Path:  " +
                             display::Path_Case(host::Paths.Igm_Dir) + "|" + "Searched for file:  " +
                             host::Config_File_Name);
    Wait_Ms(Notice_Wait_Ms);
    platform::End_Program(0);
  }
  Ensure_Writable({config}, Remove_Error_Title);
  const std::vector<std::string> lines = data::Read_Config_Lines(config);
  Sysop.Varn_Path = display::Path_Case(display::Add_Backslash(lines[data::Varn_Line]));
  Sysop.PartyFile_FN = display::Path_Case(Sysop.Varn_Path + Sysop.IgmFileName);
  Sysop.News_Path = display::Path_Case(Sysop.Varn_Path + host::News_File_Name);
  Sysop.Igm_Path = lines[data::Igm_Line];
  // Both directories are looked up below: one on a drive that DRIVES.CFG cannot map ends the
  // command here, before anything is changed.
  platform::Require_Drive(Sysop.Varn_Path);
  platform::Require_Drive(Sysop.Igm_Path);
  // VARN's directory for the list, its copies and the news; the module's for the clean-up,
  // unless it is gone (nothing is left there to delete).
  std::vector<std::string> written = {Sysop.PartyFile_FN};
  if (platform::Is_Directory(Sysop.Igm_Path.empty() ? "." : Sysop.Igm_Path))
    written.push_back(display::Path_Case(Sysop.Igm_Path + host::Player_Db_File_Name));
  Ensure_Writable(written, Remove_Error_Title);

  Ensure_Party_File(" DREVMOOR UNINSTALL ERROR #2: ");
  Delete_Noted(Party_Copy(".CWI"));
  Copy_List(Party_Copy(".CWR"));
  Copy_List(Sysop.Varn_Path + "3RDPARTY.BAK");
  // Left by an earlier version, which wrote the new list there first.
  Delete_Noted(Sysop.Varn_Path + "3RDPARTY.xyz");
  Take_Out_Entries();

  Ensure_News_File(" DREVMOOR UNINSTALL ERROR #3:", "Creating a new VARN Daily News file. |");
  // One write, so that no other node's entry comes between its lines.
  Append_Noted({" ", "  `#Sad News`%!! `$The Drevmoor Castle `%disappared during an awesome battle ",
                "  `%between two ancient wizards.  Some warriors were trapped inside ",
                "  `%when it happened.  No one knows what happened to them. ",
                "          `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-  `2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-`0=`2-"},
               Sysop.News_Path, "the news of the castle's disappearance");
  dialogs::Message_Box(" DREVMOOR UNINSTALL SUCCESS: ", "Un-Install Notice was added to LOGNOW.TXT file.");
  dialogs::Message_Box(" DREVMOOR UNINSTALL: ",
                       "First stage of Drevmoor Castle Un-Install is completed. ||Executing the IGM Data "
                       "Files Clean-up process next.");
}

void Data_Cleanup() {
  if (dialogs::Ask_Yes_No(" DREVMOOR CLEANUP QUERY: ",
                          "Do you wish to SKIP deleting IGM data files? ||The data files used by this IGM "
                          "are DREVPLAY.DAT, DREVBACK.DAT, DMDEBUG.TXT, |DREVTIME.DAT, DREV-USE.TXT, "
                          "DREVMOOR.DAT, and DREVEDIT.CFG. ||Select YES to SKIP process, or NO to START "
                          "deletions.")) {
    dialogs::Message_Box(" DREVMOOR ADVISORY: ",
                         "The IGM data files deletion process was SKIPPED as requested. |This IGM's "
                         "Un-Install process is now completely finished. ||Exiting DREVMOOR REMOVE "
                         "command in 3 seconds.");
    Wait_Ms(Notice_Wait_Ms);
    return;
  }
  for (const Data_File& file : Data_Files) {
    const std::string path = file.beside_program ? display::Path_Case(host::Paths.Igm_Dir) + file.name
                                                 : display::Path_Case(Sysop.Igm_Path + file.name);
    const std::string answer_title = file.answer_title != nullptr ? file.answer_title : file.question_title;
    if (dialogs::Ask_Yes_No(file.question_title, file.question)) {
      Delete_Noted(path);
      dialogs::Message_Box(answer_title, file.deleted + path + file.ending);
    } else {
      dialogs::Message_Box(answer_title, file.kept);
    }
  }
}

}  // namespace sysop
