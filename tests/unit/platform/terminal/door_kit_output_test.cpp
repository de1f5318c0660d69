// The door kit's output: the exact bytes of every text, colour, clear and cursor
// operation, the colours and cursor it tracks, what the write observer sees, and how
// few writes reach the line for a screenful of output. (The caret colour codes are the
// display layer's: colour_text_test.cpp.)
#include <functional>
#include <string>
#include <vector>

#include "platform/files/dos_errors.h"
#include "platform/process/exit_steps.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using test_support::Door_Output;

// Drives the door kit through its public calls and compares what comes out: the bytes that the
// fixture's fake line collected, the pieces as an observer or a replaced send function saw them,
// or the state read back through the getters. Colours, cursor, session and line belong to the kit
// and not to a test, so a case that needs a known start installs a fresh fake door first, while
// the cursor steps build on each other on purpose. Endings run inside Run_Until_End, which hands
// back the exit code so that the test can go on to look at the output.
class Door_Kit_Output : public test_support::Door_Test {};

// One row of the byte table. The bytes are all that the operation sends from a fresh door, so a
// case that sets a colour first must list that colour's sequence too.
struct Golden_Case {
  const char* name;
  std::function<void()> operation;
  std::string bytes;
};

// Colour numbers follow the DOS order and the codes the ANSI order, so 1 (blue) gives 34 and 4
// (red) gives 31; 8 to 15 add the bold 1, so 9 gives ;1;34. The empty parameter before the first
// semicolon counts as 0, a reset that also drops the background, which is why a pair of colours
// must go out foreground first. Black as background is a plain reset when the foreground is 7 and
// code 40 otherwise, since a reset would lose any other foreground. Both clears set the background
// to black before they erase.
TEST_F(Door_Kit_Output, EveryOperationSendsItsExactBytes) {
  const std::vector<Golden_Case> cases = {
      {"plain text", [] { door::Door_Write("Hello, world"); }, "Hello, world"},
      {"text and line end", [] { door::Door_Write_Line("Hi"); }, "Hi\r\n"},
      {"empty line", [] { door::Door_Write_Line(""); }, "\r\n"},
      {"one new line", [] { door::Door_New_Line(); }, "\r\n"},
      {"three new lines", [] { door::Door_New_Lines(3); }, "\r\n\r\n\r\n"},
      {"no new lines", [] { door::Door_New_Lines(0); }, ""},
      {"black", [] { door::Door_Set_Foreground(0); }, "\x1b[;30m"},
      {"blue", [] { door::Door_Set_Foreground(1); }, "\x1b[;34m"},
      {"green", [] { door::Door_Set_Foreground(2); }, "\x1b[;32m"},
      {"cyan", [] { door::Door_Set_Foreground(3); }, "\x1b[;36m"},
      {"red", [] { door::Door_Set_Foreground(4); }, "\x1b[;31m"},
      {"magenta", [] { door::Door_Set_Foreground(5); }, "\x1b[;35m"},
      {"brown", [] { door::Door_Set_Foreground(6); }, "\x1b[;33m"},
      {"light grey", [] { door::Door_Set_Foreground(7); }, "\x1b[;37m"},
      {"dark grey", [] { door::Door_Set_Foreground(8); }, "\x1b[;1;30m"},
      {"light blue", [] { door::Door_Set_Foreground(9); }, "\x1b[;1;34m"},
      {"light green", [] { door::Door_Set_Foreground(10); }, "\x1b[;1;32m"},
      {"light cyan", [] { door::Door_Set_Foreground(11); }, "\x1b[;1;36m"},
      {"light red", [] { door::Door_Set_Foreground(12); }, "\x1b[;1;31m"},
      {"light magenta", [] { door::Door_Set_Foreground(13); }, "\x1b[;1;35m"},
      {"yellow", [] { door::Door_Set_Foreground(14); }, "\x1b[;1;33m"},
      {"white", [] { door::Door_Set_Foreground(15); }, "\x1b[;1;37m"},
      {"foreground out of range", [] { door::Door_Set_Foreground(16); }, ""},
      {"black background after light grey", [] { door::Door_Set_Background(0); }, "\x1b[0m"},
      {"black background after another colour",
       [] { door::Door_Set_Foreground(14); door::Door_Set_Background(0); }, "\x1b[;1;33m\x1b[40m"},
      {"blue background", [] { door::Door_Set_Background(1); }, "\x1b[44m"},
      {"green background", [] { door::Door_Set_Background(2); }, "\x1b[42m"},
      {"cyan background", [] { door::Door_Set_Background(3); }, "\x1b[46m"},
      {"red background", [] { door::Door_Set_Background(4); }, "\x1b[41m"},
      {"magenta background", [] { door::Door_Set_Background(5); }, "\x1b[45m"},
      {"brown background", [] { door::Door_Set_Background(6); }, "\x1b[43m"},
      {"light grey background", [] { door::Door_Set_Background(7); }, "\x1b[47m"},
      {"background above 7 ignored", [] { door::Door_Set_Background(8); }, ""},
      {"light cyan on black", [] { door::Door_Set_Colours(11, 0); }, "\x1b[;1;36m\x1b[40m"},
      {"light grey on black", [] { door::Door_Set_Colours(7, 0); }, "\x1b[;37m\x1b[0m"},
      {"white on blue", [] { door::Door_Set_Colours(15, 1); }, "\x1b[;1;37m\x1b[44m"},
      {"clear screen in light grey", [] { door::Door_Clear_Screen(); }, "\x1b[0m\x1b[2J"},
      {"clear screen in yellow",
       [] { door::Door_Set_Foreground(14); door::Door_Clear_Screen(); }, "\x1b[;1;33m\x1b[40m\x1b[2J"},
      {"clear to end of line", [] { door::Door_Clear_To_Eol(); }, "\x1b[0m\x1b[K"},
      {"clear to end of line on blue",
       [] { door::Door_Set_Colours(10, 1); door::Door_Clear_To_Eol(); },
       "\x1b[;1;32m\x1b[44m\x1b[40m\x1b[K"},
      {"cursor move, row first", [] { door::Door_Goto_XY(35, 12); }, "\x1b[12;35f"},
      {"cursor move to column 0", [] { door::Door_Goto_XY(0, 3); }, "\x1b[3;0f"},
      {"control bytes shown as stand-ins", [] { door::Door_Write("a\x1b[2Jb\x07\tc\x7f"); }, "a?[2Jb??c?"},
      {"control bytes in a line", [] { door::Door_Write_Line("x\r\ny"); }, "x??y\r\n"},
      {"DOS characters to a remote caller as bytes", [] { door::Door_Write("\xb0\xdb\x81"); },
       "\xb0\xdb\x81"},
  };
  for (const auto& c : cases) {
    // A colour left by the case before would change the bytes: after "clear screen in yellow" the
    // next clear would start with ESC[40m and not with the expected ESC[0m.
    test_support::Install_Fake_Door("");
    c.operation();
    EXPECT_EQ(Door_Output(), c.bytes) << c.name;
  }
}

// In Telnet byte 255 opens a command, so as data it has to be sent twice; on another kind of line
// the second one would show up as an extra character.
TEST_F(Door_Kit_Output, ByteTwoFiftyFiveIsDoubledOnlyOnATelnetLine) {
  // The literal is in two parts because a hex escape takes in every hex digit that follows, and
  // "b" is one.
  door::Door_Write("a\xff" "b");
  EXPECT_EQ(Door_Output(), "a\xff" "b");
  test_support::Install_Fake_Door("");
  door::Current_Line.is_socket = [] { return true; };
  door::Door_Write("a\xff" "b");
  door::Door_Write_Line("\xff");
  EXPECT_EQ(Door_Output(), "a\xff\xff" "b\xff\xff\r\n");
  EXPECT_EQ(door::Door_Where_X(), 1);
}

// A switch starts with a slash or a hyphen, and its letter may be in either case; other words are
// passed over. The result is true as soon as /G is there, even with nothing usable behind it, as
// in "/G" alone. The node is read from the leading digits, so "/N5x" gives 5 and "/N*" gives 0.
TEST_F(Door_Kit_Output, CommandLineGivesNodeAndGamePath) {
  struct Case {
    std::vector<std::string> words;
    bool module_mode;
    int node;
    std::string game_path;
    // Tells "/N*" from no node switch at all, for both leave the node at 0.
    bool node_given = true;  // "/N" is there (Door_Node_Given)
  };
  // 5 + 90 = 95 characters, longer than the 80 that are kept of a path.
  const std::string long_path = "/srv/" + std::string(90, 'v');
  const std::vector<Case> cases = {
      {{"/N1", "/GC:\\VARN\\GAME"}, true, 1, "C:\\VARN\\GAME"},
      {{"/n12", "/g/srv/varn/"}, true, 12, "/srv/varn/"},
      {{"/N3", "/GC:\\V"}, true, 3, "C:\\V"},
      // 3 characters or fewer are not kept, but for a drive's root: its directory.
      {{"/N3", "/GC:\\"}, true, 3, "C:\\"},
      {{"/N3", "/Gd:/"}, true, 3, "d:/"},
      {{"/N3", "/GC:"}, true, 3, "C:"},
      {{"/N3", "/GC:V"}, true, 3, ""},
      {{"/N3", "/G/va"}, true, 3, ""},
      {{"/N3", "/G1:\\"}, true, 3, ""},
      {{"/N2"}, false, 2, ""},
      {{"/N*", "/G"}, true, 0, ""},
      {{"/G" + long_path, "/N4"}, true, 4, long_path.substr(0, 80)},
      {{"extra", "/N5x", "/Xfoo"}, false, 5, ""},
      {{"-n7"}, false, 7, ""},
      {{"instal"}, false, 0, "", false},
      {{"reprot", "/Gvarn", "N1", "/"}, true, 0, "varn", false},
  };
  for (const auto& c : cases) {
    // The command line is read into the session, and a word that is missing leaves its field
    // alone: without this, "instal" would still show the 7 of "-n7" before it.
    door::Session.Door_Node = 0;
    door::Session.Door_Game_Path.clear();
    std::vector<std::string> words = {"drevmoor"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    // Laid out as main gets it: the program's name first and a null pointer after the last word,
    // which the count leaves out. The pointers lead into the strings of words, so that vector must
    // not change from here on.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    EXPECT_EQ(door::Door_Read_Command_Line(static_cast<int>(words.size()), argv.data()), c.module_mode)
        << c.words[0];
    EXPECT_EQ(door::Session.Door_Node, c.node) << c.words[0];
    EXPECT_EQ(door::Session.Door_Game_Path, c.game_path) << c.words[0];
    EXPECT_EQ(door::Door_Node_Given(static_cast<int>(words.size()), argv.data()), c.node_given) << c.words[0];
  }
}

TEST_F(Door_Kit_Output, ColoursAreTheLastOnesSet) {
  EXPECT_EQ(door::Door_Get_Foreground(), 7);
  EXPECT_EQ(door::Door_Get_Background(), 0);
  door::Door_Set_Colours(12, 3);
  EXPECT_EQ(door::Door_Get_Foreground(), 12);
  EXPECT_EQ(door::Door_Get_Background(), 3);
  door::Door_Set_Background(9);  // ignored
  EXPECT_EQ(door::Door_Get_Background(), 3);
  door::Door_Clear_Screen();
  EXPECT_EQ(door::Door_Get_Foreground(), 12);
  EXPECT_EQ(door::Door_Get_Background(), 0);
  // The choice between ESC[40m and ESC[0m follows the foreground last set.
  door::Door_Set_Foreground(7);
  // Drops the sequences of the colour changes above, so that the comparison holds the background
  // change alone.
  test_support::Clear_Door_Output();
  door::Door_Set_Background(0);
  EXPECT_EQ(Door_Output(), "\x1b[0m");
}

// The position is tracked from 1 on a screen of 80 by 25 and held inside it, although a move to
// column 0 is sent as asked. "wxyz" from column 78 of row 25 shows the late wrap: y fills column
// 80 and the cursor stays there, then z scrolls the screen, lands in column 1 and leaves the
// cursor in column 2.
TEST_F(Door_Kit_Output, CursorFollowsWhatWasSent) {
  // The column and row are those expected after the operation, which starts from where the step
  // before it ended; a new step in the middle can shift all that follow.
  struct Step {
    std::function<void()> operation;
    int column, row;
  };
  const std::vector<Step> steps = {
      {[] {}, 1, 1},
      {[] { door::Door_Write("abc"); }, 4, 1},
      {[] { door::Door_Write_Line("de"); }, 1, 2},
      {[] { door::Door_Write("\x1b[5;5H"); }, 7, 2},  // stand-ins take one column each
      {[] { door::Door_New_Lines(3); }, 1, 5},
      {[] { door::Door_Goto_XY(79, 10); }, 79, 10},
      {[] { door::Door_Write("a"); }, 80, 10},
      {[] { door::Door_Write("b"); }, 80, 10},  // the last column keeps the cursor
      {[] { door::Door_Write("c"); }, 2, 11},   // until the next character wraps
      {[] { door::Door_Goto_XY(1, 12); door::Door_Write(std::string(80, '-')); }, 80, 12},
      {[] { door::Door_Write_Line(""); }, 1, 13},  // a full line and its line end: one row
      {[] { door::Door_Goto_XY(1, 25); }, 1, 25},
      {[] { door::Door_Write_Line("bottom"); }, 1, 25},  // the screen scrolls
      {[] { door::Door_Goto_XY(78, 25); }, 78, 25},
      {[] { door::Door_Write("wxyz"); }, 2, 25},
      {[] { door::Door_Clear_Screen(); }, 1, 1},
      {[] { door::Door_Goto_XY(0, 0); }, 1, 1},
      {[] { door::Door_Goto_XY(200, 99); }, 80, 25},
      {[] { door::Door_Clear_To_Eol(); }, 80, 25},
      {[] { door::Door_Set_Colours(14, 2); }, 80, 25},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].operation();
    EXPECT_EQ(door::Door_Where_X(), steps[i].column) << "step " << i;
    EXPECT_EQ(door::Door_Where_Y(), steps[i].row) << "step " << i;
  }
}

TEST_F(Door_Kit_Output, ObserverSeesEachWriteWithItsBytes) {
  door::Door_Write("ab");
  door::Door_Set_Foreground(3);
  door::Door_Write("");
  door::Door_Write_Line("c\x1b");
  door::Door_Write_Line("");
  door::Door_New_Lines(2);
  door::Door_Goto_XY(1, 1);
  const std::vector<std::string> expected = {"ab", "c?\r\n", "\r\n"};
  EXPECT_EQ(test_support::Door_Writes(), expected);
}

// Takes the place of the line's send function and keeps each write as its own entry, so that a
// test can count the writes and not just read the joined bytes.
struct Counting_Line {
  std::vector<std::string> sends;
  // The function put into the line holds a pointer to this object, so the object must not move or
  // go away while the kit may still send.
  void Install() {
    door::Current_Line.send = [this](const platform::Terminal_Output& output) {
      sends.emplace_back(output.bytes);
      return true;
    };
  }
  std::string All() const {
    std::string all;
    for (const auto& s : sends) all += s;
    return all;
  }
};

TEST_F(Door_Kit_Output, OutputIsGatheredUntilAFlushPoint) {
  Counting_Line line;
  line.Install();
  test_support::Add_Keys("xy");
  // Indexed by the low three bits of the colour number: colour 9 takes entry 1, "34", and gets
  // ";1" in front for its upper half, which gives ESC[;1;34m.
  const char* const codes[] = {"30", "34", "32", "36", "31", "35", "33", "37"};
  std::string expected;
  for (int i = 0; i < 30; ++i) {
    door::Door_Set_Foreground(i % 16);
    door::Door_Write("word ");
    expected += std::string("\x1b[") + (i % 16 >= 8 ? ";1" : "") + ";" + codes[i % 8] + "mword ";
  }
  EXPECT_TRUE(line.sends.empty()) << "nothing is sent before a flush point";
  EXPECT_EQ(door::Door_Read_Key(), 'x');
  // An assertion that stops the test, because the next line reads the entry whose presence it
  // checks.
  ASSERT_EQ(line.sends.size(), 1u) << "a key wait sends everything in one write";
  EXPECT_EQ(line.sends[0], expected);
  door::Door_Write_Line("after");
  door::Door_Delay(500);
  EXPECT_EQ(line.sends.size(), 1u) << "a wait scaled to nothing does not flush";
  // From here a delay really waits, so it has to flush first; "after", held back by the delay that
  // was scaled away, goes out together with "wait".
  platform::Settings.Delay_Scale = 1;
  door::Door_Write_Line("wait");
  door::Door_Delay(500);
  ASSERT_EQ(line.sends.size(), 2u) << "a plain wait that waits flushes";
  EXPECT_EQ(line.sends[1], "after\r\nwait\r\n");
  door::Door_Write("z");
  door::Door_Flush();
  door::Door_Flush();
  ASSERT_EQ(line.sends.size(), 3u) << "an empty flush sends nothing";
  // Left unflushed, so that only the ending can send it.
  door::Door_Write("end");
  EXPECT_EQ(test_support::Run_Until_End([] { door::Door_End(0); }), 0);
  ASSERT_EQ(line.sends.size(), 4u);
  EXPECT_EQ(line.sends[3], "end");
}

// The 2000 lines with their colours come to 34,890 bytes, so fewer than 15 writes means about
// 2,500 bytes or more in each on average.
TEST_F(Door_Kit_Output, LargeOutputGoesOutInFewWritesAndInOrder) {
  Counting_Line line;
  line.Install();
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    std::string text = "line " + std::to_string(i);
    door::Door_Set_Foreground(i % 16);
    door::Door_Write_Line(text);
  }
  door::Door_Flush();
  EXPECT_GT(line.sends.size(), 1u) << "a large output does not wait for the next flush point";
  EXPECT_LT(line.sends.size(), 15u);
  std::string all = line.All();
  EXPECT_EQ(test_support::Strip_Ansi(all).substr(0, 16), "line 0\r\nline 1\r\n");
  // 1999 % 16 is 15, so the last line is white; finding its colour and text side by side shows
  // that nothing was lost or split up at the end.
  EXPECT_NE(all.find("\x1b[;1;37mline 1999\r\n"), std::string::npos);
  size_t lines = 0;
  for (size_t p = all.find("\r\n"); p != std::string::npos; p = all.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, 2000u);
}

TEST_F(Door_Kit_Output, OutputAfterTheEndOfTheStepsStillArrives) {
  // Static, so that the exit step can set it without a capture; it is cleared by hand because a
  // static keeps its value when the test is run again in one process.
  static bool step_ran;
  step_ran = false;
  platform::Add_Exit_Step_Back([] {
    step_ran = true;
    door::Door_Write_Line("Goodbye");
  });
  // Still waiting in the kit when the ending begins, so the order of the result shows that the
  // step's text goes behind it and does not overtake it.
  door::Door_Write("last ");
  EXPECT_EQ(test_support::Run_Until_End([] { door::Door_End(0); }), 0);
  EXPECT_TRUE(step_ran);
  EXPECT_EQ(Door_Output(), "last Goodbye\r\n");
}

TEST_F(Door_Kit_Output, ExitCodeOfDoorEndIsKept) {
  EXPECT_EQ(test_support::Run_Until_End([] { door::Door_End(3); }), 3);
}

// The message must not run on from an unfinished line: the first 13 characters are the 11 of "half
// a line" and a line end, and the message closes with a line end of its own.
TEST_F(Door_Kit_Output, FileErrorMessageReachesTheCaller) {
  door::Door_Write("half a line");
  int code = test_support::Run_Until_End([] { platform::Fail_File(2, "opening", "NOFILE.DAT"); });
  EXPECT_EQ(code, 2);
  std::string out = Door_Output();
  EXPECT_EQ(out.substr(0, 13), "half a line\r\n") << out;
  EXPECT_NE(out.find("NOFILE.DAT"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

}  // namespace
