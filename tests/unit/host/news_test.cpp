// The daily news: the shape of an entry (optional lines 3 and 4, the death code line),
// the header and notice of a new LOGNOW.TXT, and the lock given back afterwards.
#include "host/news.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/paths.h"
#include "platform/files/dos_errors.h"
#include "platform/files/fault_injection.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"

#include "support/test_support.h"

namespace {

using test_support::Read_File;
using test_support::Write_File;

const std::string Closing_Rule =
    "     `@-`2=`@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=     "
    "`@-`2=`@-`2=`@-`2=\r\n";

class News_Test : public test_support::Door_Test {
 protected:
  std::string News() { return test_support::Scratch_Varn_Dir() + "LOGNOW.TXT"; }
};

TEST_F(News_Test, EntryLines) {
  struct Case {
    const char* line_3;
    const char* line_4;
    uint8_t death_code;
    std::string added;
  } cases[] = {
      {" ", " ", 0, " \r\nOne\r\nTwo\r\n" + Closing_Rule},
      {"Three", " ", 0, " \r\nOne\r\nTwo\r\nThree\r\n" + Closing_Rule},
      {" ", "Four", 0, " \r\nOne\r\nTwo\r\nFour\r\n" + Closing_Rule},
      {"Three", "Four", 0, " \r\nOne\r\nTwo\r\nThree\r\nFour\r\n" + Closing_Rule},
      {"  ", " ", 0, " \r\nOne\r\nTwo\r\n  \r\n" + Closing_Rule},
      {"Three", " ", 7,
       " \r\nOne\r\nTwo\r\nThree\r\n**** Death_Code value is:  7\r\n" + Closing_Rule},
      {" ", " ", 200, " \r\nOne\r\nTwo\r\n**** Death_Code value is:  200\r\n" + Closing_Rule},
  };
  for (const auto& c : cases) {
    Write_File(News(), "earlier\r\n");
    host::Write_News_Entry(c.death_code, "One", "Two", c.line_3, c.line_4);
    EXPECT_EQ(Read_File(News()), "earlier\r\n" + c.added)
        << "'" << c.line_3 << "' '" << c.line_4 << "' " << int(c.death_code);
    EXPECT_FALSE(test_support::File_There(test_support::Scratch_Varn_Dir() + "LOGNOW.TXX"));
  }
  EXPECT_EQ(test_support::Door_Output(), "") << "an existing file is not announced";
}

TEST_F(News_Test, MissingFileIsCreatedWithItsHeaderAndThePlayerIsTold) {
  host::Write_News_Entry(0, "`%Somebody `@died.", "`0Sad.", " ", " ");

  const std::string header =
      "`2  The Daily Happenings....\r\n"
      "`0-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\r\n";
  EXPECT_EQ(host::News_File_Header(), header);
  EXPECT_EQ(Read_File(News()), header + " \r\n`%Somebody `@died.\r\n`0Sad.\r\n" + Closing_Rule);

  const std::string seen = test_support::Strip_Ansi(test_support::Door_Output());
  EXPECT_NE(seen.find("  The Drevmoor Castle Notice:  Finished creating LOGNOW.TXT VARN data file.\r\n"
                      "  The IGM could not locate it, so a blank VARN News file was created.\r\n"),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find("    File used:  " + host::Paths.News_Path + "."), std::string::npos) << seen;

  // The next entry goes to the end; no second header, no second notice.
  test_support::Clear_Door_Output();
  host::Write_News_Entry(0, "`%Somebody `@died.", "`0Sad.", " ", " ");
  EXPECT_EQ(Read_File(News()), header + std::string(" \r\n`%Somebody `@died.\r\n`0Sad.\r\n") +
                                   Closing_Rule + " \r\n`%Somebody `@died.\r\n`0Sad.\r\n" + Closing_Rule);
  EXPECT_EQ(test_support::Door_Output(), "");
}

// Several nodes write entries at once, starting while LOGNOW.TXT is missing: one of them
// creates it, none empties it again, and every entry stays whole.
TEST_F(News_Test, EntriesOfSeveralNodesNeverInterleaveAndNoneIsLost) {
  constexpr int Nodes = 3;
  constexpr int Entries = 40;
  std::fflush(nullptr);
  std::vector<pid_t> children;
  for (int node = 0; node < Nodes; ++node) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      platform::Clock.monotonic_ms = [] { return uint64_t{0}; };
      platform::Clock.sleep_ms = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
      for (int i = 0; i < Entries; ++i) {
        const std::string tag = "node " + std::to_string(node) + " entry " + std::to_string(i);
        host::Write_News_Entry(0, tag + " first", tag + " second", " ", " ");
      }
      std::_Exit(0);
    }
    children.push_back(pid);
  }
  ASSERT_NO_FATAL_FAILURE(test_support::Expect_Children_Exit_Zero(children));

  std::vector<std::string> lines;
  ASSERT_EQ(platform::Read_Text_Lines(News(), lines), platform::Dos_Ok);
  ASSERT_EQ(lines.size(), 2u + 4u * Nodes * Entries);
  EXPECT_EQ(platform::Dos_Lines({lines[0], lines[1]}), host::News_File_Header());
  std::vector<int> next(Nodes, 0);
  for (size_t at = 2; at + 3 < lines.size(); at += 4) {
    ASSERT_EQ(lines[at], " ") << at;
    int node = lines[at + 1].size() > 5 ? lines[at + 1][5] - '0' : -1;
    ASSERT_TRUE(node >= 0 && node < Nodes) << lines[at + 1];
    const std::string tag = "node " + std::to_string(node) + " entry " + std::to_string(next[node]++);
    EXPECT_EQ(lines[at + 1], tag + " first");
    EXPECT_EQ(lines[at + 2], tag + " second");
    EXPECT_EQ(lines[at + 3] + "\r\n", Closing_Rule);
  }
  for (int node = 0; node < Nodes; ++node) EXPECT_EQ(next[node], Entries) << node;
}

// The disk fills during an append: what got written is cut away again, so the file never ends
// inside an entry (the next node's entry would be glued onto the half), and the file error
// ends the program as before, with the lock given back.
TEST_F(News_Test, AnEntryThatDoesNotFitLeavesTheNewsAsItWas) {
  const std::string before = "`2  The Daily Happenings....\r\n \r\nAn earlier entry\r\n" + Closing_Rule;
  auto entry = [] { host::Write_News_Entry(0, "A line long enough to fill the last free block", "Two", " ", " "); };
  // Which call is the append's write: the calls of one entry, logged.
  Write_File(News(), before);
  const std::string log = test_support::Scratch_Module_Dir() + "calls.log";
  platform::Faults.Log_Fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_EQ(test_support::Run_Until_End(entry), -1);
  close(platform::Faults.Log_Fd);
  platform::Faults = platform::Fault_State{};
  std::vector<std::string> calls;
  ASSERT_EQ(platform::Read_Text_Lines(log, calls), platform::Dos_Ok);
  long write_call = 0;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].find(" write ") != std::string::npos && calls[i].find("LOGNOW.TXT ") != std::string::npos) write_call = long(i) + 1;
  ASSERT_GT(write_call, 0);

  Write_File(News(), before);
  platform::Faults.Mode = platform::Fault_Mode::No_Space;
  platform::Faults.At = write_call;
  EXPECT_EQ(test_support::Run_Until_End(entry), platform::Dos_Write_Error);
  EXPECT_EQ(Read_File(News()), before);
  EXPECT_FALSE(test_support::File_There(test_support::Scratch_Varn_Dir() + "LOGNOW.TXX"));
}

}  // namespace
