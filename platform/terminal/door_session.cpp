// A door run's session: the caller's line, the kit's part of the command line, the start (the
// module's hook, local or remote, raw mode, the local screen), the kit's hooks in the registry
// (its output before a wait, a hang-up after one, where a file error is shown, its screen's
// close at the end), a dead line, and the end.
#include <unistd.h>

#include <utility>

#include "platform/files/drive_table.h"
#include "platform/files/fault_injection.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/random.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/door_kit_internal.h"
#include "platform/terminal/terminal.h"

namespace door {

Line Current_Line = Stdio_Line();
Session_State Session;

namespace detail {

Kit_State kit;

}  // namespace detail

namespace {

using detail::kit;

constexpr int Highest_Time_Limit = 180;

// Output goes out before a wait that waits.
void Kit_Before_Wait() { Door_Flush(); }

void Kit_After_Wait() {
  if (kit.started && !kit.test_run && !kit.hung_up && platform::Hang_Up_Seen()) detail::Line_Died();
}

void Kit_Show_File_Error(const std::string& message);

// The kit's screen closes at the end: the output goes out, the local terminal gets its whole
// screen back without the status line, then its settings, and then the file error it found.
void Kit_Close_Screen();

constexpr platform::Hooks Kit_Hooks{.before_wait = Kit_Before_Wait,
                                    .after_wait = Kit_After_Wait,
                                    .show_file_error = Kit_Show_File_Error,
                                    .close_screen = Kit_Close_Screen};

void Kit_Close_Screen() {
  detail::Close_Local_Screen();
  Door_Flush();
  if (kit.raw_mode) {
    kit.raw_mode = false;
    platform::Give_Terminal_Back();
  }
  if (!kit.deferred_error.empty()) {
    std::string message;
    message.swap(kit.deferred_error);
    platform::Pass_File_Error_On(Kit_Hooks, message);
  }
}

void Kit_Show_File_Error(const std::string& message) {
  bool shown = false;
  if (kit.started && !kit.hung_up) {
    if (kit.column != 1) Door_New_Line();
    Door_Write_Line(message);
    Door_Flush();
    shown = true;
  }
  // Locally standard error is the same terminal, and the exit steps clear it: the line
  // goes there again after them, where it stays readable once the program has ended. A
  // remote caller's standard error is the board's record of the run. Inside the module's
  // hook (the node file not read yet) the kit cannot tell which it is, and treats the
  // terminal as the caller's.
  const bool same_terminal = shown && (Session.Door_Local || !kit.connection_open) && !kit.test_run && isatty(2) == 1;
  if (same_terminal)
    kit.deferred_error = message;
  else
    platform::Pass_File_Error_On(Kit_Hooks, message);
}

bool Use_Utf8(bool ask_terminal) {
  switch (platform::Settings.Charset_Setting) {
    case platform::Charset::utf8: return true;
    case platform::Charset::cp437: return false;
    case platform::Charset::automatic: break;
  }
  return ask_terminal && platform::Stdout_Is_Utf8_Terminal();
}

// The letter of a kit parameter ("/N1", "-g..."), upper-cased; 0 for any other word.
char Parameter_Letter(std::string_view word) {
  if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return 0;
  return platform::Upper_Char(word[1]);
}

}  // namespace

Line Stdio_Line() {
  Line line;
  line.send = [](const platform::Terminal_Output& output) {
    return platform::Write_Bytes(output.bytes, output.changes);
  };
  line.receive = [](int timeout_ms) { return platform::Read_Byte(timeout_ms); };
  line.is_socket = [] {
    static const bool socket = platform::Stdin_Is_Socket();
    return socket;
  };
  return line;
}

namespace detail {

void Line_Died() {
  kit.hung_up = true;
  Drop_All_Output();
  // The platform's flag also ends its plain waits: with no caller to read them, the exit
  // steps need none.
  platform::Note_Hang_Up();
  if (!platform::Program_Ending()) platform::End_Program(0);
}

void End_After_Hang_Up() {
  if (!kit.hung_up) Line_Died();
  platform::End_Program(0);
}

}  // namespace detail

bool Door_Started() { return kit.started; }

bool Door_Node_Given(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (Parameter_Letter(argv[i] ? argv[i] : "") == 'N') return true;
  return false;
}

bool Door_Read_Command_Line(int argc, char** argv) {
  bool module_mode = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i] ? argv[i] : "";
    const char letter = Parameter_Letter(word);
    std::string_view rest = word.size() > 2 ? word.substr(2) : std::string_view();
    if (letter == 'N') {
      int node = 0;
      for (char c : rest) {
        if (c < '0' || c > '9' || node > 99999) break;
        node = node * 10 + (c - '0');
      }
      Session.Door_Node = node;
    } else if (letter == 'G') {
      module_mode = true;
      // A drive's root ("C:" or "C:\" and no more) is kept too: the directory DRIVES.CFG gives
      // the drive.
      const bool drive_root =
          platform::Drive_Of(rest) && (rest.size() == 2 || rest[2] == '\\' || rest[2] == '/');
      Session.Door_Game_Path = rest.size() > 3 || drive_root ? std::string(rest.substr(0, 80)) : std::string();
    }
  }
  return module_mode;
}

void Door_Start(int argc, char** argv) {
  platform::Load_Settings();
  platform::Load_Fault_Settings();
  platform::Install_Signal_Handlers();
  const bool module_mode = Door_Read_Command_Line(argc, argv);
  platform::Seed_Random();
  kit.started = true;
  kit.test_run = false;
  platform::Push_Hooks(Kit_Hooks);
  kit.start_ms = platform::Monotonic_Ms();
  if (module_mode && Session.Door_Module_Hook) Session.Door_Module_Hook();
  kit.connection_open = true;
  if (Session.Door_Time_Limit > Highest_Time_Limit) Session.Door_Time_Limit = Highest_Time_Limit;
  kit.start_ms = platform::Monotonic_Ms();
  Session.Door_Local = Session.Door_Local || Session.Door_Port == 0;
  if (!Session.Door_Local) platform::Output_Is_Callers_Line();
  platform::Raw_Mode_On();
  kit.raw_mode = true;
  kit.local_utf8 = Session.Door_Local && Use_Utf8(true);
  // The local screen's set-up stays gathered: it goes out with the program's opening screen,
  // which the program sends before it reads and writes its files.
  if (Session.Door_Local) detail::Open_Local_Screen();
}

// Nothing is sent here: what is gathered goes out with the exit steps' own text (the farewell
// waits before it ends, and the kit's close at the end flushes), so that the last text and the
// farewell are one write.
void Door_End(int exit_code) { platform::End_Program(exit_code); }

void Door_Start_For_Test(bool local) {
  kit.started = true;
  kit.test_run = true;
  Session.Door_Local = local;
  kit.local_utf8 = local && Use_Utf8(false);
  kit.start_ms = platform::Monotonic_Ms();
  platform::Push_Hooks(Kit_Hooks);
  if (local && Session.Door_Test_Status_Line) detail::Open_Local_Screen();
}

void Door_Reset_For_Test() {
  platform::Pop_Hooks(Kit_Hooks);
  // A fresh state swapped in, not assigned from a temporary: GCC 12 at -O3 takes the
  // temporary's row text for uninitialised.
  detail::Kit_State fresh;
  std::swap(kit, fresh);
  Session = Session_State{};
}

}  // namespace door
