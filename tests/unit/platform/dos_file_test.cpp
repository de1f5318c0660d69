// DOS-style files on a case-sensitive disk: name resolution, DOS error codes, record
// and text access, and whole-file writes that never leave partial files behind.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/dos_file.h"
#include "platform/exit_steps.h"
#include "platform/fault_injection.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::File_There;
using test_support::Read_File;
using test_support::Write_File;

// A fixture that gives each test a scratch directory of its own and deletes it afterwards. Tests
// put files there, call the platform functions with names whose letter case or separators differ
// from the disk, then compare the returned DOS code, the bytes on disk and the directory's
// entries. A name resolved wrongly therefore shows up as a wrong code, unchanged bytes or an extra
// entry. The tests of a full disk, a kill and shared appending fork, so that limits and deaths
// stay in the child while the parent inspects what is left.
class Dos_File_Test : public ::testing::Test {
 protected:
  std::string root;  // with a trailing "/"

  void SetUp() override {
    // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string, and it
    // holds the real directory name only after the call. If the call fails, root stays empty and
    // the remove_all in TearDown finds nothing to delete.
    std::string pattern = (fs::temp_directory_path() / "drev-dosfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern + "/";
  }
  void TearDown() override { fs::remove_all(root); }

  // Every entry of the scratch directory, to see that nothing was left behind.
  std::set<std::string> Entries(const std::string& dir = "") {
    // A set, because directory_iterator gives entries in no fixed order. The look does not
    // descend: a subdirectory counts as one name, and its contents need a second call with dir
    // set.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root + dir)) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(Dos_File_Test, NativePathMatchesEntriesIgnoringCase) {
  fs::create_directories(root + "Varn/Data");
  Write_File(root + "Varn/Data/Player.dat", "x");
  Write_File(root + "Varn/LOGNOW.TXT", "y");
  fs::create_directories(root + "exact");
  Write_File(root + "exact/a.txt", "z");
  std::string dos_root = root;
  // Even the leading slash becomes a backslash, so the whole absolute path has to be converted,
  // not just the part below the scratch directory.
  for (char& c : dos_root) if (c == '/') c = '\\';

  struct Case {
    std::string given, expected;
  } cases[] = {
      {root + "VARN/DATA/PLAYER.DAT", root + "Varn/Data/Player.dat"},
      {dos_root + "VARN\\DATA\\PLAYER.DAT", root + "Varn/Data/Player.dat"},
      {root + "varn\\lognow.txt", root + "Varn/LOGNOW.TXT"},
      {root + "VARN/", root + "Varn/"},
      {root + "Varn/Data/Player.dat", root + "Varn/Data/Player.dat"},
      {root + "exact/a.txt", root + "exact/a.txt"},
      // New names keep their letters as given; so does everything below a missing part.
      {root + "VARN/NEWFILE.DAT", root + "Varn/NEWFILE.DAT"},
      {root + "VARN/NEWDIR/Sub/FILE", root + "Varn/NEWDIR/Sub/FILE"},
      {root + "VARN//DATA/./PLAYER.DAT", root + "Varn/Data/./Player.dat"},
      {"", ""},
  };
  // The table also fixes what happens to the separators: a trailing one is kept, a doubled one
  // shrinks to one, and a "." part stays where it was.
  for (const Case& c : cases) EXPECT_EQ(platform::Native_Path(c.given), c.expected) << c.given;

  // Several names of one directory at once, as each alone; the name as given wins over
  // another case of it.
  Write_File(root + "exact/A.txt", "w");
  // One file present in another letter case, one name that is absent and one directory. The
  // results have to come back in this order, since callers match them to the names by index.
  const char* names[] = {"lognow.txt", "NEW.DAT", "DATA"};
  EXPECT_EQ(platform::Native_Paths_In(dos_root + "VARN\\", names),
            (std::vector<std::string>{root + "Varn/LOGNOW.TXT", root + "Varn/NEW.DAT", root + "Varn/Data"}));
  // Both a.txt and A.txt exist now. "a.txt" has an exact match, but "A.TXT" matches the two
  // equally well, so the test only asks that both functions choose the same one.
  const char* exact[] = {"a.txt", "A.TXT"};
  EXPECT_EQ(platform::Native_Paths_In(root + "EXACT/", exact),
            (std::vector<std::string>{root + "exact/a.txt", platform::Native_Path(root + "EXACT/A.TXT")}));
  // A missing directory still yields usable paths, with every part as given. Index 1 is NEW.DAT.
  EXPECT_EQ(platform::Native_Paths_In(root + "NODIR/", names)[1], root + "NODIR/NEW.DAT");
  // Which names the look found, whatever their case.
  std::vector<bool> present;
  platform::Native_Paths_In(dos_root + "VARN\\", names, &present);
  EXPECT_EQ(present, (std::vector<bool>{true, false, true}));
  // The same vector is passed again, so the true values of the previous call must be overwritten,
  // not added to.
  platform::Native_Paths_In(root + "NODIR/", names, &present);
  EXPECT_EQ(present, (std::vector<bool>{false, false, false}));
}

TEST_F(Dos_File_Test, NativePathResolvesRelativeNamesAndDropsStaleResolutions) {
  fs::create_directories(root + "Mod");
  Write_File(root + "Mod/Drev.dat", "1");
  std::string old_dir = fs::current_path().string();
  // The current directory belongs to the whole process, so it is put back right after the check.
  // The check is an EXPECT, which carries on after a failure and so cannot skip the restore.
  fs::current_path(root);
  EXPECT_EQ(platform::Native_Path("MOD\\DREV.DAT"), "Mod/Drev.dat");
  fs::current_path(old_dir);

  // This first lookup gives the function a chance to remember the answer. The same name is asked
  // for again after the rename and after the removal, when a remembered answer would be wrong.
  EXPECT_EQ(platform::Native_Path(root + "MOD/DREV.DAT"), root + "Mod/Drev.dat");
  // The directory is renamed to another case: the remembered resolution is stale.
  fs::rename(root + "Mod", root + "mOD");
  EXPECT_EQ(platform::Native_Path(root + "MOD/DREV.DAT"), root + "mOD/Drev.dat");
  fs::remove_all(root + "mOD");
  EXPECT_EQ(platform::Native_Path(root + "MOD/DREV.DAT"), root + "MOD/DREV.DAT");
}

TEST_F(Dos_File_Test, ErrorsComeBackAsDosCodes) {
  fs::create_directories(root + "Dir");
  Write_File(root + "Plain.txt", "abc");
  std::string bytes;
  // Only a missing last part is "file not found". A missing directory before it, or a plain file
  // used as a directory as in PLAIN.TXT/X, is "path not found".
  EXPECT_EQ(platform::Read_Whole(root + "MISSING.DAT", bytes), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Read_Whole(root + "NODIR\\MISSING.DAT", bytes), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Read_Whole(root + "PLAIN.TXT/X", bytes), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Read_Whole(root + "DIR", bytes), platform::Dos_Access_Denied);
  EXPECT_EQ(platform::Replace_Whole(root + "DIR", "x"), platform::Dos_Access_Denied);
  EXPECT_EQ(platform::Replace_Whole(root + "NODIR/X.DAT", "x"), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Append_Whole(root + "NODIR/X.DAT", "x"), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Delete_File(root + "MISSING.DAT"), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Delete_File(root + "DIR"), platform::Dos_Access_Denied);
  // Starts at -1 so that the 0 checked below must have been written by the failing call.
  long count = -1;
  EXPECT_EQ(platform::Record_Count(root + "MISSING.DAT", 10, count), platform::Dos_File_Not_Found);
  EXPECT_EQ(count, 0);
  uint8_t record[4] = {};
  // Writing a record does not create the file, not even for record 0, which is why the record
  // tests create theirs first.
  EXPECT_EQ(platform::Write_Record(root + "MISSING.DAT", 0, record), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Read_Whole(root + "plain.TXT", bytes), platform::Dos_Ok);
  EXPECT_EQ(bytes, "abc");
}

TEST_F(Dos_File_Test, ExistenceReadabilityAndWildcards) {
  fs::create_directories(root + "Sub");
  Write_File(root + "DrevPlay.Dax", "");
  Write_File(root + "notes", "");
  EXPECT_TRUE(platform::Entry_Exists(root + "DREVPLAY.DAX"));
  EXPECT_TRUE(platform::Entry_Exists(root + "SUB"));
  EXPECT_FALSE(platform::Entry_Exists(root + "DREVPLAY.DAT"));
  EXPECT_TRUE(platform::Can_Read(root + "drevplay.dax"));
  EXPECT_FALSE(platform::Can_Read(root + "SUB"));  // a directory is no readable file
  EXPECT_FALSE(platform::Can_Read(root + "NONE"));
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
  for (const Case& c : cases) EXPECT_EQ(platform::Entry_Exists(root + c.pattern), c.found) << c.pattern;
  EXPECT_FALSE(platform::Entry_Exists(root + "NODIR/*"));
}

TEST_F(Dos_File_Test, CreateExclusiveAndCreateEmpty) {
  EXPECT_EQ(platform::Create_Exclusive(root + "LOCK.DAX"), platform::Dos_Ok);
  // On this disk lock.dax would be a different file, and a plain exclusive create would succeed.
  // The name has to be matched without regard to case first, or two nodes could each believe they
  // made the lock.
  EXPECT_EQ(platform::Create_Exclusive(root + "lock.dax"), platform::Dos_File_Exists);
  EXPECT_EQ(platform::Create_Exclusive(root + "NODIR/LOCK.DAX"), platform::Dos_Path_Not_Found);
  EXPECT_EQ(Entries(), std::set<std::string>{"LOCK.DAX"});

  Write_File(root + "Data.dat", "old bytes");
  // The existing file is emptied under its own spelling. A second file called DATA.DAT would leave
  // the old bytes in Data.dat and fail the next check.
  EXPECT_EQ(platform::Create_Empty(root + "DATA.DAT"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "Data.dat"), "");
  EXPECT_EQ(platform::Create_Empty(root + "NEW.DAT"), platform::Dos_Ok);
  EXPECT_TRUE(File_There(root + "NEW.DAT"));
}

TEST_F(Dos_File_Test, IdentityTellsALaterFileOfTheSameNameApart) {
  Write_File(root + "A.DAX", "");
  auto first = platform::Identity_Of(root + "a.dax");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(platform::Identity_Of(root + "A.DAX"), first);
  fs::rename(root + "A.DAX", root + "OLD.DAX");  // its inode stays taken
  Write_File(root + "A.DAX", "");
  EXPECT_NE(platform::Identity_Of(root + "A.DAX"), first);
  EXPECT_FALSE(platform::Identity_Of(root + "NONE").has_value());
  auto age = platform::Age_Ms(root + "A.DAX");
  ASSERT_TRUE(age.has_value());
  EXPECT_GE(*age, 0);
  // The age is in milliseconds. The bound of a minute is wide so that a slow machine does not fail
  // the test.
  EXPECT_LT(*age, 60 * 1000);
  EXPECT_FALSE(platform::Age_Ms(root + "NONE").has_value());
}

TEST_F(Dos_File_Test, RecordsAreReadAndWrittenInPlace) {
  std::string name = root + "RECS.DAT";
  ASSERT_EQ(platform::Create_Empty(name), platform::Dos_Ok);
  // Each index equals the number of records already there, so each write lands exactly at the end
  // and lengthens the file by one record. The record size comes from the array, 4 bytes.
  for (uint8_t i = 0; i < 3; ++i) {
    uint8_t record[4] = {i, i, i, i};
    ASSERT_EQ(platform::Write_Record(name, i, record), platform::Dos_Ok);
  }
  uint8_t changed[4] = {9, 8, 7, 6};
  ASSERT_EQ(platform::Write_Record(root + "recs.dat", 1, changed), platform::Dos_Ok);
  // The length 12 is given because the data starts with zero bytes; built from the literal alone,
  // the string would end at the first of them and be empty.
  EXPECT_EQ(Read_File(name), std::string("\0\0\0\0\x09\x08\x07\x06\x02\x02\x02\x02", 12));

  uint8_t read[4] = {};
  EXPECT_EQ(platform::Read_Record(name, 1, read), platform::Dos_Ok);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 4), (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(platform::Read_Record(name, 3, read), platform::Dos_Read_Error);  // past the end
  EXPECT_EQ(platform::Read_Record(name, -1, read), platform::Dos_Read_Error);
  // A record further than one past the end would leave a gap of zero records.
  EXPECT_EQ(platform::Write_Record(name, 5, changed), platform::Dos_Write_Error);
  // Still three records of 4 bytes: the refused write did not lengthen the file.
  EXPECT_EQ(Read_File(name).size(), 12u);

  // A torn tail is not a record: it is not counted, cannot be read, and the next
  // record written at the end replaces it.
  Write_File(name, std::string(10, 'a'));
  // 10 bytes hold two whole records of 4 and 2 bytes of a third. Record 2 would start at byte 8,
  // which exists, but end at byte 12, which does not, so reading it fails. Writing at index 2
  // covers the two torn bytes and brings the file to 12.
  long count = -1;
  EXPECT_EQ(platform::Record_Count(name, 4, count), platform::Dos_Ok);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(platform::Read_Record(name, 2, read), platform::Dos_Read_Error);
  EXPECT_EQ(platform::Write_Record(name, count, changed), platform::Dos_Ok);
  EXPECT_EQ(Read_File(name), std::string(8, 'a') + "\x09\x08\x07\x06");
  EXPECT_EQ(platform::Record_Count(name, 4, count), platform::Dos_Ok);
  EXPECT_EQ(count, 3);
}

TEST_F(Dos_File_Test, ARecordFileKeptOpenReadsAndWritesOnOneDescriptor) {
  std::string name = root + "Recs.dat";
  Write_File(name, std::string(6, 'a'));  // one record of 4 and a torn tail
  platform::Record_File file;
  ASSERT_EQ(platform::Open_Record_File(root + "RECS.DAT", true, file), platform::Dos_Ok);
  // 6 / 4 gives 1 whole record, so index 1 is the next free one and starts at byte 4, over the
  // torn tail. After the writes at 1 and 2 the next free index is 3, and index 4 would leave a
  // gap.
  EXPECT_EQ(platform::Whole_Records(file, 4), 1);
  uint8_t record[4] = {1, 2, 3, 4};
  // Appended one after the other on the same descriptor; a gap is refused.
  EXPECT_EQ(platform::Write_Record_At(file, 1, record), platform::Dos_Ok);
  EXPECT_EQ(platform::Write_Record_At(file, 2, record), platform::Dos_Ok);
  EXPECT_EQ(platform::Write_Record_At(file, 4, record), platform::Dos_Write_Error);
  EXPECT_EQ(platform::Whole_Records(file, 4), 3);
  std::string bytes;
  // The whole file comes back from its first byte, although the same descriptor has just been used
  // to write at the end.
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
  // A failed open leaves no descriptor behind, so there is nothing for the caller to close.
  EXPECT_EQ(file.fd, -1);
}

TEST_F(Dos_File_Test, ReadWholeTakesEveryByteOfLargeAndSizelessFiles) {
  std::string big(200000, 'x');
  // Marks spread through the uniform filling, such as 'j' at 997 because 997 % 26 is 9. Without
  // them, blocks read twice or in the wrong order could still compare equal.
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  Write_File(root + "BIG.DAT", big);
  std::string bytes;
  ASSERT_EQ(platform::Read_Whole(root + "big.dat", bytes), platform::Dos_Ok);
  EXPECT_EQ(bytes, big);
  // A file of the system that gives no size still reads to its end.
  ASSERT_EQ(platform::Read_Whole("/proc/self/status", bytes), platform::Dos_Ok);
  // Files under /proc report a size of 0, so a reader that trusts the size would return nothing.
  // The first field and the closing newline show that both ends were read.
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(Dos_File_Test, ReplaceWholeSwapsTheFileAndLeavesNoTemporary) {
  Write_File(root + "Config.dat", "old");
  // The new contents arrive in a new file that is renamed over the old one, so the mode survives
  // only if it is carried over. 0640 is unlikely to be what a new file gets by default.
  fs::permissions(root + "Config.dat", fs::perms(0640));
  EXPECT_EQ(platform::Replace_Whole(root + "CONFIG.DAT", "new contents"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "Config.dat"), "new contents");
  EXPECT_EQ(fs::status(root + "Config.dat").permissions(), fs::perms(0640));
  EXPECT_EQ(platform::Replace_Whole(root + "FRESH.TXT", ""), platform::Dos_Ok);
  EXPECT_EQ(platform::Append_Whole(root + "config.DAT", "+"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "Config.dat"), "new contents+");
  EXPECT_EQ(Entries(), (std::set<std::string>{"Config.dat", "FRESH.TXT"}));
}

TEST_F(Dos_File_Test, CopyWholeNeverClobbersAndNeverLeavesPartialFiles) {
  std::string big(200000, '\0');
  // Multiplying by 7 and keeping the low byte runs through all 256 values, zero and the DOS
  // end-of-text byte included, so a copy that treated the data as text would differ.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Write_File(root + "DrevPlay.dat", big);
  Write_File(root + "Back.dat", "keep me");
  fs::create_directories(root + "Dir");

  EXPECT_EQ(platform::Copy_Whole(root + "DREVPLAY.DAT", root + "DREVBACK.DAT"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "DREVBACK.DAT"), big);
  // BACK.DAT has to be recognised as the existing Back.dat; taken literally, the name is free and
  // the copy would go ahead.
  EXPECT_EQ(platform::Copy_Whole(root + "DREVPLAY.DAT", root + "BACK.DAT"), platform::Dos_File_Exists);
  EXPECT_EQ(Read_File(root + "Back.dat"), "keep me");
  EXPECT_EQ(platform::Copy_Whole(root + "MISSING.DAT", root + "OUT.DAT"), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Copy_Whole(root + "DREVPLAY.DAT", root + "NODIR/OUT.DAT"), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Copy_Whole(root + "DIR", root + "OUT.DAT"), platform::Dos_Access_Denied);
  // A directory as the destination counts as a name already taken. The file is not copied into it,
  // as the check that Dir is empty confirms.
  EXPECT_EQ(platform::Copy_Whole(root + "DREVPLAY.DAT", root + "DIR"), platform::Dos_File_Exists);
  EXPECT_EQ(Entries(), (std::set<std::string>{"DrevPlay.dat", "Back.dat", "DREVBACK.DAT", "Dir"}));
  EXPECT_TRUE(Entries("Dir").empty());
}

// A disk that fills up part-way: the write error comes back, and neither a partial
// destination nor a temporary is left; a replaced file keeps its old contents.
TEST_F(Dos_File_Test, AFullDiskLeavesNoPartialFiles) {
  Write_File(root + "Source.dat", std::string(100000, 's'));
  Write_File(root + "Config.dat", "old");
  Write_File(root + "News.txt", "old news\r\n");
  Write_File(root + "Recs.dat", "");
  // The size limit would hamper the rest of the test program, and an ordinary process cannot raise
  // a lowered hard limit again, so only a child takes it on.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error instead, and the functions can clean up and return
    // it.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};  // files may not grow past 4 KB
    setrlimit(RLIMIT_FSIZE, &limit);
    // Assertions in the child would not reach the parent's results, so each check sets its own bit
    // in the exit status: 5, for example, means the copy and the append went wrong. _exit leaves
    // without running the exit handlers inherited from the parent.
    int bad = 0;
    if (platform::Copy_Whole(root + "SOURCE.DAT", root + "COPY.DAT") != platform::Dos_Write_Error) bad |= 1;
    if (platform::Replace_Whole(root + "CONFIG.DAT", std::string(8000, 'n')) != platform::Dos_Write_Error) bad |= 2;
    if (platform::Append_Whole(root + "NEWS.TXT", std::string(8000, 'a')) != platform::Dos_Write_Error) bad |= 4;
    // 5000 bytes, so the first 4096 fit and the write stops inside the record. That is the case
    // where the part already written has to be cut off again.
    static uint8_t record[5000] = {};
    if (platform::Write_Record(root + "RECS.DAT", 0, record) != platform::Dos_Write_Error) bad |= 8;
    _exit(bad);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read_File(root + "Config.dat"), "old");
  // The append and the record that did not fit are cut back: no half entry at the end.
  EXPECT_EQ(Read_File(root + "News.txt"), "old news\r\n");
  EXPECT_EQ(Read_File(root + "Recs.dat"), "");
  EXPECT_EQ(Entries(), (std::set<std::string>{"Source.dat", "Config.dat", "News.txt", "Recs.dat"}));
}

// A file reached through a symbolic link is replaced where the link points: the link stays,
// and no temporary is left in either directory.
TEST_F(Dos_File_Test, WholeFileWritesGoThroughSymbolicLinks) {
  fs::create_directories(root + "real");
  Write_File(root + "real/INFO.1", "old");
  // Five kinds of link: a relative one, an absolute one that leads to another link, one whose
  // target does not exist yet, and two that point at each other. A relative target counts from the
  // directory of the link, not from the current directory.
  fs::create_symlink("real/INFO.1", root + "INFO.1");
  fs::create_symlink(root + "INFO.1", root + "CHAIN.DAT");
  fs::create_symlink("real/NEW.DAT", root + "NEW.DAT");
  fs::create_symlink("LOOP.B", root + "LOOP.A");
  fs::create_symlink("LOOP.A", root + "LOOP.B");

  EXPECT_EQ(platform::Replace_Whole(root + "INFO.1", "one"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "real/INFO.1"), "one");
  EXPECT_EQ(platform::Replace_Whole(root + "chain.dat", "two"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "real/INFO.1"), "two");
  // The link dangles, so the write must create the missing target in real, not put a file in place
  // of the link.
  EXPECT_EQ(platform::Replace_Whole(root + "NEW.DAT", "three"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "real/NEW.DAT"), "three");
  EXPECT_EQ(platform::Replace_Whole(root + "LOOP.A", "x"), platform::Dos_Path_Not_Found);
  // Renaming a temporary onto the name of a link would turn the link into a plain file with the
  // right contents, which reading it back would not reveal. is_symlink looks at the entry itself.
  for (const char* link : {"INFO.1", "CHAIN.DAT", "NEW.DAT", "LOOP.A", "LOOP.B"})
    EXPECT_TRUE(fs::is_symlink(root + link)) << link;
  EXPECT_EQ(Entries(), (std::set<std::string>{"real", "INFO.1", "CHAIN.DAT", "NEW.DAT", "LOOP.A", "LOOP.B"}));
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"INFO.1", "NEW.DAT"}));
}

TEST_F(Dos_File_Test, TextLinesAreReadTheDosWay) {
  // 300 characters. By default a line keeps its first 255, and the 45 after them are dropped, not
  // returned as a line of their own.
  std::string long_line = std::string(255, 'k') + std::string(45, 'x');
  // CR LF, LF alone and CR alone each end a line, and an ending at the very end of the file adds
  // no empty line. Byte 0x1A ends the text, though what stands before it on its line still counts.
  // The literal is split after \x1a because the "af" of "after" would otherwise be read as more
  // hex digits.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\r\n\r\nthree\r\n", {"one", "", "three"}},
      {"", {}},
      {"\r\n", {""}},
      {long_line + "\r\nnext\r\n", {std::string(255, 'k'), "next"}},
      {"text\r\nend\x1a" "after\r\n", {"text", "end"}},
      {"\x1a" "hidden", {}},
      {"old mac\rline\r", {"old mac", "line"}},
  };
  for (const Case& c : cases) {
    Write_File(root + "Text.txt", c.bytes);
    // The old element must be gone after the call, also for the files that yield no lines.
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(platform::Read_Text_Lines(root + "TEXT.TXT", lines), platform::Dos_Ok);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }
  Write_File(root + "Text.txt", "a\r\nb\r\nc\r\n");
  std::vector<std::string> lines;
  // The third argument limits the number of lines and the fourth, used below, the length of each;
  // SIZE_MAX lifts the limit.
  EXPECT_EQ(platform::Read_Text_Lines(root + "TEXT.TXT", lines, 2), platform::Dos_Ok);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  Write_File(root + "Text.txt", long_line + "\r\nnext\r\n");
  EXPECT_EQ(platform::Read_Text_Lines(root + "TEXT.TXT", lines, SIZE_MAX, SIZE_MAX), platform::Dos_Ok);
  EXPECT_EQ(lines, (std::vector<std::string>{long_line, "next"}));  // a line kept whole
  EXPECT_EQ(platform::Read_Text_Lines(root + "NONE.TXT", lines), platform::Dos_File_Not_Found);
  // The list still held two lines from the previous read, so a failed read empties it too.
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(platform::Dos_Lines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(platform::Dos_Lines({}), "");
}

// Several nodes add news at the same moment: every entry arrives whole.
TEST_F(Dos_File_Test, AppendWholeFromSeveralProcessesNeverInterleaves) {
  const int writers = 6, entries = 40;
  std::string name = root + "LOGNOW.TXT";
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string entry = std::string(1, static_cast<char>('A' + w));
      // Each writer fills its entries with its own letter. All entries are 3002 bytes long, so the
      // parent can step through the file and find any mixture of two writers.
      entry = std::string(3000, entry[0]) + "\r\n";
      int failures = 0;
      for (int i = 0; i < entries; ++i) failures += platform::Append_Whole(name, entry) != platform::Dos_Ok;
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // All writers must have finished before the file is read. The wrapper is needed because a fatal
  // failure inside the helper only returns from the helper, not from this test.
  ASSERT_NO_FATAL_FAILURE(test_support::Expect_Children_Exit_Zero(children));
  std::vector<std::string> lines;
  ASSERT_EQ(platform::Read_Text_Lines(name, lines), platform::Dos_Ok);
  // 6 * 40 = 240 lines. Lines are cut to 255 characters here, so this only counts the endings; the
  // raw bytes below show whether the entries are whole.
  ASSERT_EQ(lines.size(), static_cast<size_t>(writers * entries));
  std::string bytes = Read_File(name);
  std::map<char, int> count;
  // Should one entry be torn, those after it no longer start at a multiple of 3002, and the first
  // mismatch stops the test with its position.
  for (size_t pos = 0; pos < bytes.size(); pos += 3002) {
    std::string entry = bytes.substr(pos, 3002);
    ASSERT_EQ(entry, std::string(3000, entry[0]) + "\r\n") << "at " << pos;
    ++count[entry[0]];
  }
  for (int w = 0; w < writers; ++w) EXPECT_EQ(count[static_cast<char>('A' + w)], entries);
}

TEST_F(Dos_File_Test, AKillBeforeTheRenameLeavesTheOldFileWhole) {
  Write_File(root + "3rdparty.dat", "old list\r\n");
  Write_File(root + "OTHER.DAT", "old other\r\n");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Set in the child only, and before the settings are loaded, so neither the parent nor later
    // tests run with the fault.
    setenv("DREV_FAULT", "kill-before-rename:3RDPARTY.DAT", 1);
    platform::Load_Fault_Settings();
    (void)platform::Replace_Whole(root + "OTHER.DAT", "new other\r\n");  // not the named file
    (void)platform::Replace_Whole(root + "3RDPARTY.DAT", "new list\r\n");
    // Reached only if the kill did not happen. The child then exits normally and the WIFSIGNALED
    // check fails.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(Read_File(root + "3rdparty.dat"), "old list\r\n");
  EXPECT_EQ(Read_File(root + "OTHER.DAT"), "new other\r\n");
}

TEST_F(Dos_File_Test, FailFileReportsOnceAndEndsThroughTheExitSteps) {
  // Static, so that the lambdas below can use them without capturing. Statics keep their values
  // when the test is repeated in one process, hence the reset.
  static std::vector<std::string> messages;
  static int steps_run;
  messages.clear();
  steps_run = 0;
  auto saved_reporter = platform::Report_File_Error;
  platform::Report_File_Error = [](const std::string& message) { messages.push_back(message); };
  // Steps left by earlier code would run as well when the program ends; with the list emptied,
  // steps_run counts just the one added here.
  platform::Clear_Exit_Steps();
  platform::Add_Exit_Step_Back([] { ++steps_run; });
  int code = test_support::Run_Until_End(
      [] { platform::Fail_File(platform::Dos_File_Not_Found, "reading", "C:\\VARN\\PLAYER.DAT"); });
  // Put back before the checks, because a failing ASSERT returns at once and would leave the
  // test's reporter in place for later tests.
  platform::Report_File_Error = saved_reporter;
  // The program ends with the DOS error number as its exit code, here 2 for a file not found.
  EXPECT_EQ(code, 2);
  EXPECT_EQ(steps_run, 1);
  ASSERT_EQ(messages.size(), 1u);
  // The file that was tried: the DOS-style name is a relative native path on this system.
  const std::string tried = fs::current_path().string() + "/C:/VARN/PLAYER.DAT";
  EXPECT_NE(messages[0].find(": error 2 (file not found) reading " + tried), std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[0].find('\n'), std::string::npos);
}

TEST_F(Dos_File_Test, FullNativePathIsTheAbsoluteFileANameStandsFor) {
  fs::create_directories(root + "Varn");
  Write_File(root + "Varn/Player.dat", "x");
  const std::string here = fs::current_path().string() + "/";
  struct Case {
    std::string given, expected;
  } cases[] = {
      {root + "VARN/PLAYER.DAT", root + "Varn/Player.dat"},
      {root + "VARN\\NEW.DAT", root + "Varn/NEW.DAT"},
      {"LOGNOW.TXT", here + "LOGNOW.TXT"},
      {"./varn.exe", here + "varn.exe"},
      {"C:\\VARN\\", here + "C:/VARN/"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Full_Native_Path(c.given), c.expected) << c.given;
}

TEST_F(Dos_File_Test, ProgramPathNamesTheRunningExecutable) {
  std::string path = platform::Program_Path();
  ASSERT_FALSE(path.empty());
  // An absolute path stays valid when the current directory changes.
  EXPECT_EQ(path[0], '/');
  EXPECT_TRUE(fs::exists(path));
}

}  // namespace
