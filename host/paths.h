// Where the files lie: the module's directory (beside the running program) and VARN's
// (from the door kit's "/G"), the paths built from them, and the names of the files of
// the module and of VARN that more than one layer uses.
#pragma once
#include <string>

namespace host {

// The module's files, in Igm_Dir.
inline constexpr char Config_File_Name[] = "DREVMOOR.DAT";
inline constexpr char Player_Db_File_Name[] = "DREVPLAY.DAT";
inline constexpr char Backup_Db_File_Name[] = "DREVBACK.DAT";
inline constexpr char Time_File_Name[] = "DREVTIME.DAT";
inline constexpr char Usage_Report_File_Name[] = "DREV-USE.TXT";
inline constexpr char Run_Log_File_Name[] = "DMDEBUG.TXT";
// The lock files of the module's files (DREVEDIT.CFG and the debug file DMDEBUG.TXT
// included) that a visit start and REPORT clear in Igm_Dir, in that order.
inline constexpr const char* Module_Lock_Names[] = {"DREVPLAY.DAX", "DREVBACK.DAX", "DREVTIME.DAX",
                                                    "DREVMOOR.DAX", "DREVEDIT.CFX", "DREV-USE.TXX",
                                                    "DMDEBUG.TXX"};

// VARN's files, in Varn_Dir.
inline constexpr char Player_File_Name[] = "PLAYER.DAT";
inline constexpr char News_File_Name[] = "LOGNOW.TXT";
inline constexpr char Node_File_Prefix[] = "INFO.";  // and the node number
// VARN's files the module replaces whole: only their temporary copies are the module's to sweep
// from VARN's directory.
inline constexpr const char* Varn_Replaced_Names[] = {"INFO.*", "LOGNOW.TXT", "3RDPARTY.DAT"};

struct Paths_State {
  std::string Igm_Dir;          // the module's directory, with its separator
  std::string Varn_Dir;         // VARN's directory, with its separator
  std::string Node_Info_Path;   // Varn_Dir + "INFO." + node
  std::string Player_Dat_Path;  // Varn_Dir + "PLAYER.DAT"
  std::string News_Path;        // Varn_Dir + "LOGNOW.TXT"
};
extern Paths_State Paths;

// Player_Dat_Path and News_Path for the Varn_Dir in force.
void Set_Varn_File_Paths();
// Player_Dat_Path and News_Path, each built from Varn_Dir first when it is still empty.
const std::string& Player_File();
const std::string& News_File();

std::string Config_Path();        // Igm_Dir + "DREVMOOR.DAT"
std::string Player_Db_Path();     // Igm_Dir + "DREVPLAY.DAT"
std::string Backup_Db_Path();     // Igm_Dir + "DREVBACK.DAT"
std::string Time_File_Path();     // Igm_Dir + "DREVTIME.DAT"
std::string Usage_Report_Path();  // Igm_Dir + "DREV-USE.TXT"
std::string Run_Log_Path();       // Igm_Dir + "DMDEBUG.TXT"

}  // namespace host
