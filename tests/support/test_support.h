// Test support: a fake door line (scripted keys in, bytes out), a fake clock, a
// scratch installation on disk, a small screen model for sent bytes, and a way to
// run code that ends the program.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/terminal_changes.h"

namespace test_support {

// Thrown by the tests' final exit (a hook of the registry).
struct Program_End {
  int code;
};

// Resets the kit, the display layer, the exit steps and forced draws, and installs the
// fake line with the given keys. Only a read that waits receives them; when they run out,
// a read with a time-out lets that time pass on the fake clock, one without hangs up.
void Install_Fake_Door(const std::string& keys, bool local = false);
void Add_Keys(const std::string& keys);
// Keys that are already waiting when the program next looks (typed ahead): a poll of
// the line sees them, and Flush_Keys throws them away.
void Type_Ahead(const std::string& keys);
std::string& Door_Output();               // every byte sent so far
std::vector<std::string>& Door_Writes();  // one entry per Door_Write / Door_Write_Line
void Clear_Door_Output();
// What the kit said the output it sent so far leaves changed on the caller's terminal.
const platform::Terminal_Changes& Door_Changes();

// The fake clock: a fixed date and time; monotonic time moves only with waits.
void Set_Fake_Date(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
uint64_t& Fake_Monotonic_Ms();
void Use_Real_Clock();

// Runs fn; gives the exit code when the program ended inside it, -1 when fn returned.
int Run_Until_End(const std::function<void()>& fn);

// Runs fn in a child process, which ends with fn's result as its exit code.
pid_t Start_Child(const std::function<int()>& fn);
// Waits for each of the children; every one must have exited with code 0.
void Expect_Children_Exit_Zero(const std::vector<pid_t>& children);

// A fresh directory with "module/" and "varn/" inside; sets host::Paths (the two directories
// and the VARN file paths) to them. Removed at the end of the test run.
std::string Make_Scratch_Install();
std::string Scratch_Module_Dir();  // with its trailing separator
std::string Scratch_Varn_Dir();
void Write_File(const std::string& path, const std::string& bytes);
std::string Read_File(const std::string& path);
bool File_There(const std::string& path);

// An 80 x 25 screen after the given bytes as a BBS caller's ANSI terminal shows them
// (cursor moves, clears that also home the cursor, CR, LF, wrap after column 80; colours
// ignored). One string per row, trailing blanks kept.
std::vector<std::string> Render_Screen(const std::string& bytes, int rows = 25, int columns = 80);
// The bytes without any ESC [ ... sequence: the visible text and line ends.
std::string Strip_Ansi(const std::string& bytes);
// The bytes that undo what the given bytes leave changed on a terminal, read from the
// sequences it obeys (SGR, DECSTBM, the cursor's visibility, DECSC and DECRC): the reference
// that what the program records of its output is held to.
std::string Undo_Read_From(const std::string& bytes);
// The undo bytes of each thing output can leave changed, and one step of a table of output
// steps with the undo bytes that the output up to it needs.
inline const std::string Region_Undone = "\x1b" "7\x1b[r\x1b" "8";
inline const std::string Colours_Undone = "\x1b[0m";
inline const std::string Cursor_Undone = "\x1b[?25h";
struct Undo_Step {
  const char* name;
  void (*action)();
  std::string undo;
};
// Empty when every piece stands in text in the order given (each at or after the one before);
// else the first piece that does not.
template <class Pieces>
std::string First_Out_Of_Order(const std::string& text, const Pieces& pieces) {
  size_t last = 0;
  for (const auto& piece : pieces) {
    const size_t at = text.find(piece, last);
    if (at == std::string::npos) return std::string(piece);
    last = at;
  }
  return "";
}
// A date as DREVTIME.DAT holds it: year, month and day, 16 bits each, low byte first.
std::string Date_Bytes(int year, int month, int day);
// How often part occurs in text (overlapping occurrences count).
size_t Count(const std::string& text, const std::string& part);

// Base fixture: a fake door with no keys, the fake clock on 2007-11-30, no waits, a
// scratch installation, and every module's state reset.
class Door_Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace test_support
