// The local pager and pause of the sysop modes, on a local console whose keys come from
// a file and whose screen goes into one.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/sysop/pager.h"
#include "platform/process/exit_steps.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"
#include "support/test_support.h"

namespace {

using test_support::Door_Test;

// The local console of a sysop mode, standard input from a file of keys and standard
// output into a file, for the length of one test.
class Local_Console {
 public:
  // Swaps descriptors 0 and 1 of the whole process, so the console has to exist before the pager
  // is called, and only one should be alive at a time.
  explicit Local_Console(const std::string& keys) {
    const std::string dir = test_support::Scratch_Module_Dir();
    keys_path_ = dir + ".keys";
    out_path_ = dir + ".screen";
    test_support::Write_File(keys_path_, keys);
    // Text still buffered for the real standard output would otherwise be written into the screen
    // file after the swap.
    std::fflush(stdout);
    saved_in_ = dup(0);
    saved_out_ = dup(1);
    const int in = open(keys_path_.c_str(), O_RDONLY);
    const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    // Descriptors 0 and 1 keep the files open by themselves now; the first handles would only
    // leak.
    close(in);
    close(out);
    platform::Reset_Terminal_For_Test();
  }
  // Puts the real descriptors back even when a failed assertion leaves the test before Output() is
  // called.
  ~Local_Console() { Restore(); }

  // Everything the program wrote to its screen.
  std::string Output() {
    // Ends the redirection before reading, because Restore() also flushes the last screen text
    // into the file. Pager calls after this no longer reach the console's files.
    Restore();
    return test_support::Read_File(out_path_);
  }

 private:
  void Restore() {
    // A negative saved_out_ marks the console as already restored, so the destructor does nothing
    // after Output().
    if (saved_out_ < 0) return;
    // Must come while descriptor 1 still leads to the screen file, or the pending text would go to
    // the real output.
    platform::Screen_Flush();
    dup2(saved_in_, 0);
    dup2(saved_out_, 1);
    close(saved_in_);
    close(saved_out_);
    saved_in_ = saved_out_ = -1;
    platform::Reset_Terminal_For_Test();
  }
  std::string keys_path_, out_path_;
  int saved_in_ = -1, saved_out_ = -1;
};

std::string Rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The rendered rows down to the last one holding anything.
std::vector<std::string> Shown_Rows(const std::string& bytes) {
  std::vector<std::string> rows;
  // Only trailing spaces and trailing empty rows are dropped; an empty row between two filled ones
  // stays and counts in the expected rows.
  for (const std::string& row : test_support::Render_Screen(bytes)) rows.push_back(Rstrip(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::string Numbered_Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class Text_File_Test : public Door_Test {
 protected:
  std::string File_With(int lines) {
    const std::string name = test_support::Scratch_Module_Dir() + "DREV-USE.TXT";
    test_support::Write_File(name, Numbered_Lines(lines));
    return name;
  }
};

// The key file is empty, so this also shows that 22 lines ask for no key: a pause would find the
// input at its end and end the run.
TEST_F(Text_File_Test, TwentyTwoLinesNeedNoPause) {
  const std::string name = File_With(22);
  Local_Console console("");
  sysop::Show_Text_File(name);
  const std::string out = console.Output();
  EXPECT_EQ(out.find("<PAUSE>"), std::string::npos);
  const auto rows = Shown_Rows(out);
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[0], " line 1");
  EXPECT_EQ(rows[21], " line 22");
  // The announcement is wiped by the first screen clear and never reaches the rendered rows, so it
  // is looked for in the raw bytes before that clear.
  const std::string before_clear = out.substr(0, out.find("\x1b[2J"));
  EXPECT_NE(before_clear.find(" \r\n     Displaying data file in 6 seconds: \r\n       Name of file:  " + name +
                              " \r\n"),
            std::string::npos);
  EXPECT_NE(out.find("line 22\r\n  \r\n"), std::string::npos);
}

// The pause comes as soon as the 23rd line is out, whether or not another follows. With exactly 23
// lines the second page therefore has its two head rows and no data.
TEST_F(Text_File_Test, TwentyThreeLinesPauseAfterTheLastAndShowAnEmptySecondPage) {
  const std::string name = File_With(23);
  Local_Console console("x");
  sysop::Show_Text_File(name);
  const std::string out = console.Output();
  EXPECT_NE(out.find(" line 23\r\n  Ready to display next screen of data ...\r\n     <PAUSE> \r\n"),
            std::string::npos);
  const auto rows = Shown_Rows(out);
  const std::vector<std::string> expected = {"     Displaying remaining data from:", "     " + name + ":"};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(out.substr(out.rfind("from: ")), "from: \r\n     " + name + ":\r\n \r\n  \r\n");
}

TEST_F(Text_File_Test, TwentyFourLinesShowTheLastUnderTheSecondPageHead) {
  const std::string name = File_With(24);
  Local_Console console("x");
  sysop::Show_Text_File(name);
  const auto rows = Shown_Rows(console.Output());
  const std::vector<std::string> expected = {
      "     Displaying remaining data from:", "     " + name + ":", "", " line 24"};
  EXPECT_EQ(rows, expected);
}

TEST_F(Text_File_Test, LaterPagesHoldTwentyOneLines) {
  const std::string name = File_With(23 + 21 + 1);
  Local_Console console("xy");
  sysop::Show_Text_File(name);
  const std::string out = console.Output();
  EXPECT_EQ(test_support::Count(out, "<PAUSE>"), 2u);
  EXPECT_NE(out.find(" line 44\r\n  Ready to display next screen"), std::string::npos);
  const auto rows = Shown_Rows(out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], " line 45");
}

TEST_F(Text_File_Test, LinesAreShownWithoutTheirCodesAndControlBytes) {
  const std::string name = test_support::Scratch_Module_Dir() + "CODES.TXT";
  // Colour codes such as `! and ~C0F vanish, while control bytes turn into question marks. The
  // escape byte is one of them, so the file's own [2J is shown as text and cannot clear the
  // screen.
  test_support::Write_File(name, "`!Bright ~C0Ffellow\r\nbell\x07here\x1b[2J\r\n");
  Local_Console console("");
  sysop::Show_Text_File(name);
  const std::string out = console.Output();
  EXPECT_NE(out.find(" Bright fellow\r\n bell?here?[2J\r\n"), std::string::npos) << out;
}

TEST_F(Text_File_Test, MissingFileIsReportedWithoutPaging) {
  const std::string name = test_support::Scratch_Module_Dir() + "NOPE.TXT";
  Local_Console console("");
  sysop::Show_Text_File(name);
  EXPECT_EQ(console.Output(), "  Could not locate file " + name + " for display.\r\n  Searched for:  " + name +
                                  "\r\n  \r\n");
}

TEST_F(Text_File_Test, DeveloperDirectoriesLengthenTheLastWait) {
  const std::string name = test_support::Scratch_Module_Dir() + "NOPE.TXT";
  {
    // The inner block ends the first console before the second one takes over the descriptors.
    Local_Console console("");
    const uint64_t start = test_support::Fake_Monotonic_Ms();
    platform::Settings.Delay_Scale = 1;
    sysop::Show_Text_File(name);
    EXPECT_EQ(test_support::Fake_Monotonic_Ms() - start, 3000u);
  }
  // The module directory is listed second and without its closing slash, so neither its place in
  // the list nor the slash may matter. The match lengthens the wait from 3000 to 5000 ms.
  platform::Settings.Developer_Dirs = {"/elsewhere/", test_support::Scratch_Module_Dir().substr(
                                                 0, test_support::Scratch_Module_Dir().size() - 1)};
  host::Paths.Igm_Dir = display::Upper_Str(host::Paths.Igm_Dir);  // letter case does not matter
  Local_Console console("");
  const uint64_t start = test_support::Fake_Monotonic_Ms();
  sysop::Show_Text_File(name);
  EXPECT_EQ(test_support::Fake_Monotonic_Ms() - start, 5000u);
}

TEST_F(Text_File_Test, PauseWaitsForOneKey) {
  Local_Console console("ab");
  sysop::Pause_Screen();
  // The whole output is compared, so the key pressed must not be echoed.
  EXPECT_EQ(console.Output(), "     <PAUSE> \r\n");
}

// An empty key file reads as end of input at once. The pause then has to end the program, with
// code 0, instead of waiting for a key that cannot come.
TEST_F(Text_File_Test, PauseEndsTheRunWhenTheKeyboardIsGone) {
  Local_Console console("");
  EXPECT_EQ(test_support::Run_Until_End([] { sysop::Pause_Screen(); }), 0);
}

}  // namespace
