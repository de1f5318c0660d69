// The door kit's interface: a door run's session (door_session.cpp), what it sends the caller
// (door_output.cpp), its local status line (door_status_line.cpp), the caller's keys
// (door_input.cpp) and the caller's limits (door_limits.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_changes.h"

namespace door {

// The caller's line as the kit sees it. Tests install a fake.
struct Line {
  std::function<bool(const platform::Terminal_Output&)> send;  // false: the line is dead
  std::function<int(int timeout_ms)> receive;  // 0-255, -1 timeout, -2 hang-up
  std::function<bool()> is_socket;             // telnet commands are removed from input
};
extern Line Current_Line;
Line Stdio_Line();

constexpr int Default_Time_Limit = 60;  // minutes
constexpr int Default_Idle_Limit = 15;

// The values of this door run that the program reads and sets.
struct Session_State {
  // Set by Door_Start from the command line.
  int Door_Node = 0;           // "/N"
  std::string Door_Game_Path;  // "/G", kept only when longer than 3 characters, at most 80
  // Set by the module's hook (the node information file).
  std::string Door_Drop_File;
  std::string Door_User_Name;   // 30
  std::string Door_User_Alias;  // 20
  std::string Door_First_Name;  // 20
  std::string Door_Last_Name;   // 20
  int Door_Port = 0;            // 0: local mode
  int32_t Door_Kept_Number = 0;
  int32_t Door_Speed = 0;
  bool Door_Local = false;
  // Status line texts.
  std::string Door_Program_Name;  // 30
  std::string Door_Version;       // 12
  std::string Door_Author;        // 30
  // Limits, in minutes.
  int Door_Time_Limit = Default_Time_Limit;  // capped at 180 when the kit starts
  int Door_Idle_Limit = Default_Idle_Limit;  // keyboard inactivity
  // Called by Door_Start in module mode ("/G" given), before the connection opens.
  void (*Door_Module_Hook)() = nullptr;
  // Tests: sees every Door_Write and Door_Write_Line with the bytes it produced.
  std::function<void(std::string_view)> Door_Write_Observer;
  // Tests: when set before Door_Start_For_Test(true), the local status line is kept too.
  bool Door_Test_Status_Line = false;
};
extern Session_State Session;

// ---- The session (door_session.cpp) ----
void Door_Start(int argc, char** argv);
// The kit's part of the command line: "/N" and "/G" into Door_Node and Door_Game_Path.
// True when "/G" was given (module mode).
bool Door_Read_Command_Line(int argc, char** argv);
// True when the command line holds the node parameter ("/N", as VARN always passes it).
bool Door_Node_Given(int argc, char** argv);
[[noreturn]] void Door_End(int exit_code);
bool Door_Started();
// Tests: starts the kit on the installed line without a command line or a hook.
void Door_Start_For_Test(bool local);
void Door_Reset_For_Test();

// ---- Output (door_output.cpp) ----
void Door_Write(std::string_view text);
void Door_Write_Line(std::string_view text);
void Door_New_Line();
void Door_New_Lines(int n);
void Door_Set_Foreground(int colour);
void Door_Set_Background(int colour);
void Door_Set_Colours(int foreground, int background);
int Door_Get_Foreground();
int Door_Get_Background();
void Door_Clear_Screen();
void Door_Clear_To_Eol();
void Door_Goto_XY(int column, int row);
int Door_Where_X();  // the cursor column the kit has sent to, 1-based
int Door_Where_Y();  // the row, 1-based
void Door_Flush();

// ---- The local status line (door_status_line.cpp) ----
void Door_Show_Status_Line();

// ---- Input (door_input.cpp) ----
// The next key (Enter is 13). Ends the program on a hang-up, on the caller's time limit
// and on the inactivity limit.
char Door_Read_Key();
bool Door_Key_Waiting();
void Door_Delay(int ms);  // a plain wait

// ---- The caller's limits (door_limits.cpp) ----
int Door_Minutes_Left();

}  // namespace door
