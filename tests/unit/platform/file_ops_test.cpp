// The shared file operations: the two kinds of existence, erasing, the copy of a data file
// that never overwrites and never leaves a part behind, and the line added to a text file.
#include "platform/file_ops.h"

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

}  // namespace
