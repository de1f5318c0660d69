// DREVMOOR REPORT on the local console: the usage report file written and paged, the
// module's left-over lock files cleared and counted, and the temporary files of killed
// nodes removed. No player, no door kit.
#include "module/sysop/report_mode.h"

#include <vector>

#include "data/usage_reports.h"
#include "display/text_utils.h"
#include "host/paths.h"
#include "module/core/left_over_locks.h"
#include "module/sysop/pager.h"
#include "module/sysop/sysop_commands.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/exit_steps.h"
#include "platform/process/run_log.h"
#include "platform/terminal/local_screen.h"

namespace sysop {

namespace {

void Line(const std::string& text) { platform::Screen_Write_Line(text); }

// VARN's directory as the first line of DREVMOOR.DAT names it; empty when it cannot be read.
std::string Configured_Varn_Dir() {
  const std::string config = host::Config_Path();
  std::vector<std::string> lines;
  platform::Lock_File(config);
  const int rc = platform::Read_Text_Lines(config, lines, 1);
  platform::Unlock_File(config);
  return rc == platform::Dos_Ok && !lines.empty() ? lines[0] : std::string();
}

}  // namespace

void Report_Mode() {
  const std::string report = host::Usage_Report_Path();
  const std::string database = host::Player_Db_Path();

  Line(" ");
  if (platform::Path_Exists(report))
    Line("     Rewriting the IGM Usage Reports file - DREV-USE.TXT.");
  else
    Line("     Creating the IGM Usage Reports file - DREV-USE.TXT.");

  if (!platform::Path_Exists(database)) {
    Line(" ");
    Line("  ERROR: Could not locate DREVPLAY.DAT IGM database file.");
    Line("  Please make sure you have one before using DREVMOOR REPORT.");
    Line(" ");
    Line("  File searched for:  " + database);
    Line("  Reports file used:  " + report);
    Line(" ");
    Line("  DREVPLAY.DAT needs to be in the The Drevmoor Castle directory for ");
    Line("  the DREVMOOR REPORT process to work correctly.");
    Line(" ");
    Wait_Ms(2000);
    platform::End_Program(0);
  }

  data::Write_Usage_Report_File();
  Line(" ");
  Line("     Finished writing The Drevmoor Castle's IGM Usage Reports.");
  Show_Text_File(report);
  Line(" ");
  Line("  Executing temporary IGM data files clean-up process. ");
  // Only left-over locks go: a node in the castle right now keeps its own.
  const int deleted = core::Clear_Left_Over_Locks();
  platform::Release_Run_Log();
  // Temporary copies of whole-file writes left by nodes killed before they put them in place.
  platform::Remove_Orphan_Temporaries(host::Paths.Igm_Dir);
  const std::string varn_dir = Configured_Varn_Dir();
  if (!varn_dir.empty()) platform::Remove_Orphan_Temporaries(varn_dir, host::Varn_Replaced_Names);
  if (deleted > 0) {
    Line(" ");
    Line("  Deleted " + display::Int_To_Str(deleted) + " temporary or unused IGM data files. ");
    Line(" ");
    Wait_Ms(2500);
  }
  Line("  Ending execution of DREVMOOR REPORT process in 2 seconds.");
  Wait_Ms(2000);
  platform::End_Program(0);
}

}  // namespace sysop
