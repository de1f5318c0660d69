// The configuration beside the program is read first; the one it names in its second line
// is the one read again and rewritten. Each is read under its lock only once its directory
// is found writable, so that a CONFIG that could not save ends before its questions. Cancel
// in a prompt keeps that prompt's default, and only Yes at the end writes anything.
#include "module/sysop/reconfigure.h"

#include <cstdint>
#include <vector>

#include "data/config.h"
#include "display/text_utils.h"
#include "host/paths.h"
#include "module/sysop/command_account.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_ops.h"
#include "platform/process/exit_steps.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"

namespace sysop {

namespace {

constexpr int32_t Default_Visits = 5;
constexpr char Config_Error_Title[] = " DREVMOOR CONFIG ERROR: ";

[[noreturn]] void Config_Missing(const std::string& title, const std::string& text) {
  dialogs::Message_Box(title, text);
  Wait_Ms(Notice_Wait_Ms);
  platform::End_Program(0);
}

}  // namespace

void Reconfigure_Procedure() {
  platform::Screen_Clear();
  const std::string here = display::Path_Case(host::Paths.Igm_Dir) + host::Config_File_Name;
  if (!platform::File_Exists(here))
    Config_Missing(Config_Error_Title, std::string("Unable to find ") + host::Config_File_Name +
                                           "! Have you installed yet? |" + "Searched for:  " + here);
  Ensure_Writable({here}, Config_Error_Title);
  std::vector<std::string> lines = data::Read_Config_Lines(here);

  const std::string path = display::Path_Case(lines[data::Igm_Line] + host::Config_File_Name);
  if (!platform::File_Exists(path)) {
    platform::Tell_Where_Drive_File_Lies(path, platform::Dos_File_Not_Found);
    Config_Missing(" DREVMOOR CONFIG ERROR #2: ", "Unable to find " + path + "! Have you installed the IGM yet?");
  }
  Ensure_Writable({path}, Config_Error_Title);
  lines = data::Read_Config_Lines(path);
  if (!platform::File_Exists(path)) {
    dialogs::Message_Box(" DREVMOOR CONFIG ERROR #3: ", "Unable to find " + path + " config file.");
    return;
  }

  dialogs::Message_Box(" DREVMOOR CONFIG Notice: ",
                       "Using CANCEL button in a dialog box does NOT cancel the Config |process.  It "
                       "only cancels that dialog box.  The default value |will then be used, unless you "
                       "typed in a new value for a variable. ||The CONFIG process *REPLACES* your OLD "
                       "IGM config file!! ");
  data::Igm_Config_Rec config;
  config.Varn_Path = display::Path_Case(lines[data::Varn_Line]);
  config.Igm_Path = display::Path_Case(lines[data::Igm_Line]);
  config.Sysop_Real_Name = display::Upper_Str(lines[data::Real_Name_Line]);
  // The prompts upper-case the default and what is typed.
  config.Sysop_Varn_Name = Prompt_Name(20, "Sysop's VARN Name:", lines[data::Varn_Name_Line]);
  config.Bbs_Name = Prompt_Name(50, "BBS Name:", lines[data::Bbs_Line]);
  config.Max_Visits = static_cast<uint8_t>(dialogs::Prompt_Number(
      0, 0, "Max Visits per Day allowed (MAX(10)", " Enter Number ", Default_Visits, 1,
      data::Max_Visits_Limit));

  if (dialogs::Ask_Yes_No(" SAVING DREVMOOR CONFIG: ",
                          "Do you wish to SAVE your changes to DREVMOOR.DAT now? ||Click on YES to "
                          "UPDATE the file with new values. |Click on NO to CANCEL the Config update "
                          "process. ")) {
    data::Write_Config_File(path, config);
    Note_Change("wrote " + Full_Path(path));
    dialogs::Message_Box(" DREVMOOR CONFIG Success: ",
                         "Drevmoor Castle IGM's Config File Update is completed.||The DREVMOOR.DAT "
                         "file was updated with new Config settings.");
  } else {
    dialogs::Message_Box(" DREVMOOR CONFIG Cancelled: ", "Your DREVMOOR.DAT file was NOT updated, as requested.");
  }
}

}  // namespace sysop
