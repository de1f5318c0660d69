// The shared file operations: the two kinds of existence, erasing, the copy of a data file
// that never overwrites and never leaves a part behind, the line added to a text file, and
// the append and the create-if-missing under the file's lock.
#include "platform/files/file_ops.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace {

class File_Ops_Test : public test_support::Door_Test {};

TEST_F(File_Ops_Test, PathExistsAndEraseFile) {
  const std::string dir = test_support::Scratch_Module_Dir();
  test_support::Write_File(dir + "DREVPLAY.DAT", "x");
  EXPECT_TRUE(platform::Path_Exists(dir + "DREVPLAY.DAT"));
  EXPECT_TRUE(platform::Path_Exists(dir + "drevplay.dat"));  // letter case is not a DOS name's
  EXPECT_TRUE(platform::Path_Exists(dir + "DREV*.DAT"));
  EXPECT_TRUE(platform::Path_Exists(test_support::Scratch_Varn_Dir()));
  EXPECT_FALSE(platform::Path_Exists(dir + "DREVBACK.DAT"));

  EXPECT_EQ(platform::Erase_File(dir + "DREVBACK.DAT"), 255);
  EXPECT_TRUE(test_support::File_There(dir + "DREVPLAY.DAT"));
  EXPECT_EQ(platform::Erase_File(dir + "DREVPLAY.DAT"), 0);
  EXPECT_FALSE(test_support::File_There(dir + "DREVPLAY.DAT"));
  EXPECT_EQ(platform::Erase_File(dir + "DREVPLAY.DAT"), 255);
}

TEST_F(File_Ops_Test, CopyDataFileCopiesWholeAndNeverOverwrites) {
  const std::string dir = test_support::Scratch_Module_Dir();
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  test_support::Write_File(dir + "DREVPLAY.DAT", bytes);

  platform::Copy_Data_File(dir + "DREVPLAY.DAT", dir + "DREVBACK.DAT");
  EXPECT_EQ(test_support::Read_File(dir + "DREVBACK.DAT"), bytes);

  test_support::Write_File(dir + "OLD.DAT", "keep me");
  platform::Copy_Data_File(dir + "DREVPLAY.DAT", dir + "OLD.DAT");
  EXPECT_EQ(test_support::Read_File(dir + "OLD.DAT"), "keep me");

  platform::Copy_Data_File(dir + "MISSING.DAT", dir + "NEW.DAT");
  EXPECT_FALSE(test_support::File_There(dir + "NEW.DAT"));

  // Nothing but the three files: no temporary copy is left lying about.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 3);
}

TEST_F(File_Ops_Test, AddLineToFileStartsNewOrAppendsWithCrLf) {
  const std::string name = test_support::Scratch_Module_Dir() + "DREVEDIT.CFG";
  platform::Add_Line_To_File("C:\\DREV\\", name, true);
  EXPECT_EQ(test_support::Read_File(name), "C:\\DREV\\\r\n");
  platform::Add_Line_To_File("second", name, false);
  EXPECT_EQ(test_support::Read_File(name), "C:\\DREV\\\r\nsecond\r\n");
  platform::Add_Line_To_File("fresh", name, true);
  EXPECT_EQ(test_support::Read_File(name), "fresh\r\n");
}

TEST_F(File_Ops_Test, AppendLockedAddsTheBytesAndGivesTheLockBack) {
  const std::string name = test_support::Scratch_Varn_Dir() + "LOGNOW.TXT";
  platform::Append_Locked(name, "one\r\n");
  platform::Append_Locked(name, "two\r\n");
  EXPECT_EQ(test_support::Read_File(name), "one\r\ntwo\r\n");
  EXPECT_FALSE(test_support::File_There(test_support::Scratch_Varn_Dir() + "LOGNOW.TXX"));
}

// Only a name with no entry at all is made. An entry that File_Exists turns down (a directory,
// a file that does not open for reading) still holds what another program put there.
TEST_F(File_Ops_Test, CreateLockedIfMissingMakesOnlyAMissingFile) {
  const std::string dir = test_support::Scratch_Varn_Dir();
  const std::string blank = ";blank\r\n";

  EXPECT_TRUE(platform::Create_Locked_If_Missing(dir + "3RDPARTY.DAT", blank));
  EXPECT_EQ(test_support::Read_File(dir + "3RDPARTY.DAT"), blank);
  EXPECT_FALSE(test_support::File_There(dir + "3RDPARTY.DAX"));

  test_support::Write_File(dir + "LOGNOW.TXT", "the day's news\r\n");
  EXPECT_FALSE(platform::Create_Locked_If_Missing(dir + "LOGNOW.TXT", blank));
  EXPECT_EQ(test_support::Read_File(dir + "LOGNOW.TXT"), "the day's news\r\n");
  EXPECT_FALSE(test_support::File_There(dir + "LOGNOW.TXX"));

  std::filesystem::create_directory(dir + "INFO.1");
  ASSERT_FALSE(platform::File_Exists(dir + "INFO.1"));
  EXPECT_FALSE(platform::Create_Locked_If_Missing(dir + "INFO.1", blank));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "INFO.1"));

  // A socket never opens for reading, not even for root; a whole-file write would rename its
  // blank copy over it.
  const std::string socket_name = dir + "INFO.2";
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_name.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socket_name.c_str(), socket_name.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
  ASSERT_FALSE(platform::File_Exists(socket_name));
  EXPECT_FALSE(platform::Create_Locked_If_Missing(socket_name, blank));
  EXPECT_TRUE(std::filesystem::is_socket(socket_name));
}

}  // namespace
