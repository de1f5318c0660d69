// The named file operations: the kinds of existence and wildcards, deletion, the copy of a
// data file that never overwrites and never leaves a part behind, the line added to a text
// file, and the append and the create-if-missing under the file's lock.
#include "platform/files/file_ops.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files/dos_errors.h"
#include "platform/files/whole_files.h"
#include "support/test_support.h"
#include "unit/platform/files/scratch_dir.h"

namespace {

class File_Ops_Test : public test_support::Door_Test {};

TEST_F(File_Ops_Test, PathExistsAndDeleteFile) {
  const std::string dir = test_support::Scratch_Module_Dir();
  test_support::Write_File(dir + "DREVPLAY.DAT", "x");
  EXPECT_TRUE(platform::Path_Exists(dir + "DREVPLAY.DAT"));
  EXPECT_TRUE(platform::Path_Exists(dir + "drevplay.dat"));  // letter case is not a DOS name's
  EXPECT_TRUE(platform::Path_Exists(dir + "DREV*.DAT"));
  EXPECT_TRUE(platform::Path_Exists(test_support::Scratch_Varn_Dir()));
  EXPECT_FALSE(platform::Path_Exists(dir + "DREVBACK.DAT"));

  EXPECT_EQ(platform::Delete_File(dir + "DREVBACK.DAT"), platform::Dos_File_Not_Found);
  EXPECT_TRUE(test_support::File_There(dir + "DREVPLAY.DAT"));
  EXPECT_EQ(platform::Delete_File(dir + "DREVPLAY.DAT"), platform::Dos_Ok);
  EXPECT_FALSE(test_support::File_There(dir + "DREVPLAY.DAT"));
  EXPECT_EQ(platform::Delete_File(dir + "DREVPLAY.DAT"), platform::Dos_File_Not_Found);

  // A copy of VARN's list as REMOVE deletes it, in another letter case; a missing one, or one
  // in a missing directory, is no file error.
  test_support::Write_File(dir + "3RDPARTY.BAK", "the list");
  EXPECT_EQ(platform::Delete_File(dir + "3rdparty.bak"), platform::Dos_Ok);
  EXPECT_FALSE(test_support::File_There(dir + "3RDPARTY.BAK"));
  EXPECT_EQ(platform::Delete_File(dir + "3RDPARTY.BAK"), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Delete_File(dir + "NO-DIR/3RDPARTY.BAK"), platform::Dos_Path_Not_Found);
}

TEST_F(File_Ops_Test, CopyDataFileCopiesWholeAndNeverOverwrites) {
  const std::string dir = test_support::Scratch_Module_Dir();
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  test_support::Write_File(dir + "DREVPLAY.DAT", bytes);

  platform::Copy_File(dir + "DREVPLAY.DAT", dir + "DREVBACK.DAT", platform::Destination::kept);
  EXPECT_EQ(test_support::Read_File(dir + "DREVBACK.DAT"), bytes);

  test_support::Write_File(dir + "OLD.DAT", "keep me");
  platform::Copy_File(dir + "DREVPLAY.DAT", dir + "OLD.DAT", platform::Destination::kept);
  EXPECT_EQ(test_support::Read_File(dir + "OLD.DAT"), "keep me");

  platform::Copy_File(dir + "MISSING.DAT", dir + "NEW.DAT", platform::Destination::kept);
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

TEST_F(File_Ops_Test, AppendLinesAddsTheLinesAndGivesTheLockBack) {
  const std::string name = test_support::Scratch_Varn_Dir() + "LOGNOW.TXT";
  platform::Append_Lines({"one"}, name);
  platform::Append_Lines({"two", "", "three"}, name);
  EXPECT_EQ(test_support::Read_File(name), "one\r\ntwo\r\n\r\nthree\r\n");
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

class File_Ops_Names_Test : public test_support::Scratch_Dir_Test {};

TEST_F(File_Ops_Names_Test, ExistenceReadabilityAndWildcards) {
  std::filesystem::create_directories(root + "Sub");
  test_support::Write_File(root + "DrevPlay.Dax", "");
  test_support::Write_File(root + "notes", "");
  EXPECT_TRUE(platform::Path_Exists(root + "DREVPLAY.DAX"));
  EXPECT_TRUE(platform::Path_Exists(root + "SUB"));
  EXPECT_FALSE(platform::Path_Exists(root + "DREVPLAY.DAT"));
  EXPECT_TRUE(platform::File_Exists(root + "drevplay.dax"));
  EXPECT_FALSE(platform::File_Exists(root + "SUB"));  // a directory is no readable file
  EXPECT_FALSE(platform::File_Exists(root + "NONE"));
  EXPECT_TRUE(platform::Is_Directory(root + "sub"));
  EXPECT_FALSE(platform::Is_Directory(root + "NOTES"));

  struct Case {
    const char* pattern;
    bool found;
  } cases[] = {
      {"*.DAX", true}, {"DREV????.DAX", true}, {"DREV???.DAX", false}, {"*.DAT", false},
      {"D*X", true},   {"NOTES.*", true},      {"*", true},            {"?OTES", true},
      {"Q*", false},   {"S?B", true},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Path_Exists(root + c.pattern), c.found) << c.pattern;
  EXPECT_FALSE(platform::Path_Exists(root + "NODIR/*"));
}

}  // namespace
