// The run log's lines. A line carries the local time, the node, the process and the mode in
// front of its event; control bytes of names show as the same stand-in the screen uses.
// Nothing here ever ends the program.
#include "platform/process/run_log.h"

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <utility>

#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/process_identity.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"

namespace platform {

Run_Log_State Run_Log;

namespace {

// The number as printf's "%0Nd" writes it: at least `width` characters, zeros after the sign.
void Add_Number(std::string& text, long long value, int width) {
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const char* first = digits;
  if (*first == '-') text += *first++;
  for (long long shown = end - digits; shown < width; ++shown) text += '0';
  text.append(first, end);
}

std::string Time_Stamp() {
  const Date_Time t = Now();
  std::string text;
  Add_Number(text, t.year, 4);
  for (const auto& [separator, value] : {std::pair{'-', t.month}, {'-', t.day}, {' ', t.hour}, {':', t.minute},
                                         {':', t.second}}) {
    text += separator;
    Add_Number(text, value, 2);
  }
  return text;
}

// Now, or the latest time a line of this run carried when the clock shows an earlier one
// (set back, or the hour of a summer time's end): "YYYY-MM-DD HH:MM:SS" sorts as text.
std::string Run_Stamp() {
  std::string stamp = Time_Stamp();
  if (stamp < Run_Log.Last_Stamp) stamp = Run_Log.Last_Stamp;
  Run_Log.Last_Stamp = stamp;
  return stamp;
}

std::string Line_At(const std::string& stamp, std::string_view event) {
  std::string line = stamp + " node ";
  line += Run_Log.Node == No_Node ? std::string("-") : std::to_string(Run_Log.Node);
  line += " pid " + std::to_string(Process_Id()) + " " + Run_Log.Mode + ": ";
  line += event;
  line = Controls_Shown(std::move(line));
  line += "\r\n";
  return line;
}

// Whole lines, through the writer the log was opened with.
void Write_Lines(const std::string& lines) {
  if (Run_Log.Writer == nullptr) return;
  Run_Log.Writing = true;
  Run_Log.Writer(Run_Log.Log_Path, lines, Run_Log.Size_Limit);
  // The write's own events (the log's lock broken or waited for) follow it; the events of
  // that second write are left out, so that the log never feeds itself.
  std::string own;
  own.swap(Run_Log.While_Writing);
  if (!own.empty()) Run_Log.Writer(Run_Log.Log_Path, own, Run_Log.Size_Limit);
  Run_Log.While_Writing.clear();
  Run_Log.Writing = false;
}

// Written now, or kept while the log is held.
void Send_Lines(const std::string& lines) {
  if (Run_Log.Holding)
    Run_Log.Held_Lines += lines;
  else
    Write_Lines(lines);
}

void Write_Line(std::string_view event) {
  if (Run_Log.Log_Path.empty()) return;
  const std::string line = Line_At(Run_Stamp(), event);
  if (Run_Log.Writing)
    Run_Log.While_Writing += line;  // an event of the write itself: written after it
  else if (!Run_Log.Start_Logged)
    Run_Log.Before_Start += line;  // the start line comes first
  else
    Send_Lines(line);
}

const char* Signal_Name(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return nullptr;
  }
}

std::string Reason_Text(Run_End reason) {
  switch (reason) {
    case Run_End::Normal: return "normal";
    case Run_End::Hang_Up: {
      if (Stopped_By_Ctrl_C()) return "stopped by Ctrl-C";
      const int signal_number = Stop_Signal();
      if (signal_number == 0 || signal_number == SIGHUP) return "hang-up";
      std::string text = "stopped by signal " + std::to_string(signal_number);
      if (const char* name = Signal_Name(signal_number)) text += std::string(" (") + name + ")";
      return text;
    }
    case Run_End::Time_Limit: return "time limit";
    case Run_End::Idle_Limit: return "idle limit";
    case Run_End::File_Error: return "file error";
  }
  return "normal";
}

}  // namespace

void Open_Run_Log(const std::string& log_path, Run_Log_Writer writer) {
  Run_Log = Run_Log_State{};
  if (!Settings.Run_Log_On || writer == nullptr) return;
  Run_Log.Log_Path = log_path;
  Run_Log.Writer = writer;
  Run_Log.Start_Ms = Monotonic_Ms();
  Run_Log.Start_Stamp = Run_Log.Last_Stamp = Time_Stamp();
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
  if (Run_Log.Start_Logged || Run_Log.Log_Path.empty()) return;
  Run_Log.Start_Logged = true;
  std::string lines =
      Line_At(Run_Log.Start_Stamp, details.empty() ? std::string("start") : "start: " + std::string(details));
  lines += Run_Log.Before_Start;
  Run_Log.Before_Start.clear();
  Send_Lines(lines);
}

void Log_Event(std::string_view event) { Write_Line(event); }

void Note_Run_End(Run_End reason) {
  if (Run_Log.End_Reason == Run_End::Normal) Run_Log.End_Reason = reason;
}

void Log_Run_End(int exit_code) {
  if (Run_Log.Log_Path.empty() || Run_Log.End_Logged) return;
  Run_Log.End_Logged = true;
  Log_Run_Start("");
  Release_Run_Log();
  std::string text = "end: " + Reason_Text(Run_Log.End_Reason);
  if (exit_code != 0) text += " (exit code " + std::to_string(exit_code) + ")";
  const uint64_t now = Monotonic_Ms();
  text += ", after " + Duration_Text(now > Run_Log.Start_Ms ? static_cast<int64_t>(now - Run_Log.Start_Ms) : 0);
  Write_Line(text);
}

void Log_Lock_Wait(const std::string& lock_path, uint64_t waited_ms) {
  if (waited_ms <= static_cast<uint64_t>(Long_Lock_Wait_Ms)) return;
  Write_Line("lock wait: " + Duration_Text(static_cast<int64_t>(waited_ms)) + " for " + lock_path);
}

void Log_Lock_Broken(const std::string& lock_path, std::optional<int64_t> age_ms, std::string_view why) {
  const std::string age = age_ms ? Duration_Text(*age_ms) + " old" : std::string("age unknown");
  Write_Line("lock broken: " + lock_path + ", " + age + ": " + std::string(why));
}

void Log_File_Error(int code, std::string_view description, std::string_view operation,
                    const std::string& full_path) {
  Note_Run_End(Run_End::File_Error);
  Write_Line("file error " + std::to_string(code) + " (" + std::string(description) + "): " +
             std::string(operation) + " " + full_path);
}

std::string Duration_Text(int64_t ms) {
  if (ms < 0) ms = 0;
  std::string text;
  if (ms < 60000) {
    Add_Number(text, ms / 1000, 1);
    text += '.';
    Add_Number(text, ms % 1000 / 100, 1);
    text += " s";
  } else {
    Add_Number(text, ms / 60000, 1);
    text += " min ";
    Add_Number(text, ms % 60000 / 1000, 2);
    text += " s";
  }
  return text;
}

}  // namespace platform
