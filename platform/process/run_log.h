// The run log (DMDEBUG.TXT in the module's directory): one line for each event a sysop may
// want to look back on, a run's start and its end with the reason, visits counted or refused,
// long lock waits and broken locks, repairs and file errors. How the lines reach the file is
// the writer's the log is opened with (the file layer's Append_Run_Log_Lines: one append
// under the log's lock file); a log that cannot be written costs the run nothing. A run's
// start line is its first line, and the times of its lines never go backwards.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Why a run ended. A run that is killed outright writes no end at all.
enum class Run_End { Normal, Hang_Up, Time_Limit, Idle_Limit, File_Error };

constexpr size_t Run_Log_Size_Limit = 1024 * 1024;
constexpr int64_t Long_Lock_Wait_Ms = 1000;  // shorter waits are not worth a line
constexpr int No_Node = -1;

// Appends whole lines to the log file at path, keeping it within size_limit bytes.
using Run_Log_Writer = void (*)(const std::string& path, const std::string& lines, size_t size_limit);

struct Run_Log_State {
  std::string Log_Path;              // empty: no log (tests, the editor, DREV_LOG=off)
  Run_Log_Writer Writer = nullptr;
  std::string Mode = "usage";        // visit, REPORT, INSTALL, CONFIG, REMOVE or usage
  int Node = No_Node;                // the door run's node
  size_t Size_Limit = Run_Log_Size_Limit;
  uint64_t Start_Ms = 0;             // when the log was opened: the run's duration counts from here
  std::string Start_Stamp;           // the local time then, which the start line carries
  std::string Last_Stamp;            // the latest time a line carried (a clock set back waits for it)
  bool Start_Logged = false;
  std::string Before_Start;          // lines of events before the start line, written after it
  bool End_Logged = false;
  Run_End End_Reason = Run_End::Normal;
  bool Writing = false;              // lines of events of the write itself go to While_Writing
  std::string While_Writing;         // (its lock broken): written after it, once
  bool Holding = false;              // lines wait in Held_Lines until Release_Run_Log
  std::string Held_Lines;
};
extern Run_Log_State Run_Log;

// Starts the log of this run at the given path, written through writer, unless the settings
// turn it off (or there is no writer).
void Open_Run_Log(const std::string& log_path, Run_Log_Writer writer);
void Set_Run_Mode(std::string_view mode, int node = No_Node);
// Lines wait in memory until the run has cleared the left-over lock files: a dead writer's
// log lock must still be there for that clearing to find and count.
void Hold_Run_Log();
void Release_Run_Log();

// The run's start line (once), stamped with the time the log was opened; details may be
// empty. Events logged before it wait and follow it.
void Log_Run_Start(std::string_view details);
void Log_Event(std::string_view event);
// The first reason other than a normal end is kept; a file error outranks a normal end even
// while the program is already ending.
void Note_Run_End(Run_End reason);
// The end line, once (the program's last step): the reason (a signal or Ctrl-C named), the
// exit code if not 0, and how long the run took. A run with no start line yet gets one
// first; lines held back are written.
void Log_Run_End(int exit_code);

// Each names its file by its full path (Full_Native_Path), as a sysop finds it.
// A lock that took long to get (only waits over Long_Lock_Wait_Ms are written).
void Log_Lock_Wait(const std::string& lock_path, uint64_t waited_ms);
// A lock file deleted although another program took it: its age and why it was judged stale.
void Log_Lock_Broken(const std::string& lock_path, std::optional<int64_t> age_ms, std::string_view why);
// A file error that ends the program; also notes the end's reason.
void Log_File_Error(int code, std::string_view description, std::string_view operation,
                    const std::string& full_path);

// "0.4 s", "12.0 s", "3 min 05 s": a duration for a log line.
std::string Duration_Text(int64_t ms);

}  // namespace platform
