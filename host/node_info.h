// VARN's node information file INFO.<node>: read through the door kit's hook at
// start-up, written back (whole, by rename) by the host interface's exit step.
#pragma once
#include <string>

namespace host {

extern int Player_Record_No;  // 0 to 255
extern bool Has_Fairy;
extern bool Rip_Mode;
extern bool Clean_Mode;
extern int Info_Minutes;
extern std::string Info_Line_2;
extern std::string Info_Line_12;
extern std::string Info_Line_13;
extern std::string Info_User_Name;
extern bool Node_Info_Was_Read;     // the file existed at start

void Read_Node_Info();   // the door kit's module hook
void Write_Node_Info();
// The Varn_Dir rule: a separator added unless empty or ending in "\", "/" or ":".
std::string Varn_Dir_Of(const std::string& game_path);
// Registers the host interface's exit step (module start-up).
void Register_Host_Exit_Step();

}  // namespace host
