// The status screen's two pages (rows, columns, the None./Lost/MASTERED variants, the
// horse and fairy lines) and the credits screen's visit line and On_Now save.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/player_db.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/stats_screen.h"
#include "module/castle/visit.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

// Stores a length byte and the characters, leaving the rest of the field zero. Nothing checks the
// length: a weapon name at offset 82 with more than 48 characters would reach the armour at 131.
void Put_Text(std::array<uint8_t, host::Varn_Record_Size>& raw, int offset, const std::string& s) {
  raw[offset] = static_cast<uint8_t>(s.size());
  std::memcpy(&raw[offset + 1], s.data(), s.size());
}

// The two names can only be given here, since they go through the raw bytes; a test that wants
// other ones builds the whole player again. The numbers are set after decoding.
host::Varn_Player_Rec Player(const std::string& weapon, const std::string& armour) {
  std::array<uint8_t, host::Varn_Record_Size> raw{};
  Put_Text(raw, 0, "Aldric");
  Put_Text(raw, 21, "Tomas Brenner");
  Put_Text(raw, 82, weapon);
  Put_Text(raw, 131, armour);
  host::Varn_Player_Rec p = host::Decode_Varn_Player(raw);
  p.Experience = 2350;
  p.Level = 4;
  p.Hit_Points = 71;
  // Large enough to need a thousands separator on the screen, as is the bank balance below.
  p.Hit_Max = 1078;
  p.Forest_Fights = 15;
  p.Player_Fights = 3;
  p.Gold = 1850;
  p.Bank = 1200000;
  p.Strength = 48;
  p.Defense = 22;
  p.Charm = 9;
  p.Weapon_Num = 4;
  p.Armour_Num = 4;
  p.Gems = 4;
  p.Player_Kills = 1;
  p.Lays = 3;
  p.Kids = 2;
  p.Sex = 1;  // no marriage file is looked at
  p.Married_To = -1;
  p.Skill_Class = 1;
  p.Skill_Death_Knight = 12;
  p.Uses_Death_Knight = 2;
  p.On_Now = 1;
  return p;
}

// The tests fill in the records, let the status screen run, and compare single rows and columns of
// the pages drawn from its output. Most of them change values in memory only, since the screen
// takes its numbers from there.
class Stats_Screen_Test : public Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    host::Player_Record.Varn_Player = Player("Axe", "Leather Vest");
    host::Player_Record.Host_Record_Read = true;
    host::Node_Info.Player_Record_No = 0;
    // This has to follow the assignment of the player above, because it writes whatever the record
    // in memory holds.
    Save_Player_File();
    data::Player_Db.Igm_Player.Real_Name = "Tomas Brenner";
    data::Player_Db.Igm_Player.Varn_Name = "Aldric";
    data::Player_Db.Igm_Player.Visits_Today = 2;
    data::Config.Igm_Config.Max_Visits = 3;
  }

  void Save_Player_File() {
    auto bytes = host::Encode_Varn_Player(host::Player_Record.Varn_Player);
    Write_File(host::Paths.Player_Dat_Path, std::string(bytes.begin(), bytes.end()));
  }

  // Each page of the status screen as the caller sees it: the bytes after each clear.
  std::vector<std::vector<std::string>> Pages() {
    const std::string& out = Door_Output();
    std::vector<std::vector<std::string>> pages;
    // This sequence clears the terminal and so marks the start of a page. Output before the first
    // one belongs to no page and is dropped.
    const std::string clear = "\x1b[2J";
    size_t at = out.find(clear);
    while (at != std::string::npos) {
      size_t next = out.find(clear, at + clear.size());
      // The last page has no clear after it and runs to the end of the output.
      size_t end = next == std::string::npos ? out.size() : next;
      // The piece starts behind the clear sequence, so the sequence's length is taken off both the
      // start and the count. With clears at 10 and 500, the piece starts at 14 and is 486 bytes
      // long.
      pages.push_back(Render_Screen(out.substr(at + clear.size(), end - at - clear.size())));
      at = next;
    }
    return pages;
  }

  std::vector<std::vector<std::string>> Show() {
    // One space for the pause at the end of each page.
    Add_Keys("  ");
    int code = Run_Until_End([] { castle::Show_Stats(); });
    EXPECT_EQ(code, -1) << "the status screen returns after its two MORE prompts";
    auto pages = Pages();
    // A wrong count is reported but does not stop the test. Blank pages of 25 rows by 80 columns
    // fill the gap, so callers can still index both pages without reading past the vector.
    EXPECT_EQ(pages.size(), 2u);
    while (pages.size() < 2) pages.emplace_back(25, std::string(80, ' '));
    return pages;
  }
};

// The text at a 1-based column of a 1-based screen row, to the end of the row without
// trailing blanks.
std::string At(const std::vector<std::string>& screen, int row, int column) {
  // The row must exist, and the column may be at most one past the end of the row; beyond that
  // substr throws.
  std::string s = screen[row - 1].substr(column - 1);
  // For a row of blanks the search finds nothing and returns npos; adding 1 wraps to 0, so the
  // whole string is erased and the result is empty.
  return s.erase(s.find_last_not_of(' ') + 1);
}

// The left item: from column 1 up to the given column, trailing blanks dropped.
std::string Left(const std::vector<std::string>& screen, int row, int up_to) {
  // The given column itself is not included: 36 takes columns 1 to 35. Used together with At for
  // the same column, it splits a row with nothing lost or read twice.
  std::string s = screen[row - 1].substr(0, up_to - 1);
  return s.erase(s.find_last_not_of(' ') + 1);
}

TEST_F(Stats_Screen_Test, PageOneRowsHaveTheirItemsAtTheColumns) {
  auto page = Show()[0];
  EXPECT_EQ(At(page, 1, 1), "    Aldric's Stats ...     Friday November 30, 2007     12:00:00 am");
  EXPECT_EQ(At(page, 2, 1), "  =-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  struct Row { int row; std::string left, right; };
  const std::vector<Row> rows = {
      {3, "  Experience   : 2,350", "  Adoptions Today: 0"},
      {4, "  Game Level   : 4", "  Hit Points     : 71 of 1,078"},
      {5, "  Forest Fights: 15", "  Player Fights  : 3"},
      {6, "  Gold on Hand : 1,850", "  Gold in Bank   : 1,200,000"},
      {7, "  Strength     : 48", "  Weapon  [4]    : Axe"},
      {8, "  Defense      : 22", "  Armour  [4]    : Leather Vest"},
      {9, "  Charm        : 9", "  Gems           : 4"},
      {10, "  Kills        : 1", "  Lays           : 3"},
      {11, "  Children     : 2", "  Visits Today   : 2 of 3"},
      {12, "  Spouse's Name: NOT MARRIED", "  Skills Class   : Death Knight"},
  };
  // Checking both halves at column 36 catches a left item that grew and pushed the right one out
  // of place.
  for (const Row& r : rows) {
    EXPECT_EQ(Left(page, r.row, 36), r.left) << "row " << r.row;
    EXPECT_EQ(At(page, r.row, 36), r.right) << "row " << r.row;
  }
  EXPECT_EQ(Left(page, 14, 40), "  Death Knight Skills: 12");
  EXPECT_EQ(At(page, 14, 40), "Uses Today: 2");
  EXPECT_EQ(Left(page, 15, 40), "      Mystical Skills: None.");
  EXPECT_EQ(At(page, 15, 40), "Uses Today: 0");
  // The uses start at column 38 in this row, two to the left of the rows above. That holds for the
  // None. form; a Thieving row with a number has them at 40, as the next test shows.
  EXPECT_EQ(Left(page, 16, 38), "      Thieving Skills: None.");
  EXPECT_EQ(At(page, 16, 38), "Uses Today: 0");
  std::string text = Strip_Ansi(Door_Output());
  EXPECT_NE(text.find("Showing second IGM Stats Screen after Pause prompt."), std::string::npos);
  EXPECT_EQ(text.find("Horse"), std::string::npos);
  EXPECT_EQ(text.find("sleeping in your pocket"), std::string::npos);
}

TEST_F(Stats_Screen_Test, NumbersOfTenAndMoreAndMasteredSkills) {
  host::Player_Record.Varn_Player = Player("Lightning Blade", "Mithril Plate");
  // A number of two digits takes the place of one of the blanks before the bracket, so the colon
  // stays in its column: compare "Weapon  [4]" with "Weapon [11]".
  host::Player_Record.Varn_Player.Weapon_Num = 11;
  host::Player_Record.Varn_Player.Armour_Num = 10;
  host::Player_Record.Varn_Player.Kids = 0;
  host::Player_Record.Varn_Player.Skill_Class = 3;
  // 40 points are mastered; the 39 given to the Mystical skill below are just short of it.
  host::Player_Record.Varn_Player.Skill_Death_Knight = 40;
  host::Player_Record.Varn_Player.Uses_Death_Knight = 0;
  host::Player_Record.Varn_Player.Skill_Mystical = 39;
  host::Player_Record.Varn_Player.Skill_Thieving = 0;
  host::Player_Record.Varn_Player.Uses_Thieving = 3;  // uses alone show the points line
  auto page = Show()[0];
  EXPECT_EQ(At(page, 7, 36), "  Weapon [11]    : Lightning Blade");
  EXPECT_EQ(At(page, 8, 36), "  Armour [10]    : Mithril Plate");
  EXPECT_EQ(Left(page, 11, 36), "  Children     : None.");
  EXPECT_EQ(At(page, 12, 36), "  Skills Class   : Thieving");
  EXPECT_EQ(Left(page, 14, 40), "  Death Knight Skills: 40 (MASTERED)");
  EXPECT_EQ(Left(page, 15, 40), "      Mystical Skills: 39");
  // Zero points would normally read None., but the uses left make the row show the number.
  EXPECT_EQ(Left(page, 16, 40), "      Thieving Skills: 0");
  EXPECT_EQ(At(page, 16, 40), "Uses Today: 3");
}

TEST_F(Stats_Screen_Test, HorseAndFairyLines) {
  // A null horse_line stands for a case in which no horse line may appear.
  struct Case { int16_t horse; bool departing; bool fairy; const char* horse_line; };
  // Only a horse value of 1 brings a line, and the departing flag chooses which. The case with 2
  // has the flag and a fairy, yet shows the fairy alone.
  const Case cases[] = {
      {1, false, false, "  Your Horse is eating Oats in the castle's stable."},
      {1, true, true, "  You are departing the Drevmoor Castle, riding your Horse."},
      {2, true, true, nullptr},
      {0, false, false, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh door drops the output of the previous case; Show expects exactly two pages and would
    // otherwise count the old ones as well.
    Install_Fake_Door("");
    host::Player_Record.Varn_Player.Horse = c.horse;
    castle::Visit.Departing = c.departing;
    host::Node_Info.Has_Fairy = c.fairy;
    auto page = Show()[0];
    std::string row18 = At(page, 18, 1), row19 = At(page, 19, 1);
    if (c.horse_line) {
      EXPECT_EQ(row18, c.horse_line);
      EXPECT_EQ(row19, c.fairy ? "  You have a Fairy sleeping in your pocket." : "");
    } else {
      // Without a horse the fairy line moves up from row 19 to row 18, leaving no gap.
      EXPECT_EQ(row18, c.fairy ? "  You have a Fairy sleeping in your pocket." : "") << c.horse;
    }
  }
}

TEST_F(Stats_Screen_Test, SpouseFromTheMarriageFile) {
  // The fixture's value of 1 would keep the marriage file from being looked at. Married_To is
  // still -1, so the name can only come from the file.
  host::Player_Record.Varn_Player.Sex = 0;
  Write_File(Scratch_Varn_Dir() + "MARRAGE.DAT", "0\r\n");
  auto page = Show()[0];
  EXPECT_EQ(Left(page, 12, 36), "  Spouse's Name: Violet");
}

// The sign picks the word: HitMax -12 is Lost, Strength 1500 is Gained. At zero the rows differ:
// Defense shows "Gained : 0", while Charm and Gold show None. The forest count of 1234 is printed
// without a comma, unlike the other large numbers.
TEST_F(Stats_Screen_Test, PageTwoGainsLossesUsesAndFlags) {
  data::Player_Db.Igm_Player.HitMax_Today = -12;
  data::Player_Db.Igm_Player.Strength_Today = 1500;
  data::Player_Db.Igm_Player.Defense_Today = 0;
  data::Player_Db.Igm_Player.Charm_Today = 0;
  data::Player_Db.Igm_Player.Exp_Today = -2000;
  data::Player_Db.Igm_Player.Gems_Today = 3;
  data::Player_Db.Igm_Player.Gold_Today = 0;
  data::Player_Db.Igm_Player.Forest_Today = 1234;
  data::Player_Db.Igm_Player.Fairy_Granted_Today = true;
  data::Player_Db.Igm_Player.Killed_Today = true;
  castle::Visit.Ghost_Uses = 3;
  castle::Visit.Ogre_Uses = 0;
  castle::Visit.Vampire_Uses = 5;
  // Death adds the KILLED line at row 10 and so moves the flag lines down to row 12. The
  // Killed_Today flag set above has its own line at row 15.
  host::Player_Record.Varn_Player.Dead = 5;
  auto page = Show()[1];
  EXPECT_EQ(Left(page, 1, 36), "    Aldric's Misc. IGM Stats ...");
  EXPECT_EQ(At(page, 1, 36), "  Friday November 30, 2007");
  EXPECT_EQ(At(page, 2, 1), "  =-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  struct Row { int row; std::string left, right; };
  const std::vector<Row> rows = {
      {3, "  HitMax Lost    : -12", "  Strength Gained : 1,500"},
      {4, "  Defense Gained : 0", "  Charm Gain/Loss : None."},
      {5, "  Wisdom Lost    : -2,000", "  Gems Found      : 3"},
      {6, "  Gold Found     : None.", "  Forest Gained   : 1234"},
      {7, "  Ghost Visits   : 3 of 5", "  Ogre Visits     : None."},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Left(page, r.row, 35), r.left) << "row " << r.row;
    EXPECT_EQ(At(page, r.row, 35), r.right) << "row " << r.row;
  }
  EXPECT_EQ(At(page, 8, 1), "  Vampire Visits : 5 of 5");
  EXPECT_EQ(At(page, 10, 1), "    You were KILLED while exploring The Drevmoor Castle!");
  EXPECT_EQ(At(page, 12, 1), "  Granted a Fairy by Ghost Today?   : YES!");
  EXPECT_EQ(At(page, 13, 1), "  Rescued from Death by Angel Today?: Nope");
  EXPECT_EQ(At(page, 14, 1), "  Rescued from Death by Fairy Today?: Nope");
  EXPECT_EQ(At(page, 15, 1), "  Was player killed today?          : YES!");
}

// The signs are the reverse of the test before, so that each of the first four rows of gains is
// seen with both words where it has them.
TEST_F(Stats_Screen_Test, PageTwoOfALivingPlayerWithGains) {
  data::Player_Db.Igm_Player.HitMax_Today = 5;
  data::Player_Db.Igm_Player.Strength_Today = -3;
  data::Player_Db.Igm_Player.Defense_Today = -1;
  data::Player_Db.Igm_Player.Charm_Today = 2;
  data::Player_Db.Igm_Player.Exp_Today = 0;
  // The row for gems has no wording for a loss: a negative count reads None., just like zero.
  data::Player_Db.Igm_Player.Gems_Today = -1;
  data::Player_Db.Igm_Player.Gold_Today = 25000;
  data::Player_Db.Igm_Player.Forest_Today = 0;
  auto page = Show()[1];
  EXPECT_EQ(Left(page, 3, 35), "  HitMax Gained  : 5");
  EXPECT_EQ(At(page, 3, 35), "  Strength Lost   : -3");
  EXPECT_EQ(Left(page, 4, 35), "  Defense Lost   : -1");
  EXPECT_EQ(At(page, 4, 35), "  Charm Gained    : 2");
  // Zero experience counts as a gain and prints the number, as Defense does.
  EXPECT_EQ(Left(page, 5, 35), "  Wisdom Gained  : 0");
  EXPECT_EQ(At(page, 5, 35), "  Gems Found      : None.");
  EXPECT_EQ(Left(page, 6, 35), "  Gold Found     : 25,000");
  EXPECT_EQ(At(page, 6, 35), "  Forest Gained   : None.");
  EXPECT_EQ(Left(page, 7, 35), "  Ghost Visits   : None.");
  EXPECT_EQ(At(page, 8, 1), "  Vampire Visits : None.");
  // Not dead: the flag lines follow the blank line directly.
  EXPECT_EQ(At(page, 10, 1), "  Granted a Fairy by Ghost Today?   : Nope");
}

class Credits_Test : public Stats_Screen_Test {};

TEST_F(Credits_Test, VisitLineByCount) {
  struct Case { uint8_t visits; std::vector<std::string> lines; };
  // Counts up to ten are written as words and 11 as a number. The notice about tomorrow belongs to
  // a count of 10: the fixture's limit is 3, yet the third visit does not bring it.
  const Case cases[] = {
      {1, {"      This is your first visit today. "}},
      {3, {"      This is your third visit today. "}},
      {8, {"      This is your eigth visit today. "}},
      {10, {"      This is your tenth visit today. ",
            "      No more visits are allowed until tomorrow."}},
      {11, {"      You have made 11 Visits today. "}},
  };
  for (const Case& c : cases) {
    Install_Fake_Door(" ");
    data::Player_Db.Igm_Player.Visits_Today = c.visits;
    EXPECT_EQ(Run_Until_End([] { castle::Show_Credits(); }), -1);
    std::string text = Strip_Ansi(Door_Output());
    // The lines are joined with the text that follows them, so the test also fails if anything
    // extra is printed between them or before the screen is cleared.
    std::string expected;
    for (const auto& line : c.lines) expected += line + "\r\n";
    expected += "\r\n  Clearing screen in 4 seconds.\r\n";
    // The cast makes the count print as a number; a uint8_t would be written to the stream as a
    // character.
    EXPECT_NE(text.find(expected), std::string::npos) << int(c.visits) << ":\n" << text;
    if (c.visits != 10) {
      EXPECT_EQ(text.find("No more visits"), std::string::npos) << int(c.visits);
    }
  }
}

TEST_F(Credits_Test, CreditsNameTheTeamAndTheVersion) {
  Add_Keys(" ");
  Run_Until_End([] { castle::Show_Credits(); });
  // The raw output is kept beside the stripped text because the last check needs the clear
  // sequences.
  const std::string& out = Door_Output();
  std::string text = Strip_Ansi(out);
  EXPECT_NE(text.find("    DOS VARN IGM: The Drevmoor Castle v2.30"), std::string::npos);
  EXPECT_NE(text.find("    Compile date:  November 30, 2007."), std::string::npos);
  EXPECT_NE(text.find("    v2.30: Officially released on:  November 30th, 2007."), std::string::npos);
  EXPECT_NE(text.find("the Drevmoor project team"), std::string::npos);
  // The screen ends cleared, after the visit line.
  EXPECT_GT(out.rfind("\x1b[2J"), out.find("visit today"));
}

TEST_F(Credits_Test, OnNowIsSetAndSavedOnlyWhenOff) {
  host::Player_Record.Varn_Player.On_Now = 0;
  // The gold serves as a marker: the file holds 1850 until a save, so the 4321 read back below
  // proves that the whole record was written.
  host::Player_Record.Varn_Player.Gold = 4321;  // changed in memory only, until a save
  Add_Keys(" ");
  Run_Until_End([] { castle::Show_Credits(); });
  EXPECT_EQ(host::Player_Record.Varn_Player.On_Now, 1);
  std::string file = Read_File(host::Paths.Player_Dat_Path);
  ASSERT_EQ(file.size(), 236u);
  // The file already held 1 here from the set-up. Since the record was written again, a 1 now
  // means that the field was turned on before the save and not after it.
  EXPECT_EQ(static_cast<uint8_t>(file[170]), 1);
  // The low two bytes are enough for this amount: 4321 is 0x10E1, stored as E1 10.
  EXPECT_EQ(static_cast<uint8_t>(file[109]) | static_cast<uint8_t>(file[110]) << 8, 4321);

  // Already on: nothing is written.
  Install_Fake_Door(" ");
  // On_Now is still 1 from the first run. This amount must stay in memory, so the file has to keep
  // 4321.
  host::Player_Record.Varn_Player.Gold = 99;
  Run_Until_End([] { castle::Show_Credits(); });
  file = Read_File(host::Paths.Player_Dat_Path);
  EXPECT_EQ(static_cast<uint8_t>(file[109]) | static_cast<uint8_t>(file[110]) << 8, 4321);
}

}  // namespace
