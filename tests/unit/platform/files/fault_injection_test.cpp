// The file layer under injected faults: each file-changing call of a whole-file write, an
// append, a record write and a copy fails in turn (EIO, a full disk) or ends the process
// there, and every time the file is either as it was or as it was meant to be, and no
// temporary outlives the sweep of the next run. Also the sweep itself and the switch's setting.
#include "platform/files/fault_injection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::Fault_Mode;
using platform::Faults;
using test_support::File_There;
using test_support::Read_File;
using test_support::Write_File;

// One write of the file layer: what the file holds before it and after it.
struct Operation {
  const char* name;
  const char* file;
  std::optional<std::string> before;  // nothing: the file is not there yet
  std::string after;
  std::function<void(const std::string& root)> prepare;
  std::function<int(const std::string& root)> run;
};

void PrintTo(const Operation& op, std::ostream* out) { *out << op.name; }

const Operation Operations[] = {
    {"replace", "CONFIG.DAT", "old config", "the new configuration",
     [](const std::string& root) { Write_File(root + "CONFIG.DAT", "old config"); },
     [](const std::string& root) { return platform::Replace_Whole(root + "CONFIG.DAT", "the new configuration"); }},
    {"append", "LOGNOW.TXT", "header\r\n", "header\r\n \r\nan entry\r\n",
     [](const std::string& root) { Write_File(root + "LOGNOW.TXT", "header\r\n"); },
     [](const std::string& root) { return platform::Append_Whole(root + "LOGNOW.TXT", " \r\nan entry\r\n"); }},
    {"record", "RECS.DAT", "aaaabbbb", "aaaabbbbcccc",
     [](const std::string& root) { Write_File(root + "RECS.DAT", "aaaabbbb"); },
     [](const std::string& root) {
       const uint8_t record[4] = {'c', 'c', 'c', 'c'};
       return platform::Write_Record(root + "RECS.DAT", 2, record);
     }},
    {"copy", "DREVBACK.DAT", std::nullopt, "the records of today",
     [](const std::string& root) { Write_File(root + "DREVPLAY.DAT", "the records of today"); },
     [](const std::string& root) {
       return platform::Copy_File(root + "DREVPLAY.DAT", root + "DREVBACK.DAT", platform::Destination::kept);
     }},
    {"node-file", "INFO.1", "0\r\n1\r\nFAIRY NO\r\n60\r\n", "0\r\n1\r\nFAIRY YES\r\n9\r\n",
     [](const std::string& root) { Write_File(root + "INFO.1", "0\r\n1\r\nFAIRY NO\r\n60\r\n"); },
     [](const std::string& root) { return platform::Replace_Or_Rewrite(root + "INFO.1", "0\r\n1\r\nFAIRY YES\r\n9\r\n"); }},
};

class Scratch_Dir_Test : public ::testing::Test {
 protected:
  std::string root;  // with a trailing "/"

  void SetUp() override {
    Faults = platform::Fault_State{};
    std::string pattern = (fs::temp_directory_path() / "drev-fault-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern + "/";
  }
  void TearDown() override {
    Faults = platform::Fault_State{};
    fs::remove_all(root);
  }

  std::set<std::string> Temporaries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root)) {
      std::string name = e.path().filename().string();
      if (name[0] == '.' && name.ends_with(".tmp")) names.insert(name);
    }
    return names;
  }

  // A sweep as the next run makes it, from a look at the directory of its own.
  int Next_Runs_Sweep(const std::string& directory, std::span<const char* const> targets = {}) {
    platform::Dos_Names = platform::Dos_Names_State{};
    return platform::Remove_Orphan_Temporaries(directory, targets);
  }

  // The switch set to strike at the k-th file-changing call from now.
  void Arm(Fault_Mode mode, long k) {
    Faults.Mode = mode;
    Faults.At = Faults.Calls + k;
  }

};

class Fault_Test : public Scratch_Dir_Test, public ::testing::WithParamInterface<Operation> {
 protected:
  long Calls_Of(const Operation& op) {
    op.prepare(root);
    Faults.Mode = Fault_Mode::Count;
    const long before = Faults.Calls;
    EXPECT_EQ(op.run(root), platform::Dos_Ok);
    Faults.Mode = Fault_Mode::Off;
    EXPECT_EQ(Read_File(root + op.file), op.after);
    return Faults.Calls - before;
  }

  void Start_Over(const Operation& op) {
    fs::remove_all(root);
    fs::create_directories(root);
    op.prepare(root);
  }

  // The file whole, as before or as after; nothing left once the next run has swept.
  void Expect_Whole(const Operation& op, bool done, const std::string& where) {
    const std::string path = root + op.file;
    if (done) {
      EXPECT_EQ(Read_File(path), op.after) << where;
    } else if (op.before) {
      EXPECT_EQ(Read_File(path), *op.before) << where;
    } else {
      EXPECT_FALSE(File_There(path)) << where;
    }
    Next_Runs_Sweep(root);
    EXPECT_TRUE(Temporaries().empty()) << where;
  }
};

// A failed call reports the failure and leaves the file as it was; a call that works leaves it
// as it was meant to be. A full disk stays full for every call after the first one to fail.
TEST_P(Fault_Test, EveryFailedCallLeavesTheFileWhole) {
  const Operation& op = GetParam();
  const long calls = Calls_Of(op);
  ASSERT_GE(calls, 2);
  for (Fault_Mode mode : {Fault_Mode::Io_Error, Fault_Mode::No_Space}) {
    for (long k = 1; k <= calls; ++k) {
      Start_Over(op);
      Arm(mode, k);
      const int rc = op.run(root);
      Faults.Mode = Fault_Mode::Off;
      const std::string where = std::string(mode == Fault_Mode::Io_Error ? "eio" : "enospc") + "@" +
                                std::to_string(k) + " rc " + std::to_string(rc);
      // The last call of a copy removes its temporary after the link: the copy is there.
      const bool done = rc == platform::Dos_Ok || Read_File(root + op.file) == op.after;
      if (rc != platform::Dos_Ok) {
        EXPECT_NE(rc, platform::Dos_File_Exists) << where;
      }
      Expect_Whole(op, done, where);
    }
  }
}

TEST_P(Fault_Test, AProcessKilledAtAnyCallLeavesTheFileWhole) {
  const Operation& op = GetParam();
  const long calls = Calls_Of(op);
  for (long k = 1; k <= calls; ++k) {
    Start_Over(op);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Arm(Fault_Mode::Kill, k);
      _exit(op.run(root) == platform::Dos_Ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill@" << k;
    const bool done = File_There(root + op.file) && Read_File(root + op.file) == op.after;
    Expect_Whole(op, done, "kill@" + std::to_string(k));
  }
}

INSTANTIATE_TEST_SUITE_P(Writes, Fault_Test, ::testing::ValuesIn(Operations),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) if (c == '-') c = '_';
                           return name;
                         });

class Sweep_Test : public Scratch_Dir_Test {};

// A temporary whose writer is alive (it holds the file's advisory lock) stays, however old;
// once the writer is gone it goes. Files that are no temporaries of ours are never touched.
TEST_F(Sweep_Test, OnlyTemporariesWhoseWriterIsGoneAreRemoved) {
  const std::string held = root + ".DREVBACK.DAT.4242.0.tmp";
  Write_File(held, "half a copy");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    int fd = open(held.c_str(), O_WRONLY);
    char byte = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';  // as a live writer holds its temporary
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);  // until the test lets it go
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  const char* others[] = {"DREVPLAY.DAT", ".profile", ".x.tmp", ".INFO.12.tmp", ".INFO.1.x.3.tmp",
                          ".INFO.1.12.3.tmpx", "INFO.1.12.3.tmp"};
  for (const char* name : others) Write_File(root + name, "keep");
  Write_File(root + ".INFO.1.999999.7.tmp", "left by a killed node");

  EXPECT_EQ(platform::Remove_Orphan_Temporaries(root), 1);
  EXPECT_TRUE(File_There(held));
  EXPECT_FALSE(File_There(root + ".INFO.1.999999.7.tmp"));

  (void)!write(release[1], &byte, 1);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  EXPECT_EQ(Next_Runs_Sweep(root), 1);
  EXPECT_FALSE(File_There(held));
  for (const char* name : others) EXPECT_EQ(Read_File(root + name), "keep") << name;
  EXPECT_EQ(platform::Remove_Orphan_Temporaries(root + "NODIR/"), 0);

  // In another program's directory only the temporaries of the files the module writes go.
  Write_File(root + ".INFO.3.999999.2.tmp", "");
  Write_File(root + ".SCORES.DAT.999999.3.tmp", "");
  const char* const ours[] = {"INFO.*", "LOGNOW.TXT"};
  EXPECT_EQ(Next_Runs_Sweep(root, ours), 1);
  EXPECT_FALSE(File_There(root + ".INFO.3.999999.2.tmp"));
  EXPECT_TRUE(File_There(root + ".SCORES.DAT.999999.3.tmp"));
}

// On a full disk the node file still reaches VARN when its new text fits in the bytes it has;
// a longer text cannot be written and the old file stays.
TEST_F(Sweep_Test, AFullDiskRewritesTheNodeFileInPlaceWhenItFits) {
  const std::string info = root + "INFO.2";
  Write_File(info, "12\r\nFAIRY NO\r\n60\r\n");
  Arm(Fault_Mode::No_Space, 1);
  EXPECT_EQ(platform::Replace_Whole(info, "12\r\nFAIRY YES\r\n5\r\n"), platform::Dos_Write_Error);
  EXPECT_EQ(Read_File(info), "12\r\nFAIRY NO\r\n60\r\n");
  EXPECT_EQ(platform::Replace_Or_Rewrite(info, "12\r\nFAIRY YES\r\n5\r\n"), platform::Dos_Ok);
  EXPECT_EQ(Read_File(info), "12\r\nFAIRY YES\r\n5\r\n");
  EXPECT_EQ(platform::Replace_Or_Rewrite(info, "12\r\nFAIRY YES\r\n5\r\nand more\r\n"),
            platform::Dos_Write_Error);
  EXPECT_EQ(Read_File(info), "12\r\nFAIRY YES\r\n5\r\n");
  EXPECT_TRUE(Temporaries().empty());
}

// A temporary whose holder lock cannot be had, other than because a sweep holds it, is one
// no sweep could ever remove: it goes at once, and the write fails with the file untouched.
TEST_F(Sweep_Test, ATemporaryThatCannotBeHeldIsNotLeftBehind) {
  const std::string config = root + "CONFIG.DAT";
  Write_File(config, "old config");
  Faults.Flock_Error = ENOLCK;
  EXPECT_EQ(platform::Replace_Whole(config, "the new configuration"), platform::Dos_Write_Error);
  EXPECT_EQ(platform::Copy_File(config, root + "COPY.DAT", platform::Destination::kept), platform::Dos_Write_Error);
  Faults.Flock_Error = 0;
  EXPECT_EQ(Read_File(config), "old config");
  EXPECT_FALSE(File_There(root + "COPY.DAT"));
  EXPECT_TRUE(Temporaries().empty()) << Temporaries().size() << " temporaries left";
}

TEST_F(Sweep_Test, TheSwitchIsSetFromTheEnvironmentAndLogsEveryCall) {
  struct Case {
    const char* setting;
    Fault_Mode mode;
    long at;
  } cases[] = {
      {"kill@7", Fault_Mode::Kill, 7},        {"enospc@1", Fault_Mode::No_Space, 1},
      {"eio@120", Fault_Mode::Io_Error, 120}, {"count", Fault_Mode::Count, 0},
      {"kill@0", Fault_Mode::Off, 0},         {"kill@", Fault_Mode::Off, 0},
      {"kill@-3", Fault_Mode::Off, 0},        {"boom@3", Fault_Mode::Off, 0},
      {"", Fault_Mode::Off, 0},               {"kill-before-rename:3rdparty.dat", Fault_Mode::Kill_Before_Rename, 0},
      {"kill-before-rename:", Fault_Mode::Off, 0},
  };
  for (const Case& c : cases) {
    setenv("DREV_FAULT", c.setting, 1);
    platform::Load_Fault_Settings();
    EXPECT_EQ(Faults.Mode, c.mode) << c.setting;
    EXPECT_EQ(Faults.At, c.at) << c.setting;
    EXPECT_EQ(Faults.Name, c.mode == Fault_Mode::Kill_Before_Rename ? "3rdparty.dat" : "") << c.setting;
  }
  unsetenv("DREV_FAULT");

  const std::string log = root + "calls.log";
  setenv("DREV_FAULT_LOG", log.c_str(), 1);
  platform::Load_Fault_Settings();
  const long before = Faults.Calls;
  ASSERT_EQ(platform::Replace_Whole(root + "A.DAT", "x"), platform::Dos_Ok);
  EXPECT_EQ(Faults.Calls - before, 3);
  unsetenv("DREV_FAULT_LOG");
  platform::Load_Fault_Settings();
  EXPECT_EQ(Faults.Log_Fd, -1);
  std::vector<std::string> lines;
  ASSERT_EQ(platform::Read_Text_Lines(log, lines), platform::Dos_Ok);
  ASSERT_EQ(lines.size(), 3u);
  const char* kinds[] = {" create " , " write ", " rename "};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].rfind(std::to_string(before + 1 + static_cast<long>(i)) + " ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(kinds[i]), std::string::npos) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(" 0")) << lines[i];  // the outcome: it worked
  }
  EXPECT_NE(lines[2].find(root + "A.DAT"), std::string::npos) << lines[2];
}

}  // namespace
