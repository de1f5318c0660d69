// The directories and the paths built from them.
#include "host/paths.h"

namespace host {

// Joins directory and file name by plain concatenation, so a non-empty directory must already end
// in its separator; VARN's two paths are cached in Paths, the module's are rebuilt on each call.
Paths_State Paths;

// Needed after Varn_Dir changes, because the getters below keep a path once it is filled.
void Set_Varn_File_Paths() {
  Paths.Player_Dat_Path = Paths.Varn_Dir + Player_File_Name;
  Paths.News_Path = Paths.Varn_Dir + News_File_Name;
}

const std::string& Player_File() {
  if (Paths.Player_Dat_Path.empty()) Paths.Player_Dat_Path = Paths.Varn_Dir + Player_File_Name;
  return Paths.Player_Dat_Path;
}

// Callers get the shared string itself, so a later Set_Varn_File_Paths changes what they hold.
const std::string& News_File() {
  if (Paths.News_Path.empty()) Paths.News_Path = Paths.Varn_Dir + News_File_Name;
  return Paths.News_Path;
}

std::string Config_Path() { return Paths.Igm_Dir + Config_File_Name; }
std::string Player_Db_Path() { return Paths.Igm_Dir + Player_Db_File_Name; }
std::string Backup_Db_Path() { return Paths.Igm_Dir + Backup_Db_File_Name; }
std::string Time_File_Path() { return Paths.Igm_Dir + Time_File_Name; }
std::string Usage_Report_Path() { return Paths.Igm_Dir + Usage_Report_File_Name; }
std::string Run_Log_Path() { return Paths.Igm_Dir + Run_Log_File_Name; }

}  // namespace host
