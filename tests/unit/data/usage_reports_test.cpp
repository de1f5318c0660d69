// The usage reports: the report file compared whole, and the paged screen version
// checked on the rendered screen, page by page.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/igm_record.h"
#include "data/player_db.h"
#include "data/usage_reports.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"
#include "support/test_support.h"

namespace {

using data::Igm_Player_Rec;
using test_support::Door_Test;

// Gives a record whose only nonzero counter is Visits_Today, so a test sets just the fields it is
// about. That 1 is why the expected rows below show 1 under visits and 0, None or Nope elsewhere.
Igm_Player_Rec Player(const std::string& name, uint8_t number = 0) {
  Igm_Player_Rec r;
  r.Real_Name = "REAL " + name;
  r.Varn_Name = name;
  r.Player_Num = number;
  r.Visits_Today = 1;
  return r;
}

// The last line gets its CR LF too, so an expected file ends with a line end and a missing final
// one fails the comparison.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The rules carry a trailing blank in the report file. It must stay, because the file is compared
// byte for byte; the screen tests trim it off.
const std::string Eq69 = std::string(69, '=') + " ";
const std::string Eq55 = std::string(55, '=') + " ";

std::vector<std::string> Head_1() {
  return {"          The Drevmoor Castle:   Warriors Usage Report #1:    ", Eq69,
          "                      Max     Str.    Def.    Charm           Forest  ",
          "VARN Name             HPs.    Pts.    Pts.    Pts.    Gems    Fights  ", Eq69};
}
std::vector<std::string> Head_2() {
  return {"          The Drevmoor Castle:  Warriors Usage Report #2: ", Eq55,
          "                       Wisdom        Visits   Kids      ",
          "VARN Name              Points        Today    Adopted   ", Eq55};
}
std::vector<std::string> Head_3() {
  return {"          The Drevmoor Castle:  Warriors Usage Report #3: ", Eq69,
          "                       Gold          Got     Fairy   Angel            ",
          "                       Coins         Fairy   Rescue  Rescue  Killed   ",
          "VARN Name              Found         Today   Used?   Used?   Today?   ", Eq69};
}
// The whole-file tests set no date themselves, so this stamp rests on the clock the fixture starts
// with. Time_Text gives hour 0 as " 0:" and hour 12 as "12:" with am, so "12:00:00 am" is its text
// for noon.
std::vector<std::string> Closing() {
  return {" ", "   DREVMOOR.EXE:  Completed file update at:  12:00:00 am ",
          "   on Friday November 30, 2007.", " "};
}

// Builds the complete expected file from the rows of the three reports. One blank-only line parts
// the reports, while the third is parted from the closing lines by the blank that Closing itself
// begins with. With no rows that makes 5 + 1 + 5 + 1 + 6 + 4 = 22 lines.
std::string Report_File(const std::vector<std::string>& rows_1, const std::vector<std::string>& rows_2,
                        const std::vector<std::string>& rows_3) {
  std::vector<std::string> all = Head_1();
  all.insert(all.end(), rows_1.begin(), rows_1.end());
  all.push_back(" ");
  for (const std::string& l : Head_2()) all.push_back(l);
  all.insert(all.end(), rows_2.begin(), rows_2.end());
  all.push_back(" ");
  for (const std::string& l : Head_3()) all.push_back(l);
  all.insert(all.end(), rows_3.begin(), rows_3.end());
  for (const std::string& l : Closing()) all.push_back(l);
  return Lines(all);
}

class Usage_Reports_Test : public Door_Test {
 protected:
  std::string Db() { return test_support::Scratch_Module_Dir() + "DREVPLAY.DAT"; }
  std::string Report() { return test_support::Scratch_Module_Dir() + "DREV-USE.TXT"; }
  // Lays the encoded records end to end, so a record's place in the vector is its record number in
  // the file. It also makes the first record the current player in the global Player_Db; a test
  // that wants another current player must set it after this call.
  void Write_Db(const std::vector<Igm_Player_Rec>& records) {
    std::string bytes;
    for (const Igm_Player_Rec& r : records) {
      const auto encoded = data::Encode_Igm_Player(r);
      bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    test_support::Write_File(Db(), bytes);
    // An empty list has no first record to copy, so the global player is then left as it was and
    // only a file of zero length is written.
    if (!records.empty()) {
      // Passing the record through the encoder and decoder gives the global the values the file
      // format holds, as if it had been read back from record 0.
      data::Player_Db.Igm_Player = data::Decode_Igm_Player(data::Encode_Igm_Player(records[0]));
      data::Player_Db.Igm_Record_No = 0;
    }
  }
  std::vector<std::string> Module_Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(test_support::Scratch_Module_Dir()))
      names.push_back(e.path().filename().string());
    // A directory is walked in no fixed order, so the names are sorted to compare with a fixed
    // list. The hyphen sorts before letters, which puts DREV-USE.TXT ahead of DREVPLAY.DAT.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Usage_Reports_Test, ReportFileOfAnEmptyDatabaseHoldsTheHeadsAndClosingLines) {
  Write_Db({});
  // The old text must be gone afterwards: a writer that appended would leave this line in front of
  // the heads and fail the comparison of the whole file.
  test_support::Write_File(Report(), "an old report that is much longer than nothing\r\n");
  data::Write_Usage_Report_File();
  EXPECT_EQ(test_support::Read_File(Report()), Report_File({}, {}, {}));
  // The locks are given back and nothing else is left beside the two files.
  EXPECT_EQ(Module_Files(), (std::vector<std::string>{"DREV-USE.TXT", "DREVPLAY.DAT"}));
}

// The file writes a zero counter as 0, where the screen version writes None. False flags read Nope
// in both.
TEST_F(Usage_Reports_Test, ReportFileOfOnePlayerWritesZerosAsDigits) {
  Write_Db({Player("Lonely")});
  data::Write_Usage_Report_File();
  EXPECT_EQ(test_support::Read_File(Report()),
            Report_File({"Lonely                0       0       0       0       0       0     "},
                        {"Lonely                 0             1        0         "},
                        {"Lonely                 0             Nope    Nope    Nope    Nope  "}));
}

// The departure's save and report under one hold of the lock: the report shows the record
// as just saved, also when another node's rebuild moved it; a full day's file keeps the
// record out and says so; a lost database is rebuilt first.
TEST_F(Usage_Reports_Test, TheDeparturesSaveAndReportShowTheRecordAsSaved) {
  Write_Db({Player("Other"), Player("Lonely")});
  data::Player_Db.Igm_Player = Player("Lonely");
  data::Player_Db.Igm_Player.Gold_Today = 1500;
  // Record 0 belongs to Other. The save has to find Lonely's own record at place 1 instead of
  // trusting this number, or it would overwrite Other; afterwards the number must have been
  // corrected to 1.
  data::Player_Db.Igm_Record_No = 0;  // the place another node's rebuild gave to someone else
  data::Save_Player_Record_And_Report();
  const auto records = data::Read_Igm_File(Db());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Varn_Name, "Other");
  EXPECT_EQ(records[1].Gold_Today, 1500);
  EXPECT_EQ(data::Player_Db.Igm_Record_No, 1);
  // Gold stands in the third report, so this piece of a row shows that the report was made after
  // the save had stored the 1,500.
  EXPECT_NE(test_support::Read_File(Report()).find("Lonely                 1,500         Nope"), std::string::npos);
  EXPECT_EQ(Module_Files(), (std::vector<std::string>{"DREV-USE.TXT", "DREVPLAY.DAT"}));

  std::vector<Igm_Player_Rec> full;
  // Fills the file to exactly its limit with other names, so the latecomer neither has a record to
  // update nor room for a new one.
  for (long i = 0; i < data::Max_Player_Records; ++i) full.push_back(Player("P" + std::to_string(i)));
  Write_Db(full);
  // Must follow Write_Db, which has just made P0 the current player.
  data::Player_Db.Igm_Player = Player("Latecomer");
  // Emptying the output first makes the later search see only what this save prints. The same is
  // done before the rebuild step below.
  test_support::Door_Output().clear();
  data::Save_Player_Record_And_Report();
  EXPECT_EQ(data::Read_Igm_File(Db()).size(), static_cast<size_t>(data::Max_Player_Records));
  EXPECT_EQ(test_support::Read_File(Report()).find("Latecomer"), std::string::npos);
  EXPECT_NE(test_support::Strip_Ansi(test_support::Door_Output()).find("is full; your record could not be updated"),
            std::string::npos);

  std::filesystem::remove(Db());
  host::Player_Record.Varn_Player.Name = "Lonely";  // the rebuilt record is made from VARN's
  host::Player_Record.Varn_Player.Real_Name = "REAL Lonely";
  test_support::Door_Output().clear();
  test_support::Add_Keys("\r\r\r\r");  // the rebuild's notices wait for keys
  EXPECT_EQ(test_support::Run_Until_End([] { data::Save_Player_Record_And_Report(); }), -1);
  EXPECT_NE(test_support::Strip_Ansi(test_support::Door_Output()).find("Could not locate the Player Database File"),
            std::string::npos);
  EXPECT_NE(test_support::Read_File(Report()).find("Lonely"), std::string::npos);
}

// Drives the columns to their limits: the extreme values of the 16 and 32 bit fields, a name of
// twenty characters and a name with a control byte. The rows must come out in file order, not
// sorted by name or value.
TEST_F(Usage_Reports_Test, ReportFileOfManyPlayersInFileOrder) {
  Igm_Player_Rec a = Player("Sir Losealot");
  a.HitMax_Today = -12;
  a.Strength_Today = 1500;
  a.Defense_Today = -32768;
  a.Charm_Today = 32767;
  a.Gems_Today = -3;
  // The file's Forest column holds six characters, so the seven of "-10,000" are expected as
  // "-10,00", while 9,999 still fits with a blank to spare. The screen version shows the number
  // whole.
  a.Forest_Today = -10000;
  // "-2,147,483,648" is 14 characters and fills its column completely, so the 255 visits follow it
  // in the expected row without a blank between.
  a.Exp_Today = INT32_MIN;
  a.Visits_Today = 255;
  a.Adoptions_Today = 3;
  a.Gold_Today = INT32_MAX;
  a.Fairy_Granted_Today = true;
  a.Killed_Today = true;
  Igm_Player_Rec b = Player("TwentyCharactersLong");
  b.Forest_Today = 9999;
  b.Exp_Today = 1234567;
  b.Gold_Today = -45000;
  b.Fairy_Rescue_Today = true;
  b.Angel_Rescue_Today = true;
  // The name holds a raw ESC that would start a clear-screen sequence if the report were typed to
  // a terminal. In the row it becomes a question mark, one character for one, so the columns keep
  // their places.
  Igm_Player_Rec c = Player("Bad\x1b[2JName");
  c.Forest_Today = -999;
  Write_Db({a, b, c});
  data::Write_Usage_Report_File();
  EXPECT_EQ(test_support::Read_File(Report()),
            Report_File(
                {"Sir Losealot          -12     1,500   -32,768 32,767  -3      -10,00",
                 "TwentyCharactersLong  0       0       0       0       0       9,999 ",
                 "Bad?[2JName           0       0       0       0       0       -999  "},
                {"Sir Losealot           -2,147,483,648255      3         ",
                 "TwentyCharactersLong   1,234,567     1        0         ",
                 "Bad?[2JName            0             1        0         "},
                {"Sir Losealot           2,147,483,647 YES     Nope    Nope    YES   ",
                 "TwentyCharactersLong   -45,000       Nope    YES     YES     Nope  ",
                 "Bad?[2JName            0             Nope    Nope    Nope    Nope  "}));
}

class Usage_Screen_Test : public Usage_Reports_Test {
 protected:
  void SetUp() override {
    Usage_Reports_Test::SetUp();
    // The current player is recognised by this number. The missing-name test gives one record
    // number 4 and another number 5 to tell the two cases apart.
    host::Node_Info.Player_Record_No = 4;
    host::Player_Record.Varn_Player.Name = "Current Hero";
  }
  // Each screen as it stood just before the next clear (the last one as it ends). The
  // caller's terminal homes the cursor when it clears, as a BBS terminal does.
  std::vector<std::vector<std::string>> Screens() {
    const std::string bytes = test_support::Door_Output();
    const std::string clear = "\x1b[2J";
    std::vector<std::vector<std::string>> screens;
    size_t from = 0;
    for (size_t at = bytes.find(clear); at != std::string::npos; at = bytes.find(clear, from)) {
      screens.push_back(test_support::Render_Screen(bytes.substr(from, at - from)));
      // Steps past the sequence before the loop's next search, which starts at this position;
      // otherwise the same clear would be found again without end.
      from = at + clear.size();
    }
    screens.push_back(test_support::Render_Screen(bytes.substr(from)));
    return screens;
  }
  // Takes blanks off the end only. The leading blank of the screen lines is kept and so remains
  // part of what is compared.
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

// Fifteen rows fill a page exactly. The boundary case still opens a second page with its head but
// without rows, in each of the three reports.
TEST_F(Usage_Screen_Test, ExactlyFifteenPlayersGiveASecondPageWithItsHeadAndNoRows) {
  std::vector<Igm_Player_Rec> records;
  for (int i = 1; i <= 15; ++i) {
    // The numbers run from 11 to 25 and so miss 4, the current player's. The hundreds in
    // Gems_Today tell rows apart and cross the thousand: player 1 has 100, player 15 has 1,500.
    Igm_Player_Rec r = Player("Player " + std::to_string(i), static_cast<uint8_t>(i + 10));
    r.Gems_Today = static_cast<int16_t>(i * 100);
    records.push_back(r);
  }
  Write_Db(records);
  test_support::Add_Keys("abcde");  // five MORE prompts
  data::Show_Usage_Reports();
  const auto screens = Screens();
  // Before the first clear, then two pages of each of the three reports.
  ASSERT_EQ(screens.size(), 7u);
  const auto& first = screens[1];
  EXPECT_EQ(Trim(first[0]), " The Drevmoor Castle:  Warriors Usage Report #1, Page 1:");
  EXPECT_EQ(Trim(first[1]), " " + std::string(69, '='));
  // Head 1 takes screen rows 0 to 4, so the fifteen players stand in rows 5 to 19.
  EXPECT_EQ(Trim(first[5].substr(0, 23)), " Player 1");
  // Column 55 is where Gems begins: one leading blank, 22 for the name and four columns of 8
  // before it.
  EXPECT_EQ(Trim(first[5].substr(55, 8)), "100");
  EXPECT_EQ(Trim(first[19].substr(0, 23)), " Player 15");
  EXPECT_EQ(Trim(first[19].substr(55, 8)), "1,500");
  const std::string text = test_support::Strip_Ansi(test_support::Door_Output());
  EXPECT_EQ(test_support::Count(text, "<MORE>"), 5u);  // after each full page and before each next report

  const auto& second = screens[2];
  EXPECT_EQ(Trim(second[0]), " The Drevmoor Castle:  Warriors Usage Report #1, Page 2:");
  EXPECT_EQ(Trim(second[4]), " " + std::string(69, '='));
  EXPECT_EQ(Trim(second[5]), "");
  EXPECT_EQ(Trim(second[6]), "    Displaying 2nd IGM Usage Report after PAUSE on new screen.");

  EXPECT_EQ(Trim(screens[4][0]), " The Drevmoor Castle:  Warriors Usage Report #2, Page 2:");
  EXPECT_EQ(Trim(screens[4][6]), "    Displaying 3rd IGM Usage Report after PAUSE on new screen.");
  const auto& third = screens[5];
  EXPECT_EQ(Trim(third[0]), " The Drevmoor Castle:  Warriors Usage Report #3, Page 1:");
  EXPECT_EQ(Trim(third[1]), " " + std::string(68, '='));
  // The third report's head is one line longer, which moves its players to rows 6 to 20.
  EXPECT_EQ(Trim(third[6].substr(0, 23)), " Player 1");
  EXPECT_EQ(Trim(third[20].substr(0, 23)), " Player 15");
  const auto& last = screens[6];
  EXPECT_EQ(Trim(last[0]), " The Drevmoor Castle:  Warriors Usage Report #3, Page 2:");
  EXPECT_EQ(Trim(last[6]), "");
  // The last page has no report to announce, so below the head it must stay blank to the bottom of
  // the screen.
  for (size_t row = 6; row < last.size(); ++row) EXPECT_EQ(Trim(last[row]), "") << row;
  // The database's lock is given back at the end.
  EXPECT_FALSE(test_support::File_There(test_support::Scratch_Module_Dir() + "DREVPLAY.DAX"));
}

// A lock that a live node holds is never broken, so a reader paging through the reports
// must not keep the database's lock while it waits for the caller's keys.
TEST_F(Usage_Screen_Test, DatabaseLockIsNotHeldWhileAPageWaitsForAKey) {
  std::vector<Igm_Player_Rec> records;
  // Sixteen players put one row on each second page, so the waits both between pages and between
  // reports are passed through with the database in use.
  for (int i = 1; i <= 16; ++i) records.push_back(Player("Player " + std::to_string(i), static_cast<uint8_t>(i)));
  Write_Db(records);
  const std::string lock = test_support::Scratch_Module_Dir() + "DREVPLAY.DAX";
  int key_waits = 0, locked_waits = 0;
  auto fake = door::Current_Line.receive;
  // Wraps the fixture's own receive function: it looks for the lock file at each wait and then
  // hands the call on, so the queued keys still arrive.
  door::Current_Line.receive = [&](int timeout_ms) {
    // A timeout of 0 only polls for input. Those calls are let through uncounted, because the rule
    // concerns the time spent waiting for a key.
    if (timeout_ms != 0) {
      ++key_waits;
      if (test_support::File_There(lock)) ++locked_waits;
    }
    return fake(timeout_ms);
  };
  test_support::Add_Keys("abcde");
  data::Show_Usage_Reports();
  // At least five, not exactly five, since one prompt may ask the line more than once. Without
  // this check the test would pass even if no wait had been seen.
  EXPECT_GE(key_waits, 5);
  EXPECT_EQ(locked_waits, 0);
  EXPECT_NE(test_support::Door_Output().find("Player 16"), std::string::npos);
}

TEST_F(Usage_Screen_Test, ZeroCountersShowNoneAndFalseFlagsNope) {
  Igm_Player_Rec zero = Player("Zero");
  zero.Visits_Today = 0;
  Igm_Player_Rec full = Player("Full");
  full.HitMax_Today = 1234;
  full.Strength_Today = -5;
  full.Defense_Today = 7;
  full.Charm_Today = 8;
  full.Gems_Today = 9;
  full.Forest_Today = -10000;
  full.Exp_Today = 2000000;
  full.Visits_Today = 3;
  full.Adoptions_Today = 2;
  full.Gold_Today = 1500000000;
  full.Fairy_Granted_Today = full.Fairy_Rescue_Today = full.Angel_Rescue_Today = full.Killed_Today = true;
  Write_Db({zero, full});
  // Two players fit on one page, so three reports need only the two prompts between them and make
  // 1 + 3 screens.
  test_support::Add_Keys("ab");
  data::Show_Usage_Reports();
  const auto screens = Screens();
  ASSERT_EQ(screens.size(), 4u);
  const auto& r1 = screens[1];
  EXPECT_EQ(Trim(r1[5]), " Zero                  None    None    None    None    None    None");
  EXPECT_EQ(Trim(r1[6]), " Full                  1,234   -5      7       8       9       -10,000");
  const auto& r2 = screens[2];
  EXPECT_EQ(Trim(r2[5]), " Zero                   None          None     None");
  EXPECT_EQ(Trim(r2[6]), " Full                   2,000,000     3        2");
  const auto& r3 = screens[3];
  EXPECT_EQ(Trim(r3[6]), " Zero                   None          Nope    Nope    Nope    Nope");
  EXPECT_EQ(Trim(r3[7]), " Full                   1,500,000,000 YES     YES     YES     YES");
  // The texts carry their colour codes: a zero counter is light cyan, a false flag white.
  const std::string bytes = test_support::Door_Output();
  // These are the bytes that the colour codes `! and `% give in the colour text tests, so a plain
  // None or Nope would fail here.
  EXPECT_NE(bytes.find("\x1b[;1;36m\x1b[40mNone  "), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[;1;37m\x1b[40mNope"), std::string::npos);
}

// A name of a single blank counts as missing. Only the record with the current player's number
// gets the error line and the name from the player record; another player's blank name is shown as
// it is.
TEST_F(Usage_Screen_Test, MissingNameOfTheCurrentPlayerIsReportedAndReplaced) {
  Igm_Player_Rec mine = Player(" ", 4);
  mine.Gold_Today = 10;
  Igm_Player_Rec other = Player(" ", 5);
  Write_Db({mine, other});
  test_support::Add_Keys("ab");
  data::Show_Usage_Reports();
  const auto screens = Screens();
  ASSERT_EQ(screens.size(), 4u);
  const auto& r1 = screens[1];
  EXPECT_EQ(Trim(r1[5]), " ERROR:  The current player's name was missing from DREVPLAY.DAT.");
  // The error line takes up a row of its own, which pushes both players down by one.
  EXPECT_EQ(Trim(r1[6].substr(0, 23)), " Current Hero");
  EXPECT_EQ(Trim(r1[7].substr(0, 23)), "");  // another player's single blank stays
  EXPECT_EQ(Trim(r1[7].substr(23)), "None    None    None    None    None    None");
  EXPECT_EQ(Trim(screens[3][6]), " ERROR:  The current player's name was missing from DREVPLAY.DAT.");
  EXPECT_EQ(Trim(screens[3][7]), " Current Hero           10            Nope    Nope    Nope    Nope");
  // The record in the file keeps its blank name.
  const std::string bytes = test_support::Read_File(Db());
  // The stored name is still a byte of 1 followed by the blank, so the replacement was for display
  // only. The explicit length of 2 takes both bytes.
  EXPECT_EQ(bytes.substr(51, 2), std::string("\x01 ", 2));
}

TEST_F(Usage_Screen_Test, AnnouncesTheScreenAndWaitsFourSeconds) {
  Write_Db({Player("A")});
  test_support::Add_Keys("ab");
  // The pause is measured on the fake clock. The check asks for at least 4000 ms because the
  // prompts that follow may add time of their own.
  platform::Settings.Delay_Scale = 1;
  const uint64_t start = test_support::Fake_Monotonic_Ms();
  data::Show_Usage_Reports();
  EXPECT_GE(test_support::Fake_Monotonic_Ms() - start, 4000u);
  const std::string text = test_support::Strip_Ansi(test_support::Door_Output());
  // Position 0 means that the announcement, with its leading line end, is the first thing sent.
  EXPECT_EQ(text.find("\r\n  Clearing screen in 4 seconds to show IGM Usage Reports.\r\n"), 0u) << text;
}

}  // namespace
