// DOS-style names on a case-sensitive disk: resolution ignoring letter case, DOS error codes
// and the end on a file error, a file's identity and age on the disk's clock.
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
#include "platform/files/file_ops.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "platform/process/exit_steps.h"
#include "platform/process/hooks.h"
#include "support/test_support.h"
#include "unit/platform/files/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::File_There;
using test_support::Read_File;
using test_support::Write_File;

// The tests build names as root + "Varn", so root has to end in a "/". They create their files
// under it, while relative names are tried against the process's current directory.
class Dos_Names_Test : public test_support::Scratch_Dir_Test {};

TEST_F(Dos_Names_Test, NativePathMatchesEntriesIgnoringCase) {
  fs::create_directories(root + "Varn/Data");
  Write_File(root + "Varn/Data/Player.dat", "x");
  Write_File(root + "Varn/LOGNOW.TXT", "y");
  fs::create_directories(root + "exact");
  Write_File(root + "exact/a.txt", "z");
  std::string dos_root = root;
  // Every "/" of root is turned too, so a name built on dos_root has no native separator at all,
  // not even the leading one.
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
  // A doubled separator shrinks to one while a "." part is kept: "VARN//DATA/./PLAYER.DAT" under
  // root comes back as "Varn/Data/./Player.dat". A separator at the end stays, and an empty name
  // stays empty.
  for (const Case& c : cases) EXPECT_EQ(platform::Native_Path(c.given), c.expected) << c.given;

  // Several names of one directory at once, as each alone; the name as given wins over
  // another case of it.
  Write_File(root + "exact/A.txt", "w");
  // One name of each kind: a file stored in another case, a name that is not there, and a
  // directory.
  const char* names[] = {"lognow.txt", "NEW.DAT", "DATA"};
  EXPECT_EQ(platform::Native_Paths_In(dos_root + "VARN\\", names),
            (std::vector<std::string>{root + "Varn/LOGNOW.TXT", root + "Varn/NEW.DAT", root + "Varn/Data"}));
  const char* exact[] = {"a.txt", "A.TXT"};
  // "a.txt" is there exactly as given. "A.TXT" differs in case from both a.txt and A.txt, so no
  // particular winner is expected, only that the lookup of several names picks the same one as
  // Native_Path does alone.
  EXPECT_EQ(platform::Native_Paths_In(root + "EXACT/", exact),
            (std::vector<std::string>{root + "exact/a.txt", platform::Native_Path(root + "EXACT/A.TXT")}));
  // In a missing directory there is nothing to match, so the name is joined on with its letters
  // unchanged.
  EXPECT_EQ(platform::Native_Paths_In(root + "NODIR/", names)[1], root + "NODIR/NEW.DAT");
  // Which names the look found, whatever their case.
  std::vector<bool> present;
  platform::Native_Paths_In(dos_root + "VARN\\", names, &present);
  EXPECT_EQ(present, (std::vector<bool>{true, false, true}));
  // The vector still holds the three answers of the call before. Exactly three values are expected
  // again, so the call has to replace them and not add to them.
  platform::Native_Paths_In(root + "NODIR/", names, &present);
  EXPECT_EQ(present, (std::vector<bool>{false, false, false}));
}

TEST_F(Dos_Names_Test, NativePathResolvesRelativeNamesAndDropsStaleResolutions) {
  fs::create_directories(root + "Mod");
  Write_File(root + "Mod/Drev.dat", "1");
  std::string old_dir = fs::current_path().string();
  // The current directory belongs to the whole process, so it is put back right after the one
  // lookup that needs it. The check between is an EXPECT, which goes on after a failure, so the
  // way back is not skipped.
  fs::current_path(root);
  // A relative name stays relative: only its letter case and separators change.
  EXPECT_EQ(platform::Native_Path("MOD\\DREV.DAT"), "Mod/Drev.dat");
  fs::current_path(old_dir);

  // This lookup also gives the resolver something to remember, which the rename below then makes
  // stale.
  EXPECT_EQ(platform::Native_Path(root + "MOD/DREV.DAT"), root + "Mod/Drev.dat");
  // The directory is renamed to another case: the remembered resolution is stale.
  fs::rename(root + "Mod", root + "mOD");
  EXPECT_EQ(platform::Native_Path(root + "MOD/DREV.DAT"), root + "mOD/Drev.dat");
  fs::remove_all(root + "mOD");
  // With the directory gone the name comes back as given, neither as "Mod" nor as "mOD", the two
  // spellings found before.
  EXPECT_EQ(platform::Native_Path(root + "MOD/DREV.DAT"), root + "MOD/DREV.DAT");
}

TEST_F(Dos_Names_Test, ErrorsComeBackAsDosCodes) {
  fs::create_directories(root + "Dir");
  Write_File(root + "Plain.txt", "abc");
  std::string bytes;
  EXPECT_EQ(platform::Read_Whole(root + "MISSING.DAT", bytes), platform::Dos_File_Not_Found);
  // Which part is missing decides the code: a missing last part is "file not found", a missing
  // directory above it is "path not found". A plain file used as a directory, as in the next
  // check, counts as a missing path.
  EXPECT_EQ(platform::Read_Whole(root + "NODIR\\MISSING.DAT", bytes), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Read_Whole(root + "PLAIN.TXT/X", bytes), platform::Dos_Path_Not_Found);
  // A directory is found by its name but cannot be read, replaced or deleted as a file, so all
  // three calls give "access denied".
  EXPECT_EQ(platform::Read_Whole(root + "DIR", bytes), platform::Dos_Access_Denied);
  EXPECT_EQ(platform::Replace_Whole(root + "DIR", "x"), platform::Dos_Access_Denied);
  EXPECT_EQ(platform::Replace_Whole(root + "NODIR/X.DAT", "x"), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Append_Whole(root + "NODIR/X.DAT", "x"), platform::Dos_Path_Not_Found);
  EXPECT_EQ(platform::Delete_File(root + "MISSING.DAT"), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Delete_File(root + "DIR"), platform::Dos_Access_Denied);
  // Starts at -1 so that the 0 expected below can only come from Record_Count, which sets the
  // count even when it fails.
  long count = -1;
  EXPECT_EQ(platform::Record_Count(root + "MISSING.DAT", 10, count), platform::Dos_File_Not_Found);
  EXPECT_EQ(count, 0);
  uint8_t record[4] = {};
  EXPECT_EQ(platform::Write_Record(root + "MISSING.DAT", 0, record), platform::Dos_File_Not_Found);
  EXPECT_EQ(platform::Read_Whole(root + "plain.TXT", bytes), platform::Dos_Ok);
  EXPECT_EQ(bytes, "abc");
}

TEST_F(Dos_Names_Test, FullNativePathIsTheAbsoluteFileANameStandsFor) {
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
      {"VARN\\", here + "VARN/"},
  };
  // The relative cases hold only while the current directory has no entry of those names in
  // another case, since such an entry's spelling would be taken over. A leading "./" is dropped,
  // and a "\" at the end becomes "/".
  for (const Case& c : cases) EXPECT_EQ(platform::Full_Native_Path(c.given), c.expected) << c.given;
  // A native path is only made absolute: neither its letter case nor a "\" in it changes.
  EXPECT_EQ(platform::Full_Native_Path(root + "VARN/PLAYER.DAT", platform::Name_Form::native),
            root + "VARN/PLAYER.DAT");
  EXPECT_EQ(platform::Full_Native_Path("./odd\\name", platform::Name_Form::native), here + "odd\\name");
}

TEST_F(Dos_Names_Test, FailFileReportsOnceAndEndsThroughTheExitSteps) {
  static std::vector<std::string> messages;
  static int steps_run;
  // The lambdas capture nothing, so what they record lives in statics. These outlast the test and
  // are emptied here in case it runs again in the same process.
  messages.clear();
  steps_run = 0;
  const platform::Hooks catcher{.show_file_error = [](const std::string& message) { messages.push_back(message); }};
  platform::Push_Hooks(catcher);
  // Steps registered earlier are dropped, so the end runs only the counting step added next.
  platform::Clear_Exit_Steps_For_Test();
  platform::Add_Exit_Step_Back([] { ++steps_run; });
  int code = test_support::Run_Until_End(
      [] { platform::Fail_File(platform::Dos_File_Not_Found, "reading", "VARN\\PLAYER.DAT"); });
  platform::Pop_Hooks(catcher);
  // The exit code is the DOS error number itself, the same 2 that the message shows.
  EXPECT_EQ(code, 2);
  EXPECT_EQ(steps_run, 1);
  ASSERT_EQ(messages.size(), 1u);
  // The file that was tried: a relative DOS-style name from the current directory.
  const std::string tried = fs::current_path().string() + "/VARN/PLAYER.DAT";
  EXPECT_NE(messages[0].find(": error 2 (file not found) reading " + tried), std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[0].find('\n'), std::string::npos);
}

TEST_F(Dos_Names_Test, IdentityTellsALaterFileOfTheSameNameApart) {
  // Both files are empty, so neither size nor content can tell them apart.
  Write_File(root + "A.DAX", "");
  auto first = platform::Identity_Of(root + "a.dax");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(platform::Identity_Of(root + "A.DAX"), first);
  fs::rename(root + "A.DAX", root + "OLD.DAX");  // its inode stays taken
  Write_File(root + "A.DAX", "");
  EXPECT_NE(platform::Identity_Of(root + "A.DAX"), first);
  EXPECT_FALSE(platform::Identity_Of(root + "NONE").has_value());
  // Its age on the disk's own clock, which stamped it.
  auto age = platform::Disk_Age_Ms(root, platform::Identity_Of(root + "A.DAX")->modified_ns);
  ASSERT_TRUE(age.has_value());
  // The lower bound holds because the time stamp and the present time are read from the same
  // clock. The upper one, 60,000 ms, is wide so that a slow machine still passes.
  EXPECT_GE(*age, 0);
  EXPECT_LT(*age, 60 * 1000);
  EXPECT_FALSE(platform::Disk_Age_Ms(root + "NODIR/", 0).has_value()) << "a directory whose clock cannot be read";
}

}  // namespace
