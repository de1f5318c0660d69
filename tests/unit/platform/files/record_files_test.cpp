// Typed record files: records read and written in place, one by one or on a file kept open.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/files/disk_clock.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/fault_injection.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "platform/process/exit_steps.h"
#include "support/test_support.h"
#include "unit/platform/files/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::File_There;
using test_support::Read_File;
using test_support::Write_File;

class Record_Files_Test : public test_support::Scratch_Dir_Test {};

TEST_F(Record_Files_Test, RecordsAreReadAndWrittenInPlace) {
  std::string name = root + "RECS.DAT";
  ASSERT_EQ(platform::Replace_Whole(name, ""), platform::Dos_Ok);
  for (uint8_t i = 0; i < 3; ++i) {
    uint8_t record[4] = {i, i, i, i};
    ASSERT_EQ(platform::Write_Record(name, i, record), platform::Dos_Ok);
  }
  uint8_t changed[4] = {9, 8, 7, 6};
  ASSERT_EQ(platform::Write_Record(root + "recs.dat", 1, changed), platform::Dos_Ok);
  EXPECT_EQ(Read_File(name), std::string("\0\0\0\0\x09\x08\x07\x06\x02\x02\x02\x02", 12));

  uint8_t read[4] = {};
  EXPECT_EQ(platform::Read_Record(name, 1, read), platform::Dos_Ok);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 4), (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(platform::Read_Record(name, 3, read), platform::Dos_Read_Error);  // past the end
  EXPECT_EQ(platform::Read_Record(name, -1, read), platform::Dos_Read_Error);
  // A record further than one past the end would leave a gap of zero records.
  EXPECT_EQ(platform::Write_Record(name, 5, changed), platform::Dos_Write_Error);
  EXPECT_EQ(Read_File(name).size(), 12u);

  // A torn tail is not a record: it is not counted, cannot be read, and the next
  // record written at the end replaces it.
  Write_File(name, std::string(10, 'a'));
  long count = -1;
  EXPECT_EQ(platform::Record_Count(name, 4, count), platform::Dos_Ok);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(platform::Read_Record(name, 2, read), platform::Dos_Read_Error);
  EXPECT_EQ(platform::Write_Record(name, count, changed), platform::Dos_Ok);
  EXPECT_EQ(Read_File(name), std::string(8, 'a') + "\x09\x08\x07\x06");
  EXPECT_EQ(platform::Record_Count(name, 4, count), platform::Dos_Ok);
  EXPECT_EQ(count, 3);
}

TEST_F(Record_Files_Test, ARecordFileKeptOpenReadsAndWritesOnOneDescriptor) {
  std::string name = root + "Recs.dat";
  Write_File(name, std::string(6, 'a'));  // one record of 4 and a torn tail
  platform::Record_File file;
  ASSERT_EQ(platform::Open_Record_File(root + "RECS.DAT", true, file), platform::Dos_Ok);
  EXPECT_EQ(platform::Whole_Records(file, 4), 1);
  uint8_t record[4] = {1, 2, 3, 4};
  // Appended one after the other on the same descriptor; a gap is refused.
  EXPECT_EQ(platform::Write_Record_At(file, 1, record), platform::Dos_Ok);
  EXPECT_EQ(platform::Write_Record_At(file, 2, record), platform::Dos_Ok);
  EXPECT_EQ(platform::Write_Record_At(file, 4, record), platform::Dos_Write_Error);
  EXPECT_EQ(platform::Whole_Records(file, 4), 3);
  std::string bytes;
  EXPECT_EQ(platform::Read_Whole_File(file, bytes), platform::Dos_Ok);
  EXPECT_EQ(bytes, "aaaa\x01\x02\x03\x04\x01\x02\x03\x04");
  uint8_t read[4] = {};
  EXPECT_EQ(platform::Read_Record_At(file, 2, read), platform::Dos_Ok);
  EXPECT_EQ(platform::Read_Record_At(file, 3, read), platform::Dos_Read_Error);
  EXPECT_EQ(platform::Close_Record_File(file), platform::Dos_Ok);
  EXPECT_EQ(Read_File(name), bytes);

  EXPECT_EQ(platform::Open_Record_File(root + "MISSING.DAT", true, file), platform::Dos_File_Not_Found);
  fs::create_directories(root + "Dir");
  EXPECT_EQ(platform::Open_Record_File(root + "DIR", false, file), platform::Dos_Access_Denied);
  EXPECT_EQ(file.fd, -1);
}

}  // namespace
