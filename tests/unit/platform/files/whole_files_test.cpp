// Whole-file reads and writes: replace, copy and append that never leave partial files
// behind, on a full disk and through symbolic links too, and DOS text lines.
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

// Each test works in a fresh directory that is removed afterwards; root ends in "/", so names are
// simply joined to it. Files are often made in one letter case and named in another, so the lookup
// of DOS names is tested along with the writes. Entries() is compared as an exact set, so a stray
// temporary or a second spelling of a name fails the test.
class Whole_Files_Test : public test_support::Scratch_Dir_Test {};

// A file made only under a name nothing has (a copy that keeps what is there), and a file
// made empty or emptied.
TEST_F(Whole_Files_Test, ANewFileOnlyWhereNoneIsAndAnEmptyOne) {
  const std::string empty = root + "NOTHING.DAT";
  Write_File(empty, "");
  const auto kept = platform::Destination::kept;
  EXPECT_EQ(platform::Copy_File(empty, root + "LOCK.DAX", kept), platform::Dos_Ok);
  // lock.dax is the same DOS name as the LOCK.DAX just made, so the copy counts it as already
  // there.
  EXPECT_EQ(platform::Copy_File(empty, root + "lock.dax", kept), platform::Dos_File_Exists);
  EXPECT_EQ(platform::Copy_File(empty, root + "NODIR/LOCK.DAX", kept), platform::Dos_Path_Not_Found);
  // With the source gone, the set below shows that the two refused copies made nothing.
  fs::remove(empty);
  EXPECT_EQ(Entries(), std::set<std::string>{"LOCK.DAX"});

  Write_File(root + "Data.dat", "old bytes");
  EXPECT_EQ(platform::Replace_Whole(root + "DATA.DAT", ""), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "Data.dat"), "");
  EXPECT_EQ(platform::Replace_Whole(root + "NEW.DAT", ""), platform::Dos_Ok);
  EXPECT_TRUE(File_There(root + "NEW.DAT"));
}

TEST_F(Whole_Files_Test, ReadWholeTakesEveryByteOfLargeAndSizelessFiles) {
  std::string big(200000, 'x');
  // A letter at every 997th place, changing as it goes (0 gives 'a', 997 gives 'j', 1994 gives
  // 's'), so a block read twice, dropped or put in the wrong place does not compare equal.
  for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  Write_File(root + "BIG.DAT", big);
  std::string bytes;
  ASSERT_EQ(platform::Read_Whole(root + "big.dat", bytes), platform::Dos_Ok);
  EXPECT_EQ(bytes, big);
  // A file of the system that gives no size still reads to its end.
  ASSERT_EQ(platform::Read_Whole("/proc/self/status", bytes), platform::Dos_Ok);
  // The contents differ from run to run, so a field name and the closing newline stand for the
  // whole text.
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(Whole_Files_Test, ReplaceWholeSwapsTheFileAndLeavesNoTemporary) {
  Write_File(root + "Config.dat", "old");
  // A replacement is a new file renamed over the old one, so the old permissions have to be
  // carried across; 0640 is unlike the 0644 a new file commonly gets.
  fs::permissions(root + "Config.dat", fs::perms(0640));
  EXPECT_EQ(platform::Replace_Whole(root + "CONFIG.DAT", "new contents"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "Config.dat"), "new contents");
  EXPECT_EQ(fs::status(root + "Config.dat").permissions(), fs::perms(0640));
  EXPECT_EQ(platform::Replace_Whole(root + "FRESH.TXT", ""), platform::Dos_Ok);
  EXPECT_EQ(platform::Append_Whole(root + "config.DAT", "+"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "Config.dat"), "new contents+");
  EXPECT_EQ(Entries(), (std::set<std::string>{"Config.dat", "FRESH.TXT"}));
}

TEST_F(Whole_Files_Test, ACopyThatKeepsTheDestinationNeverClobbersAndNeverLeavesPartialFiles) {
  std::string big(200000, '\0');
  // The pattern goes through all 256 byte values every 256 bytes, as 7 is odd (0, 7, 14 and so on,
  // with 37 giving 259 - 256 = 3). NUL, CR, LF and 0x1A are among them, so a copy that treated the
  // data as text would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Write_File(root + "DrevPlay.dat", big);
  Write_File(root + "Back.dat", "keep me");
  fs::create_directories(root + "Dir");
  const auto kept = platform::Destination::kept;

  EXPECT_EQ(platform::Copy_File(root + "DREVPLAY.DAT", root + "DREVBACK.DAT", kept), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "DREVBACK.DAT"), big);
  EXPECT_EQ(platform::Copy_File(root + "DREVPLAY.DAT", root + "BACK.DAT", kept), platform::Dos_File_Exists);
  EXPECT_EQ(Read_File(root + "Back.dat"), "keep me");
  EXPECT_EQ(platform::Copy_File(root + "MISSING.DAT", root + "OUT.DAT", kept), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Copy_File(root + "DREVPLAY.DAT", root + "NODIR/OUT.DAT", kept), platform::Dos_Path_Not_Found);
  // A directory cannot be read as a source, but as a destination it is simply an entry already
  // there, hence the two different errors.
  EXPECT_EQ(platform::Copy_File(root + "DIR", root + "OUT.DAT", kept), platform::Dos_Access_Denied);
  EXPECT_EQ(platform::Copy_File(root + "DREVPLAY.DAT", root + "DIR", kept), platform::Dos_File_Exists);
  EXPECT_EQ(Entries(), (std::set<std::string>{"DrevPlay.dat", "Back.dat", "DREVBACK.DAT", "Dir"}));
  // A directory named as the destination is not taken as a place to copy into.
  EXPECT_TRUE(Entries("Dir").empty());
}

// The copies of VARN's list: a destination there already is replaced whole, whatever bytes the
// list holds; a missing source leaves it as it was.
TEST_F(Whole_Files_Test, ACopyThatReplacesTheDestinationReplacesItWhole) {
  // The literal is split before "end" because a hex escape takes every hex digit that follows, and
  // 'e' is one. The 0x1A would end a text read, so the bytes after it show that the copy is
  // binary.
  static const char bytes[] = "; comment\r\nC:\\X.EXE /N*\r\n\x1a\xff\x00" "end";
  // The length comes from the array, less its closing NUL; building the string from the pointer
  // alone would stop at the NUL inside the list.
  const std::string list(bytes, sizeof bytes - 1);  // a NUL and bytes above 127 too
  const auto replaced = platform::Destination::replaced;
  Write_File(root + "3RDPARTY.DAT", list);
  Write_File(root + "3RDPARTY.CWR", "an older and much longer copy of the list\r\n");
  // The old copy has 43 bytes and the list 31, so writing over it in place without cutting it
  // would leave 12 old bytes at the end.
  EXPECT_EQ(platform::Copy_File(root + "3rdparty.dat", root + "3RDPARTY.CWR", replaced), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "3RDPARTY.CWR"), list);
  // No 3RDPARTY.BAK exists yet: replacing also makes a destination that is missing.
  EXPECT_EQ(platform::Copy_File(root + "3RDPARTY.DAT", root + "3RDPARTY.BAK", replaced), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "3RDPARTY.BAK"), list);

  EXPECT_EQ(platform::Copy_File(root + "NONE.DAT", root + "3RDPARTY.BAK", replaced), platform::Dos_File_Not_Found);
  EXPECT_EQ(Read_File(root + "3RDPARTY.BAK"), list);
  // No temporary file left behind.
  EXPECT_EQ(Entries(), (std::set<std::string>{"3RDPARTY.DAT", "3RDPARTY.CWR", "3RDPARTY.BAK"}));
}

// A disk that fills up part-way: the write error comes back, and neither a partial
// destination nor a temporary is left; a replaced file keeps its old contents.
TEST_F(Whole_Files_Test, AFullDiskLeavesNoPartialFiles) {
  Write_File(root + "Source.dat", std::string(100000, 's'));
  Write_File(root + "Config.dat", "old");
  Write_File(root + "News.txt", "old news\r\n");
  Write_File(root + "Recs.dat", "");
  // The size limit and the ignored signal hold for a whole process, so they are set in a child and
  // the test program keeps its own.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default SIGXFSZ ends the process at the first write past the limit; ignored, it lets the
    // write fail with an error that the file layer has to report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};  // files may not grow past 4 KB
    setrlimit(RLIMIT_FSIZE, &limit);
    // One bit for each operation that gave the wrong result, handed back as the exit status: 5
    // would mean the copy (1) and the append (4).
    int bad = 0;
    if (platform::Copy_File(root + "SOURCE.DAT", root + "COPY.DAT", platform::Destination::kept) !=
        platform::Dos_Write_Error)
      bad |= 1;
    if (platform::Replace_Whole(root + "CONFIG.DAT", std::string(8000, 'n')) != platform::Dos_Write_Error) bad |= 2;
    // The file already holds 10 bytes, so 4086 of the 8000 can still go in before the limit stops
    // the write; those are what must be cut off again.
    if (platform::Append_Whole(root + "NEWS.TXT", std::string(8000, 'a')) != platform::Dos_Write_Error) bad |= 4;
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

// The look before a sysop command's first change: a temporary made beside the file and
// removed again, through the fault switch like every write; the file itself is not touched.
TEST_F(Whole_Files_Test, CheckReplaceableTouchesNothingAndTellsWhyItCannot) {
  Write_File(root + "3RDPARTY.DAT", "the list");
  EXPECT_EQ(platform::Check_Replaceable(root + "3rdparty.dat"), platform::Dos_Ok);
  EXPECT_EQ(platform::Check_Replaceable(root + "NEW.DAT"), platform::Dos_Ok);
  EXPECT_EQ(platform::Check_Replaceable(root + "NODIR/NEW.DAT"), platform::Dos_Path_Not_Found);
  for (const platform::Fault_Mode mode : {platform::Fault_Mode::No_Space, platform::Fault_Mode::Io_Error}) {
    platform::Faults.Mode = mode;
    // Calls keeps counting from the writes before, so the fault is set relative to it: with 5
    // calls counted, At becomes 6, the next one.
    platform::Faults.At = platform::Faults.Calls + 1;
    EXPECT_EQ(platform::Check_Replaceable(root + "3RDPARTY.DAT"), platform::Dos_Write_Error);
    // Faults is shared by the whole process; left on, it could reach later writes and other tests.
    platform::Faults.Mode = platform::Fault_Mode::Off;
  }
  if (geteuid() != 0) {  // permissions do not stop root
    // Making the temporary needs write permission on the directory, whatever the file's own
    // permissions are. They are put back below so that TearDown can empty the directory.
    fs::permissions(root, fs::perms(0555));
    EXPECT_EQ(platform::Check_Replaceable(root + "3RDPARTY.DAT"), platform::Dos_Access_Denied);
    fs::permissions(root, fs::perms(0755));
  }
  EXPECT_EQ(Read_File(root + "3RDPARTY.DAT"), "the list");
  EXPECT_EQ(Entries(), std::set<std::string>{"3RDPARTY.DAT"});
}

// A file reached through a symbolic link is replaced where the link points: the link stays,
// and no temporary is left in either directory.
TEST_F(Whole_Files_Test, WholeFileWritesGoThroughSymbolicLinks) {
  fs::create_directories(root + "real");
  Write_File(root + "real/INFO.1", "old");
  // The links cover a relative target, which counts from the link's own directory, a chain of two
  // links, a target that does not exist yet, and a pair that points at each other and never ends.
  fs::create_symlink("real/INFO.1", root + "INFO.1");
  fs::create_symlink(root + "INFO.1", root + "CHAIN.DAT");
  fs::create_symlink("real/NEW.DAT", root + "NEW.DAT");
  fs::create_symlink("LOOP.B", root + "LOOP.A");
  fs::create_symlink("LOOP.A", root + "LOOP.B");

  EXPECT_EQ(platform::Replace_Whole(root + "INFO.1", "one"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "real/INFO.1"), "one");
  EXPECT_EQ(platform::Replace_Whole(root + "chain.dat", "two"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "real/INFO.1"), "two");
  EXPECT_EQ(platform::Replace_Whole(root + "NEW.DAT", "three"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(root + "real/NEW.DAT"), "three");
  // A loop has no final target to write to, and it comes back as a missing path.
  EXPECT_EQ(platform::Replace_Whole(root + "LOOP.A", "x"), platform::Dos_Path_Not_Found);
  // A rename onto the link's own name would put a plain file in its place. is_symlink looks at the
  // entry itself, so the loop can be checked too.
  for (const char* link : {"INFO.1", "CHAIN.DAT", "NEW.DAT", "LOOP.A", "LOOP.B"})
    EXPECT_TRUE(fs::is_symlink(root + link)) << link;
  EXPECT_EQ(Entries(), (std::set<std::string>{"real", "INFO.1", "CHAIN.DAT", "NEW.DAT", "LOOP.A", "LOOP.B"}));
  EXPECT_EQ(Entries("real"), (std::set<std::string>{"INFO.1", "NEW.DAT"}));
}

TEST_F(Whole_Files_Test, TextLinesAreReadTheDosWay) {
  // 300 characters: the default limit keeps the 255 'k' and drops the 45 'x', which must not turn
  // up as a line of their own.
  std::string long_line = std::string(255, 'k') + std::string(45, 'x');
  // CR LF, a lone LF and a lone CR each end a line, and a last line needs no ending. 0x1A ends the
  // text: "end" before it still counts as a line, but with nothing before it there is none.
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
    // The list starts with an old entry, to show that a read replaces what the caller's list held.
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(platform::Read_Text_Lines(root + "TEXT.TXT", lines), platform::Dos_Ok);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }
  Write_File(root + "Text.txt", "a\r\nb\r\nc\r\n");
  std::vector<std::string> lines;
  EXPECT_EQ(platform::Read_Text_Lines(root + "TEXT.TXT", lines, 2), platform::Dos_Ok);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  Write_File(root + "Text.txt", long_line + "\r\nnext\r\n");
  // The third argument limits the number of lines and the fourth the length of each; SIZE_MAX
  // lifts both limits.
  EXPECT_EQ(platform::Read_Text_Lines(root + "TEXT.TXT", lines, SIZE_MAX, SIZE_MAX), platform::Dos_Ok);
  EXPECT_EQ(lines, (std::vector<std::string>{long_line, "next"}));  // a line kept whole
  EXPECT_EQ(platform::Read_Text_Lines(root + "NONE.TXT", lines), platform::Dos_File_Not_Found);
  // The list still held two lines from the read before, so a failed read empties it as well.
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(platform::Dos_Lines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(platform::Dos_Lines({}), "");
}

// Several nodes add news at the same moment: every entry arrives whole.
TEST_F(Whole_Files_Test, AppendWholeFromSeveralProcessesNeverInterleaves) {
  const int writers = 6, entries = 40;
  // The file is not made beforehand, so the first appends also compete to create it.
  std::string name = root + "LOGNOW.TXT";
  std::vector<pid_t> children;
  for (int w = 0; w < writers; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string entry = std::string(1, static_cast<char>('A' + w));
      entry = std::string(3000, entry[0]) + "\r\n";
      int failures = 0;
      for (int i = 0; i < entries; ++i) failures += platform::Append_Whole(name, entry) != platform::Dos_Ok;
      // _exit keeps the child from going on into the checks below and the parent's TearDown, which
      // would delete the directory under the other writers.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  ASSERT_NO_FATAL_FAILURE(test_support::Expect_Children_Exit_Zero(children));
  std::vector<std::string> lines;
  // This read cuts each line at 255 characters, so it serves only to count them, 6 * 40 = 240; the
  // full entries are checked on the raw bytes.
  ASSERT_EQ(platform::Read_Text_Lines(name, lines), platform::Dos_Ok);
  ASSERT_EQ(lines.size(), static_cast<size_t>(writers * entries));
  std::string bytes = Read_File(name);
  std::map<char, int> count;
  // Each entry is 3000 letters and CR LF, so entries start at 0, 3002, 6004 and so on. The first
  // letter tells the writer, and one foreign byte in an entry breaks the comparison.
  for (size_t pos = 0; pos < bytes.size(); pos += 3002) {
    std::string entry = bytes.substr(pos, 3002);
    ASSERT_EQ(entry, std::string(3000, entry[0]) + "\r\n") << "at " << pos;
    ++count[entry[0]];
  }
  for (int w = 0; w < writers; ++w) EXPECT_EQ(count[static_cast<char>('A' + w)], entries);
}

TEST_F(Whole_Files_Test, AKillBeforeTheRenameLeavesTheOldFileWhole) {
  Write_File(root + "3rdparty.dat", "old list\r\n");
  Write_File(root + "OTHER.DAT", "old other\r\n");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Set in the child only, so the parent's environment stays as it was. The name is in capitals
    // while the file on disk is in small letters.
    setenv("DREV_FAULT", "kill-before-rename:3RDPARTY.DAT", 1);
    platform::Load_Fault_Settings();
    (void)platform::Replace_Whole(root + "OTHER.DAT", "new other\r\n");  // not the named file
    (void)platform::Replace_Whole(root + "3RDPARTY.DAT", "new list\r\n");
    // Reached only if the kill did not happen; the parent then sees a normal exit and fails at
    // WIFSIGNALED.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(Read_File(root + "3rdparty.dat"), "old list\r\n");
  // The first replacement went through, so the fault struck only at the named file. The
  // directory's entries are not compared, because a process ended by SIGKILL cannot remove its
  // temporary.
  EXPECT_EQ(Read_File(root + "OTHER.DAT"), "new other\r\n");
}

}  // namespace
