// Test support: the fake door line and clock, the scratch installation on disk, the
// screen model that renders sent bytes, and the reset of every module's state between
// tests (each module's state struct back to a fresh run's).
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/config.h"
#include "data/maintenance.h"
#include "data/player_db.h"
#include "display/colour_text.h"
#include "host/news.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/punishment.h"
#include "module/castle/visit.h"
#include "module/core/module_identity.h"
#include "module/entry.h"
#include "platform/files/dos_names.h"
#include "platform/files/drive_table.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/process/clock.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "platform/process/random.h"
#include "platform/process/run_log.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/terminal.h"

namespace test_support {

namespace {

std::string keys_;        // keys a waiting read receives
// Index of the next key in keys_. Keys that were read stay in the string, so Add_Keys can append
// at any moment without shifting what is still to come.
size_t key_pos_ = 0;
std::string typed_ahead_; // keys already there when the program polls
std::string output_;
// Sum of the changes reported with each send since Install_Fake_Door. Clear_Door_Output leaves it
// alone, because a change made by bytes already cleared still stands on the caller's terminal.
platform::Terminal_Changes changes_;
std::vector<std::string> writes_;

platform::Date_Time fake_date_;
// Milliseconds. Install_Fake_Door does not set it back, so time goes on when a test installs a
// second door; Door_Test::SetUp starts it at 0.
uint64_t fake_monotonic_ = 0;

// Without a trailing separator; empty while there is no scratch installation. Make_Scratch_Install
// and TearDown both delete whatever it names.
std::string scratch_root_;

// 0 is Sunday. January and February count with the year before, so that a leap day only shifts the
// months after it. For 2007-11-30: 2007 + 501 - 20 + 5 + 2 + 30 = 2525, and 2525 % 7 = 5, a
// Friday.
int Day_Of_Week(int y, int m, int d) {
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + d) % 7;
}

[[noreturn]] void Throwing_Exit(int code) { throw Program_End{code}; }

// The end of a run inside a test: the exit steps and the end's hooks run, then the test goes on.
constexpr platform::Hooks Test_Exit{.final_exit = Throwing_Exit};

// A received byte: type-ahead first, then scripted keys, which only a waiting read gets.
// With no key left a waiting read lets the idle time pass (the fake clock moves) and
// times out; a read that would wait for ever sees the caller hang up instead.
int Fake_Receive(int timeout_ms) {
  if (!typed_ahead_.empty()) {
    // The cast to unsigned keeps bytes from 0x80 up positive; as plain chars they could come out
    // as -1 or -2, which mean "nothing came" and "hung up" here.
    unsigned char c = static_cast<unsigned char>(typed_ahead_.front());
    typed_ahead_.erase(0, 1);
    return c;
  }
  // A poll reports nothing and leaves keys_ untouched, so code that looks for or flushes waiting
  // input cannot use up the keys scripted for a later prompt.
  if (timeout_ms == 0) return -1;
  if (key_pos_ < keys_.size()) return static_cast<unsigned char>(keys_[key_pos_++]);
  if (timeout_ms < 0) return -2;
  fake_monotonic_ += static_cast<uint64_t>(timeout_ms);
  return -1;
}

// The run's state, module by module, as a fresh run begins with it.
void Reset_Run_State() {
  // Install_Fake_Door and Run_Until_End push Test_Exit and do not take it off themselves; a fresh
  // registry keeps those hooks from piling up from test to test.
  platform::Hooks_Registry = platform::Hooks_Registry_State{};
  platform::Settings = platform::Settings_State{};
  platform::Run_Log = platform::Run_Log_State{};
  platform::Faults = platform::Fault_State{};
  platform::Drives = platform::Drive_Table_State{};
  display::Colour_Text = display::Colour_Text_State{};
  host::Paths = host::Paths_State{};
  host::Node_Info = host::Node_Info_State{};
  host::Player_Record = host::Player_Record_State{};
  data::Config = data::Config_State{};
  data::Player_Db = data::Player_Db_State{};
  data::Maintenance = data::Maintenance_State{};
  core::Entry = core::Entry_State{};
  castle::Visit = castle::Visit_State{};
  castle::Death = castle::Death_State{};
  castle::Punishment = castle::Punishment_State{};
  // The release runs while File_Locks still has the state of the test before; only then is that
  // state replaced.
  platform::Release_Held_Locks();
  platform::File_Locks = platform::File_Locks_State{};
  platform::Dos_Names = platform::Dos_Names_State{};
}

// The system's clock sources, kept before the first fake replaces them.
const platform::Clock_Sources& System_Clock() {
  // The copy is made on the first call and kept for the whole process. That call must therefore
  // come before anything replaces platform::Clock.
  static const platform::Clock_Sources system = platform::Clock;
  return system;
}

void Install_Fake_Clock() {
  // Called only for its effect: it keeps the real sources before the next lines overwrite them.
  // Without it the first Use_Real_Clock would keep the fakes and "restore" those.
  System_Clock();
  platform::Clock.now = [] { return fake_date_; };
  platform::Clock.monotonic_ms = [] { return fake_monotonic_; };
  // Returns at once and only moves the fake time. A negative wait is left out because its cast to
  // unsigned would wrap and set the clock back.
  platform::Clock.sleep_ms = [](int ms) {
    if (ms > 0) fake_monotonic_ += static_cast<uint64_t>(ms);
  };
}

}  // namespace

// The order matters: first the resets, then the empty records, then the fake line, and the start
// of the door last, so that whatever the start reads or sends already goes through the fakes. A
// second call in one test drops the keys and output of the first.
void Install_Fake_Door(const std::string& keys, bool local) {
  platform::Reset_Terminal_For_Test();
  door::Door_Reset_For_Test();
  display::Reset_Display();
  // Set after Reset_Display, so that it holds whatever that reset does to the colour state.
  display::Colour_Text.Colour_Codes_On = true;
  platform::Clear_Exit_Steps_For_Test();
  platform::Forced_Draws.clear();
  platform::Push_Hooks(Test_Exit);
  keys_ = keys;
  key_pos_ = 0;
  typed_ahead_.clear();
  output_.clear();
  changes_ = {};
  writes_.clear();
  // Every send succeeds. The bytes and the changes announced with them are kept apart, so a test
  // can hold the announced changes against what Undo_Read_From finds in the bytes.
  door::Current_Line.send = [](const platform::Terminal_Output& output) {
    output_.append(output.bytes);
    changes_ += output.changes;
    return true;
  };
  door::Current_Line.receive = Fake_Receive;
  door::Current_Line.is_socket = [] { return false; };
  // The view is copied into a string of its own, since the bytes behind it need not outlive the
  // call.
  door::Session.Door_Write_Observer = [](std::string_view bytes) { writes_.emplace_back(bytes); };
  door::Door_Start_For_Test(local);
}

void Add_Keys(const std::string& keys) { keys_ += keys; }
void Type_Ahead(const std::string& keys) { typed_ahead_ += keys; }
// Flushes first, so that bytes the kit still holds back are included. The result is a reference to
// the live buffer: a test that compares before and after must take a copy.
std::string& Door_Output() {
  door::Door_Flush();
  return output_;
}
std::vector<std::string>& Door_Writes() { return writes_; }
// The flush comes before the clearing; otherwise bytes written earlier but still held back would
// turn up in the next Door_Output. Scripted keys and type-ahead stay.
void Clear_Door_Output() {
  door::Door_Flush();
  output_.clear();
  writes_.clear();
}
const platform::Terminal_Changes& Door_Changes() {
  door::Door_Flush();
  return changes_;
}

// Works out the weekday itself and installs the fake clock as well. The date stands still while
// waits move the monotonic time, so a test that needs a new day must call this again.
void Set_Fake_Date(int year, int month, int day, int hour, int minute, int second) {
  fake_date_ = platform::Date_Time{year, month, day, Day_Of_Week(year, month, day), hour, minute, second};
  Install_Fake_Clock();
}

uint64_t& Fake_Monotonic_Ms() { return fake_monotonic_; }

void Use_Real_Clock() { platform::Clock = System_Clock(); }

// Catches Program_End alone; any other exception passes through to the test. An end with code 0
// thus stays distinct from a plain return, which gives -1.
int Run_Until_End(const std::function<void()>& fn) {
  platform::Push_Hooks(Test_Exit);
  try {
    fn();
  } catch (const Program_End& end) {
    return end.code;
  }
  return -1;
}

pid_t Start_Child(const std::function<int()>& fn) {
  // Empties the stdio buffers before the fork; text still in them would be copied into the child
  // and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  // The child leaves through _Exit, so it neither returns into the test runner nor runs the exit
  // handlers and static destructors copied from the parent.
  if (pid == 0) std::_Exit(fn());
  return pid;
}

void Expect_Children_Exit_Zero(const std::vector<pid_t>& children) {
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so WIFEXITED is asked first; such a child fails
    // the check too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

std::string Make_Scratch_Install() {
  namespace fs = std::filesystem;
  // A second call in the same test replaces the first directory, so TearDown has just one to
  // remove.
  if (!scratch_root_.empty()) fs::remove_all(scratch_root_);
  std::string pattern = (fs::temp_directory_path() / "drev-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer with a
  // closing zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "cannot make a scratch directory";
  scratch_root_ = buffer.data();
  fs::create_directories(scratch_root_ + "/module");
  fs::create_directories(scratch_root_ + "/varn");
  host::Paths.Igm_Dir = Scratch_Module_Dir();
  host::Paths.Varn_Dir = Scratch_Varn_Dir();
  // Called once both directories stand in host::Paths, since it gets no arguments to work from.
  host::Set_Varn_File_Paths();
  host::Paths.Node_Info_Path = host::Paths.Varn_Dir + "INFO.1";
  door::Session.Door_Node = 1;
  door::Session.Door_Game_Path = Scratch_Varn_Dir();
  return scratch_root_;
}

std::string Scratch_Module_Dir() { return scratch_root_ + "/module/"; }
std::string Scratch_Varn_Dir() { return scratch_root_ + "/varn/"; }

void Write_File(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A missing file reads as an empty string, just as an empty file does; File_There tells the two
// apart.
std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool File_There(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> Render_Screen(const std::string& bytes, int rows, int columns) {
  std::vector<std::string> screen(rows, std::string(columns, ' '));
  int row = 0, col = 0, saved_row = 0, saved_col = 0;
  int top = 0, bottom = rows - 1;
  // True once the last column is filled: the cursor stays there and the wrap waits for the next
  // printable byte. So 80 characters followed by CR LF move down one row, not two.
  bool pending_wrap = false;
  // At the bottom of the scroll region the top row goes and a blank one comes in. After the erase
  // the rows below have moved up by one, so inserting at index bottom puts them back in place. A
  // cursor on the last row below the region stays where it is.
  auto line_feed = [&] {
    if (row == bottom) {
      screen.erase(screen.begin() + top);
      screen.insert(screen.begin() + bottom, std::string(columns, ' '));
    } else if (row < rows - 1) {
      ++row;
    }
  };
  auto clamp = [&] {
    row = std::max(0, std::min(row, rows - 1));
    col = std::max(0, std::min(col, columns - 1));
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b && i + 1 < bytes.size()) {
      char next = bytes[i + 1];
      if (next == '7') { saved_row = row; saved_col = col; ++i; continue; }
      if (next == '8') { row = saved_row; col = saved_col; pending_wrap = false; ++i; continue; }
      if (next != '[') { ++i; continue; }
      size_t j = i + 2;
      std::string params;
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';' || bytes[j] == '?'))
        params += bytes[j++];
      // A sequence cut off at the end of the bytes has no effect, and the rendering stops there.
      if (j >= bytes.size()) break;
      char final = bytes[j];
      // Leaves i on the final byte; the loop's own step then moves past the sequence.
      i = j;
      std::vector<int> args;
      {
        std::string part;
        std::istringstream ps(params);
        while (std::getline(ps, part, ';')) {
          if (!part.empty() && part[0] == '?') part.erase(0, 1);
          args.push_back(part.empty() ? 0 : std::stoi(part));
        }
      }
      // A missing number and a 0 both mean the default. ESC [ 5 ; 10 H gives row 4, column 9
      // counted from 0, and ESC [ H gives 0, 0.
      auto arg = [&](size_t k, int fallback) { return k < args.size() && args[k] > 0 ? args[k] : fallback; };
      pending_wrap = false;
      switch (final) {
        case 'H': case 'f': row = arg(0, 1) - 1; col = arg(1, 1) - 1; clamp(); break;
        case 'A': row -= arg(0, 1); clamp(); break;
        case 'B': row += arg(0, 1); clamp(); break;
        case 'C': col += arg(0, 1); clamp(); break;
        case 'D': col -= arg(0, 1); clamp(); break;
        case 'G': col = arg(0, 1) - 1; clamp(); break;
        case 'd': row = arg(0, 1) - 1; clamp(); break;
        case 's': saved_row = row; saved_col = col; break;
        case 'u': row = saved_row; col = saved_col; break;
        // Without numbers the region is the whole screen again. Setting it also homes the cursor,
        // which is why undoing a region is wrapped in ESC 7 and ESC 8.
        case 'r': top = arg(0, 1) - 1; bottom = arg(1, rows) - 1; row = 0; col = 0; break;
        case 'J': {
          int mode = args.empty() ? 0 : args[0];
          if (mode == 2) {
            // A BBS caller's terminal (ANSI.SYS and its heirs) homes the cursor as well.
            for (auto& line : screen) line.assign(columns, ' ');
            row = col = 0;
          } else if (mode == 0) {
            screen[row].replace(col, columns - col, columns - col, ' ');
            for (int r = row + 1; r < rows; ++r) screen[r].assign(columns, ' ');
          }
          break;
        }
        case 'K': {
          int mode = args.empty() ? 0 : args[0];
          if (mode == 0) screen[row].replace(col, columns - col, columns - col, ' ');
          else if (mode == 2) screen[row].assign(columns, ' ');
          break;
        }
        default: break;  // colours and modes do not change the text
      }
      continue;
    }
    if (c == '\r') { col = 0; pending_wrap = false; continue; }
    if (c == '\n') { line_feed(); pending_wrap = false; continue; }
    if (c == '\b') { if (col > 0) --col; pending_wrap = false; continue; }
    if (c < 0x20) continue;
    if (pending_wrap) {
      col = 0;
      line_feed();
      pending_wrap = false;
    }
    // One byte fills one cell, as in a single-byte code page; a UTF-8 character of three bytes
    // would take three columns.
    screen[row][col] = static_cast<char>(c);
    if (col == columns - 1) pending_wrap = true;
    else ++col;
  }
  return screen;
}

// Six bytes in all. 2007-11-30 gives D7 07, 0B 00, 1E 00, since 2007 is 0x07D7.
std::string Date_Bytes(int year, int month, int day) {
  std::string bytes;
  for (int value : {year, month, day}) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  }
  return bytes;
}

// Follows the sequences as a terminal would and keeps only what is left at the end: a scroll
// region, colours and attributes, and a hidden cursor. ESC 7 and ESC 8 save and restore the
// colours alone, so region and cursor outlast them.
std::string Undo_Read_From(const std::string& bytes) {
  struct Colours {
    int attributes = 0, foreground = 0, background = 0;  // 0: the terminal's own colour
  } colours, saved;
  bool region = false, hidden = false;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    const char kind = bytes[++i];
    if (kind == '7') saved = colours;
    if (kind == '8') colours = saved;
    if (kind != '[') continue;
    size_t end = i + 1;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    if (end == bytes.size()) break;
    std::string parameters = bytes.substr(i + 1, end - i - 1);
    const char final_byte = bytes[end];
    i = end;
    const bool private_mode = !parameters.empty() && parameters[0] == '?';
    if (private_mode) parameters.erase(0, 1);
    // Starts with one 0, so that ESC [ m reads as 0, a full reset, and an empty place between
    // semicolons as 0 too. "1;31" gives 1 and 31.
    std::vector<int> numbers(1, 0);
    for (char c : parameters) {
      if (c == ';')
        numbers.push_back(0);
      else if (c >= '0' && c <= '9')
        numbers.back() = numbers.back() * 10 + (c - '0');
    }
    if (private_mode) {
      if ((final_byte == 'h' || final_byte == 'l') && std::count(numbers.begin(), numbers.end(), 25) > 0)
        hidden = final_byte == 'l';
    } else if (final_byte == 'r') {
      // Set when at least one number is not 0: ESC [ 5 ; 20 r sets a region, ESC [ r takes it
      // away.
      region = std::count(numbers.begin(), numbers.end(), 0) < static_cast<long>(numbers.size());
    } else if (final_byte == 'm') {
      // The numbers work from left to right, so "0;1;31" first resets and then leaves attribute 1
      // and foreground 31 standing.
      for (int n : numbers) {
        if (n == 0) colours = Colours{};
        if (n >= 1 && n <= 9) colours.attributes |= 1 << n;
        if ((n >= 30 && n <= 37) || n == 39) colours.foreground = n == 39 ? 0 : n;
        if ((n >= 40 && n <= 47) || n == 49) colours.background = n == 49 ? 0 : n;
      }
    }
  }
  using platform::Kept;
  const auto on_if = [](bool on) { return on ? Kept::On : Kept::Off; };
  // Foreground 37 and background 40 count as nothing to undo, like the terminal's own colours; any
  // attribute still on needs the undo, whatever the foreground.
  return platform::Undo_Bytes(
      {on_if(region), on_if(colours.attributes != 0 || (colours.foreground != 0 && colours.foreground != 37)),
       on_if(colours.background != 0 && colours.background != 40), on_if(hidden)});
}

// ESC with any other byte after it drops both. A sequence without a final byte swallows the rest
// of the text, while a lone ESC as the last byte is kept.
std::string Strip_Ansi(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size()) {
      if (bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7e)) ++j;
        i = j;
      } else {
        ++i;
      }
      continue;
    }
    out += bytes[i];
  }
  return out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search goes on one place after the last find, so "aa" occurs twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void Door_Test::SetUp() {
  // Must come first: it replaces the settings, host::Paths and the hooks, which the steps below
  // fill in again.
  Reset_Run_State();
  platform::Settings.Delay_Scale = 0;
  fake_monotonic_ = 0;
  Set_Fake_Date(2007, 11, 30);
  Make_Scratch_Install();
  Install_Fake_Door("", false);
}

void Door_Test::TearDown() {
  // Locks are given back while the scratch files are still there, and the real clock returns for
  // whatever runs between tests. The root is emptied at the end so that the next
  // Make_Scratch_Install finds nothing to delete.
  platform::Release_Held_Locks();
  platform::Clear_Exit_Steps_For_Test();
  Use_Real_Clock();
  std::filesystem::remove_all(scratch_root_);
  scratch_root_.clear();
}

}  // namespace test_support
