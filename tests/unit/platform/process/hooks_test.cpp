// The registry of the run's hooks: which entries run for each kind and in what order, an
// entry pushed twice or popped from the middle, a close that pops its own entry, and the
// file error handed down from entry to entry to standard error.
#include "platform/process/hooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

std::string trace;

constexpr platform::Hooks Oldest{.before_wait = [] { trace += "1b"; },
                                 .after_wait = [] { trace += "1a"; },
                                 .show_file_error = [](const std::string& m) { trace += "1:" + m; },
                                 .close_screen = [] { trace += "1c"; },
                                 .give_terminal_back = [] { trace += "1t"; }};
constexpr platform::Hooks Middle{.before_wait = [] { trace += "2b"; },
                                 .show_file_error = [](const std::string& m) {
                                   trace += "2:" + m + " ";
                                   platform::Pass_File_Error_On(Middle, m);
                                 }};
constexpr platform::Hooks Newest{.after_wait = [] { trace += "3a"; },
                                 .close_screen = [] { trace += "3c"; },
                                 .give_terminal_back = [] { trace += "3t"; }};
// Closes by popping its own entry, as the dialogs do.
constexpr platform::Hooks Self_Popping{.close_screen = [] {
  trace += "Pc";
  platform::Pop_Hooks(Self_Popping);
}};
// Closes by popping an older entry.
constexpr platform::Hooks Oldest_Popping{.close_screen = [] {
  trace += "Oc";
  platform::Pop_Hooks(Oldest);
}};

class Hooks_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = platform::Hooks_Registry;
    platform::Hooks_Registry = {};
    trace.clear();
  }
  void TearDown() override { platform::Hooks_Registry = saved; }
  platform::Hooks_Registry_State saved;
};

TEST_F(Hooks_Test, EveryEntryOfAKindRunsTheNewestFirstAndTheNewestAloneWhereOneIsMeant) {
  platform::Push_Hooks(Oldest);
  platform::Push_Hooks(Middle);
  platform::Push_Hooks(Newest);
  platform::Push_Hooks(Oldest);  // already there: it keeps its place and runs once
  struct Case {
    void (*run)();
    const char* trace;
  } cases[] = {
      {platform::Run_Before_Wait, "2b1b"},
      {platform::Run_After_Wait, "3a1a"},
      {platform::Run_Close_Screens, "3c1c"},
      {platform::Run_Give_Terminal_Back, "3t"},
  };
  for (const Case& c : cases) {
    trace.clear();
    c.run();
    EXPECT_EQ(trace, c.trace);
  }
  // Popped from the middle: the others keep their order.
  platform::Pop_Hooks(Middle);
  platform::Pop_Hooks(Middle);  // not there any more: nothing
  trace.clear();
  platform::Run_Before_Wait();
  platform::Run_After_Wait();
  EXPECT_EQ(trace, "1b3a1a");
  platform::Pop_Hooks(Newest);
  trace.clear();
  platform::Run_Give_Terminal_Back();
  EXPECT_EQ(trace, "1t");
}

TEST_F(Hooks_Test, EntriesPoppedWhileTheScreensCloseNeitherStopTheWalkNorRunTwice) {
  platform::Push_Hooks(Oldest);
  platform::Push_Hooks(Self_Popping);
  platform::Push_Hooks(Newest);
  platform::Run_Close_Screens();
  EXPECT_EQ(trace, "3cPc1c");
  EXPECT_EQ(platform::Hooks_Registry.entries.size(), 2u);
  // An entry below the one closing goes: the walk goes on below the closing one, once.
  trace.clear();
  platform::Push_Hooks(Oldest_Popping);
  platform::Run_Close_Screens();
  EXPECT_EQ(trace, "Oc3c");
}

// What goes to standard error while fn runs.
template <class Fn>
std::string Standard_Error_Of(Fn fn) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0);
  const int saved_fd = dup(2);
  dup2(fds[1], 2);
  fn();
  dup2(saved_fd, 2);
  close(saved_fd);
  close(fds[1]);
  std::string bytes;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  return bytes;
}

TEST_F(Hooks_Test, AFileErrorGoesToTheNewestEntryThatShowsOneAndDownFromThere) {
  EXPECT_EQ(Standard_Error_Of([] { platform::Show_File_Error("alone"); }), "alone\n");
  platform::Push_Hooks(Oldest);
  platform::Push_Hooks(Middle);
  platform::Push_Hooks(Newest);  // shows none: the walk goes past it
  EXPECT_EQ(Standard_Error_Of([] { platform::Show_File_Error("x"); }), "");
  EXPECT_EQ(trace, "2:x 1:x");
  // Passed on from the oldest, it reaches standard error; from an entry not there, the newest.
  trace.clear();
  EXPECT_EQ(Standard_Error_Of([] { platform::Pass_File_Error_On(Oldest, "y"); }), "y\n");
  platform::Pass_File_Error_On(Self_Popping, "z");
  EXPECT_EQ(trace, "2:z 1:z");
}

}  // namespace
