// VARN's node information file INFO.<node>: read through the door kit's module hook
// (which also fixes VARN's directory and file paths and reads the player record), and
// written back whole by the host interface's exit step at the end of a door run.
#include "host/node_info.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "host/paths.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "platform/files/dos_errors.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/terminal/door_kit.h"

namespace host {

Node_Info_State Node_Info;

namespace {

constexpr int Node_Lines = 14;

// A whole line that is a decimal number (blanks around it allowed); nothing otherwise.
std::optional<int64_t> Decimal_Of(const std::string& text) {
  size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == end || end - i > 10) return std::nullopt;
  int64_t v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

int32_t Number_Or(const std::string& text, int32_t otherwise) {
  auto v = Decimal_Of(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return otherwise;
  return static_cast<int32_t>(*v);
}

bool Holds_Yes(const std::string& text) {
  return platform::Upper_Ascii(text).find("YES") != std::string::npos;
}

std::string First(const std::string& text, size_t n) { return text.substr(0, std::min(n, text.size())); }

bool Is_Dos_Style(const std::string& path) {
  return path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
}

void Host_Exit_Step() {
  if (Node_Info.Node_Info_Was_Read) Write_Node_Info();
  platform::Delay_Ms(1200);
  if (Player_Record.Host_Record_Read) Write_Host_Player();
  door::Door_Clear_Screen();
}

}  // namespace

std::string Varn_Dir_Of(const std::string& game_path) {
  if (game_path.empty()) return game_path;
  const char last = game_path.back();
  if (last == '\\' || last == '/' || last == ':') return game_path;
  return game_path + (Is_Dos_Style(game_path) ? "\\" : "/");
}

void Read_Node_Info() {
  const int node = door::Session.Door_Node;
  door::Session.Door_Drop_File = First("info." + std::to_string(node), 15);
  Paths.Varn_Dir = Varn_Dir_Of(door::Session.Door_Game_Path);
  door::Session.Door_Game_Path = Paths.Varn_Dir;
  Paths.Node_Info_Path = Paths.Varn_Dir + Node_File_Prefix + std::to_string(node);
  Set_Varn_File_Paths();
  const std::string& path = Paths.Node_Info_Path;

  std::vector<std::string> lines;
  Node_Info.Node_Info_Was_Read = false;
  // One open: a file that does not open for reading (or is a directory) is a missing node
  // file; a read that fails once it is open is a file error.
  int rc = platform::Read_Text_Lines(path, lines, Node_Lines);
  if (rc != platform::Dos_Ok && rc != platform::Dos_Read_Error) {
    platform::Tell_Where_Drive_File_Lies(path, rc);
    Fatal_Error("Error1 opening " + path + " File, screaching to program halt!");
  }
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  Node_Info.Node_Info_Was_Read = true;
  Parse_Node_Lines(std::move(lines), Node_Info, door::Session);

  door::Session.Door_Node = node;
  Read_Host_Player();
}

void Parse_Node_Lines(std::vector<std::string> lines, Node_Info_State& info,
                      door::Session_State& kit) {
  lines.resize(Node_Lines);
  // A record number outside 0 to 255 names no player; it is taken like a line that is
  // no number at all (record 255), never wrapped onto another player's record.
  int32_t record = Number_Or(lines[0], -1);
  info.Player_Record_No = (record >= 0 && record <= 255) ? record : 255;
  info.Info_Line_2 = First(lines[1], 2);
  info.Rip_Mode = Holds_Yes(lines[2]);
  info.Has_Fairy = Holds_Yes(lines[3]);
  info.Info_Minutes = Number_Or(lines[4], -1);
  kit.Door_Time_Limit = info.Info_Minutes;
  info.Info_User_Name = First(lines[5], 50);
  kit.Door_First_Name = First(lines[6], 20);
  kit.Door_Last_Name = First(lines[7], 20);
  kit.Door_Port = Number_Or(lines[8], 0);
  kit.Door_Local = kit.Door_Port == 0;
  kit.Door_Kept_Number = Number_Or(lines[9], 0);
  kit.Door_Speed = Number_Or(lines[10], 0);
  info.Info_Line_12 = First(lines[11], 8);
  info.Info_Line_13 = lines[12];
  info.Clean_Mode = platform::Upper_Ascii(lines[13]) != "CLEAN MODE OFF";
  kit.Door_User_Name = First(info.Info_User_Name, 30);
  kit.Door_User_Alias = First(info.Info_User_Name, 20);
}

std::vector<std::string> Node_File_Lines(const Node_Info_State& info,
                                         const door::Session_State& kit, int minutes) {
  return {
      std::to_string(info.Player_Record_No),
      info.Info_Line_2,
      std::string("RIP ") + (info.Rip_Mode ? "YES" : "NO"),
      std::string("FAIRY ") + (info.Has_Fairy ? "YES" : "NO"),
      std::to_string(minutes),
      info.Info_User_Name,
      kit.Door_First_Name,
      kit.Door_Last_Name,
      std::to_string(kit.Door_Port),
      std::to_string(kit.Door_Kept_Number),
      std::to_string(kit.Door_Speed),
      info.Info_Line_12,
      info.Info_Line_13,
      info.Clean_Mode ? "CLEAN MODE ON" : "CLEAN MODE OFF",
  };
}

void Write_Node_Info() {
  const int used = door::Session.Door_Time_Limit - door::Door_Minutes_Left();
  const std::vector<std::string> lines =
      Node_File_Lines(Node_Info, door::Session, Node_Info.Info_Minutes - used);
  // Whole-file replace: a run killed half-way never leaves VARN a cut node file. On a full
  // disk it is rewritten in place where it fits, so VARN still learns the minutes and the fairy.
  int rc = platform::Replace_Or_Rewrite(Paths.Node_Info_Path, platform::Dos_Lines(lines));
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", Paths.Node_Info_Path);
  platform::Delay_Ms(2000);
}

void Register_Host_Exit_Step() { platform::Add_Exit_Step_Back(Host_Exit_Step); }

}  // namespace host
