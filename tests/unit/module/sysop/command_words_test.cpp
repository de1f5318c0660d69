// The table of command words: each word finds its own command, and only a whole word does.
#include "module/sysop/command_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Command_Words, EachWordFindsItsOwnCommandAndOnlyAWholeWordDoes) {
  for (const sysop::Command_Word& command : sysop::Command_Words) {
    SCOPED_TRACE(command.Word);
    EXPECT_EQ(sysop::Find_Command_Word(command.Word), &command);
    EXPECT_EQ(std::string(command.Log_Name), command.Word);
    EXPECT_EQ(std::string(command.Usage_Line).rfind(std::string("  DREVMOOR ") + command.Word + " ", 0), 0u);
    EXPECT_EQ(command.Holds_Run_Log, std::string(command.Word) == "REPORT");
  }
  // The entry upper-cases the word first; what is left over is none of them.
  for (const char* word : {"INSTALLX", "INSTAL", "REPORT ", "", "install", "/N1"})
    EXPECT_EQ(sysop::Find_Command_Word(word), nullptr) << word;
}

}  // namespace
