// VARN's node information file INFO.<node>: read through the door kit's hook at
// start-up, written back (whole, by rename) by the host interface's exit step.
#pragma once
#include <string>
#include <vector>

#include "platform/terminal/door_kit.h"

namespace host {

struct Node_Info_State {
  int Player_Record_No = 0;  // 0 to 255
  bool Has_Fairy = false;
  bool Rip_Mode = false;
  bool Clean_Mode = true;
  int Info_Minutes = 0;
  std::string Info_Line_2;
  std::string Info_Line_12;
  std::string Info_Line_13;
  std::string Info_User_Name;
  bool Node_Info_Was_Read = false;  // the file existed at start
};
extern Node_Info_State Node_Info;

void Read_Node_Info();   // the door kit's module hook
void Write_Node_Info();
// The file's lines (missing ones count as empty) into the values kept here and those handed
// to the door kit, and those values back into the 14 lines written, line 5 holding minutes.
void Parse_Node_Lines(std::vector<std::string> lines, Node_Info_State& info,
                      door::Session_State& kit);
std::vector<std::string> Node_File_Lines(const Node_Info_State& info,
                                         const door::Session_State& kit, int minutes);
// The Varn_Dir rule: a separator added unless empty or ending in "\", "/" or ":".
std::string Varn_Dir_Of(const std::string& game_path);
// Registers the host interface's exit step (module start-up).
void Register_Host_Exit_Step();

}  // namespace host
