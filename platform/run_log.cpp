// The run log's lines and how they reach the file. A line carries the local time, the node,
// the process and the mode in front of its event; control bytes of names show as the same
// stand-in the screen uses. The log's own lock is a lock file like the data files' (a
// writer killed while it appends leaves a lock the next writer breaks at once), held for
// one append only. Nothing here ever ends the program: a line that cannot be written, or
// whose lock cannot be had within a few seconds, is dropped.
#include "platform/run_log.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/charset.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/file_locks.h"
#include "platform/settings.h"
#include "platform/terminal.h"

namespace platform {

Run_Log_State Run_Log;

namespace {

// Past this a line is dropped rather than keep a caller waiting on the log.
constexpr int Log_Lock_Give_Up_Ms = 2 * Stale_Lock_Ms;

std::string Time_Stamp() {
  const Date_Time t = Now();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string Line_Of(std::string_view event) {
  std::string line = Time_Stamp() + " node ";
  line += Run_Log.Node == No_Node ? std::string("-") : std::to_string(Run_Log.Node);
  line += " pid " + std::to_string(getpid()) + " " + Run_Log.Mode + ": ";
  line += event;
  line = Terminal_Safe(line, false);
  line += "\r\n";
  return line;
}

void Append_Within_Limit(const std::string& line) {
  const std::string& path = Run_Log.Log_Path;
  long size = 0;
  if (Record_Count(path, 1, size) != Dos_Ok) size = 0;
  if (static_cast<size_t>(size) + line.size() <= Run_Log.Size_Limit) {
    // A failed append is cut back to the old length by Append_Whole itself.
    (void)Append_Whole(path, line);
    return;
  }
  // The older half goes, up to a line end, so that the first line kept is whole.
  std::string bytes;
  if (Read_Whole(path, bytes) != Dos_Ok) return;
  while (!bytes.empty() && bytes.size() + line.size() > Run_Log.Size_Limit) {
    const size_t cut = bytes.find('\n', bytes.size() / 2);
    bytes.erase(0, cut == std::string::npos ? bytes.size() : cut + 1);
  }
  bytes += line;
  (void)Replace_Whole(path, bytes);
}

// Whole lines, in one append under the log's lock.
void Write_Lines(const std::string& lines) {
  Run_Log.Writing = true;
  if (Try_Lock_File(Run_Log.Log_Path, Log_Lock_Give_Up_Ms)) {
    Append_Within_Limit(lines);
    Unlock_File_Quietly(Run_Log.Log_Path);
  }
  Run_Log.Writing = false;
}

void Write_Line(std::string_view event) {
  if (Run_Log.Log_Path.empty() || Run_Log.Writing) return;
  if (Run_Log.Holding) {
    Run_Log.Held_Lines += Line_Of(event);
    return;
  }
  Write_Lines(Line_Of(event));
}

std::string Reason_Text(Run_End reason) {
  switch (reason) {
    case Run_End::Normal: return "normal";
    case Run_End::Hang_Up: {
      const int signal_number = Stop_Signal();
      if (signal_number != 0 && signal_number != SIGHUP)
        return "stopped by signal " + std::to_string(signal_number);
      return "hang-up";
    }
    case Run_End::Time_Limit: return "time limit";
    case Run_End::Idle_Limit: return "idle limit";
    case Run_End::File_Error: return "file error";
  }
  return "normal";
}

}  // namespace

void Open_Run_Log(const std::string& log_path) {
  Run_Log = Run_Log_State{};
  if (!Settings.Run_Log_On) return;
  Run_Log.Log_Path = log_path;
  Run_Log.Start_Ms = Monotonic_Ms();
}

void Hold_Run_Log() { Run_Log.Holding = true; }

void Release_Run_Log() {
  Run_Log.Holding = false;
  std::string lines;
  lines.swap(Run_Log.Held_Lines);
  if (!lines.empty() && !Run_Log.Log_Path.empty()) Write_Lines(lines);
}

void Set_Run_Mode(std::string_view mode, int node) {
  Run_Log.Mode = std::string(mode);
  Run_Log.Node = node;
}

void Log_Run_Start(std::string_view details) {
  if (Run_Log.Start_Logged) return;
  Run_Log.Start_Logged = true;
  Write_Line(details.empty() ? std::string("start") : "start: " + std::string(details));
}

void Log_Event(std::string_view event) { Write_Line(event); }

void Note_Run_End(Run_End reason) {
  if (Run_Log.End_Reason == Run_End::Normal) Run_Log.End_Reason = reason;
}

void Log_Run_End(int exit_code) {
  if (Run_Log.Log_Path.empty() || Run_Log.End_Logged) return;
  Run_Log.End_Logged = true;
  Release_Run_Log();
  Log_Run_Start("");
  std::string text = "end: " + Reason_Text(Run_Log.End_Reason);
  if (exit_code != 0) text += " (exit code " + std::to_string(exit_code) + ")";
  const uint64_t now = Monotonic_Ms();
  text += ", after " + Duration_Text(now > Run_Log.Start_Ms ? static_cast<int64_t>(now - Run_Log.Start_Ms) : 0);
  Write_Line(text);
}

void Log_Lock_Wait(const std::string& lock, uint64_t waited_ms) {
  if (waited_ms <= static_cast<uint64_t>(Long_Lock_Wait_Ms)) return;
  Write_Line("lock wait: " + Duration_Text(static_cast<int64_t>(waited_ms)) + " for " + Full_Native_Path(lock));
}

void Log_Lock_Broken(const std::string& lock, std::optional<int64_t> age_ms, std::string_view why) {
  const std::string age = age_ms ? Duration_Text(*age_ms) + " old" : std::string("age unknown");
  Write_Line("lock broken: " + Full_Native_Path(lock) + ", " + age + ": " + std::string(why));
}

void Log_File_Error(int code, std::string_view description, std::string_view operation,
                    const std::string& name) {
  Log_File_Error_At(code, description, operation, Full_Native_Path(name));
}

void Log_File_Error_At(int code, std::string_view description, std::string_view operation,
                       const std::string& full_path) {
  Note_Run_End(Run_End::File_Error);
  Write_Line("file error " + std::to_string(code) + " (" + std::string(description) + "): " +
             std::string(operation) + " " + full_path);
}

std::string Duration_Text(int64_t ms) {
  if (ms < 0) ms = 0;
  char text[48];
  if (ms < 60000)
    std::snprintf(text, sizeof text, "%d.%d s", static_cast<int>(ms / 1000), static_cast<int>(ms % 1000 / 100));
  else
    std::snprintf(text, sizeof text, "%lld min %02d s", static_cast<long long>(ms / 60000),
                  static_cast<int>(ms % 60000 / 1000));
  return text;
}

}  // namespace platform
