// Who this process is: its id (a forked child is another process), and the program it runs.
#include "platform/process/process_identity.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Process_Identity_Test, ProgramPathNamesTheRunningExecutable) {
  std::string path = platform::Program_Path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_TRUE(std::filesystem::exists(path));
  // The module's directory: everything up to and including the last separator, the file
  // name left out.
  const std::string directory = platform::Program_Directory();
  EXPECT_EQ(directory, path.substr(0, path.find_last_of('/') + 1));
  EXPECT_LT(directory.size(), path.size()) << path;
}

// The identity is kept for the run; a forked child works out its own.
TEST(Process_Identity_Test, AForkedChildIsAnotherProcess) {
  EXPECT_EQ(platform::Process_Id(), getpid());
  const platform::Process_Identity parent = platform::This_Process();
  EXPECT_TRUE(platform::On_This_Machine(parent));
  EXPECT_EQ(platform::State_Of(parent), platform::Process_State::running);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const platform::Process_Identity& me = platform::This_Process();
    const bool ok = platform::Process_Id() == getpid() && me.pid == getpid() && me.host == parent.host &&
                    me.boot == parent.boot && !(me == parent);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  platform::Process_Identity ended = parent;
  ended.pid = child;  // reaped: no such process any more
  EXPECT_EQ(platform::State_Of(ended), platform::Process_State::gone);
  EXPECT_EQ(platform::Process_Id(), getpid());
}

}  // namespace
