// Death in the castle: every branch of the rescue table with what it leaves in
// PLAYER.DAT, DREVPLAY.DAT, INFO.1 and the news; a second death after a rescue; the fast
// exit (also the castle menu's X) and the test board's restoration.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "data/config.h"
#include "data/player_db.h"
#include "data/usage_reports.h"
#include "host/news.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/forest.h"
#include "module/castle/visit.h"
#include "platform/process/random.h"
#include "support/test_support.h"
#include "unit/module/castle/death_world.h"

namespace death_world {

namespace {

// A length-prefixed text field of a record.
void Put_Text(uint8_t* field, size_t longest, const std::string& text) {
  // Writes a length byte followed by the characters, so the field needs longest + 1 bytes. Text
  // beyond the limit is cut off, and bytes after the text keep their old value. "Oswin" in a
  // 20-character field puts 5 in field[0] and the letters in field[1] to field[5].
  const size_t n = std::min(text.size(), longest);
  field[0] = static_cast<uint8_t>(n);
  std::copy(text.begin(), text.begin() + static_cast<long>(n), field + 1);
}

// The length is passed explicitly because records contain zero bytes, at which a plain C string
// would stop.
std::string Bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// The names are laid down as raw bytes before decoding: the name fills bytes 0 to 20 and the real
// name bytes 21 to 71, each with its length byte. The other values are then set as fields on the
// decoded record.
host::Varn_Player_Rec Varn_Record(const std::string& name, const Seat& seat) {
  std::array<uint8_t, host::Varn_Record_Size> raw{};
  Put_Text(raw.data(), 20, name);
  Put_Text(raw.data() + 21, 50, name + " Real");
  raw[230] = 0x5a;  // a byte the module does not interpret
  host::Varn_Player_Rec rec = host::Decode_Varn_Player(raw);
  rec.Level = static_cast<int16_t>(seat.level);
  rec.Hit_Points = static_cast<int16_t>(seat.hit_points);
  rec.Hit_Max = static_cast<int16_t>(seat.hit_max);
  // The record holds 5 for a female player and 0 for a male one, not a plain 1 or 0.
  rec.Sex = seat.female ? 5 : 0;
  rec.Skill_Class = static_cast<uint8_t>(seat.skill_class);
  rec.Experience = seat.experience;
  rec.Forest_Fights = static_cast<int16_t>(seat.forest_fights);
  rec.Defense = static_cast<int16_t>(seat.defense);
  rec.Strength = static_cast<int16_t>(seat.strength);
  rec.Charm = 10;
  rec.Gold = 500;
  rec.Gems = 3;
  rec.Dead = seat.dead;
  rec.Player_Fights = 3;
  rec.Uses_Death_Knight = 1;
  rec.Uses_Mystical = 1;
  rec.Uses_Thieving = 1;
  // Encoding and decoding once more returns the record as a reader of the file would get it, so
  // that memory and disk start from the same values.
  return host::Decode_Varn_Player(host::Encode_Varn_Player(rec));
}

// Built like the VARN record, but with the names the other way round: the real name comes first,
// in bytes 0 to 50, and the player's name follows at byte 51.
data::Igm_Player_Rec Igm_Record(const std::string& name, const Seat& seat, uint8_t number) {
  std::array<uint8_t, data::Igm_Record_Size> raw{};
  Put_Text(raw.data(), 50, name + " Real");
  Put_Text(raw.data() + 51, 20, name);
  data::Igm_Player_Rec rec = data::Decode_Igm_Player(raw);
  rec.Player_Num = number;
  rec.Visits_Today = 1;
  rec.Exp_Today = seat.exp_today;
  // A recognisable value that a death must not change; the table test looks for the 7 again
  // afterwards.
  rec.Forest_Today = 7;
  rec.Angel_Rescue_Today = seat.angel_used;
  rec.Fairy_Rescue_Today = seat.fairy_used;
  rec.Fairy_Granted_Today = seat.fairy_granted;
  return data::Decode_Igm_Player(data::Encode_Igm_Player(rec));
}

}  // namespace

// The player is record 1 in both files, behind Oswin in record 0, so code that writes to the wrong
// offset damages Oswin's record or misses the player's. The memory copies are encoded into the
// files, which keeps both sides equal at the start. The test board setting is not touched here, so
// a test may set it before this call.
void Seat_Player(const Seat& seat) {
  const std::string name = seat.female ? "Brenna" : "Torvald";
  Seat other;
  const auto other_varn = Varn_Record("Oswin", other);
  host::Player_Record.Varn_Player = Varn_Record(name, seat);
  host::Node_Info.Player_Record_No = 1;
  host::Player_Record.Host_Record_Read = true;
  const auto a = host::Encode_Varn_Player(other_varn);
  const auto b = host::Encode_Varn_Player(host::Player_Record.Varn_Player);
  test_support::Write_File(host::Paths.Player_Dat_Path,
                           Bytes(a.data(), a.size()) + Bytes(b.data(), b.size()));
  host::Player_Record.Stored = b;  // as if read from the file

  const auto other_igm = Igm_Record("Oswin", other, 0);
  data::Player_Db.Igm_Player = Igm_Record(name, seat, 1);
  data::Player_Db.Igm_Record_No = 1;
  data::Player_Db.Database_Current = true;
  const auto c = data::Encode_Igm_Player(other_igm);
  const auto d = data::Encode_Igm_Player(data::Player_Db.Igm_Player);
  test_support::Write_File(host::Player_Db_Path(),
                           Bytes(c.data(), c.size()) + Bytes(d.data(), d.size()));

  // The fairy is set here and again in the text of INFO.1 below. The two must agree, since the
  // tests compare both memory and file with the expected outcome.
  host::Node_Info.Has_Fairy = seat.fairy;
  host::Node_Info.Node_Info_Was_Read = true;
  host::Node_Info.Info_Minutes = 60;
  host::Node_Info.Info_User_Name = name;
  host::Node_Info.Info_Line_2 = "  ";
  // The order of the lines matters: the fairy answer has to be the fourth line, because Fairy_Line
  // counts line ends to find it.
  test_support::Write_File(host::Paths.Node_Info_Path,
                           std::string("1\r\n  \r\nRIP NO\r\n") +
                               (seat.fairy ? "FAIRY YES\r\n" : "FAIRY NO\r\n") + "60\r\n" + name +
                               "\r\n" + name + "\r\nReal\r\n0\r\n0\r\n38400\r\n\r\n\r\nCLEAN MODE ON\r\n");
  data::Config.Igm_Config.Max_Visits = 5;
  castle::Visit.Horse_Flag = false;
  // This step writes INFO.1 back when the program ends. Without it Read_Back would find the text
  // written above, and a fairy lost during the visit would still read FAIRY YES.
  host::Register_Host_Exit_Step();
}

// Reads the files alone and takes nothing from the records in memory, so a change that was never
// saved shows up as a failed check. The size checks use EXPECT because the ASSERT macros need a
// function that returns void.
Stored Read_Back() {
  Stored s;
  const std::string varn = test_support::Read_File(host::Paths.Player_Dat_Path);
  EXPECT_EQ(varn.size(), 2u * host::Varn_Record_Size) << "PLAYER.DAT keeps its two records";
  std::array<uint8_t, host::Varn_Record_Size> raw{};
  // The copies run only when both records are there. A short file fails the check above and leaves
  // the decoded records at their initial values instead of reading past the end.
  if (varn.size() >= 2u * host::Varn_Record_Size) {
    std::copy(varn.begin(), varn.begin() + host::Varn_Record_Size, raw.begin());
    s.other_varn = host::Decode_Varn_Player(raw);
    std::copy(varn.begin() + host::Varn_Record_Size, varn.begin() + 2 * host::Varn_Record_Size,
              raw.begin());
    s.varn = host::Decode_Varn_Player(raw);
  }
  const std::string igm = test_support::Read_File(host::Player_Db_Path());
  // Only a minimum size is required here, while PLAYER.DAT must have exactly two records.
  EXPECT_GE(igm.size(), 2u * data::Igm_Record_Size);
  std::array<uint8_t, data::Igm_Record_Size> raw_igm{};
  if (igm.size() >= 2u * data::Igm_Record_Size) {
    std::copy(igm.begin() + data::Igm_Record_Size, igm.begin() + 2 * data::Igm_Record_Size,
              raw_igm.begin());
    s.igm = data::Decode_Igm_Player(raw_igm);
  }
  s.info = test_support::Read_File(host::Paths.Node_Info_Path);
  s.news = test_support::Read_File(host::Paths.News_Path);
  s.usage_report = test_support::File_There(host::Usage_Report_Path());
  return s;
}

// Steps past three line ends and returns the text up to the next one, without the carriage return.
// In the INFO.1 of Seat_Player the start moves from 0 to 3, 7 and 15, where FAIRY begins. A text
// with fewer than four lines gives an empty string.
std::string Fairy_Line(const std::string& info) {
  size_t start = 0;
  for (int line = 1; line < 4; ++line) {
    start = info.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  const size_t end = info.find_first_of("\r\n", start);
  // If the fourth line has no line end, end is npos and the length is larger than what remains;
  // substr then stops at the end of the text.
  return info.substr(start, end - start);
}

// Counts matches that do not overlap, since each search resumes behind the previous match. The
// part must not be empty: the search would then find the same position again and never finish.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string Seen() { return test_support::Strip_Ansi(test_support::Door_Output()); }

int News_Entries(const std::string& news) {
  return Count(news, "     `@-`2=`@-`2=`@-`2=`@-`2=      `@-`2=`@-`2=`@-`2=      ");
}

}  // namespace death_world

namespace {

using namespace death_world;
using test_support::Run_Until_End;

// Spaces to answer the MORE prompts on the way out. A test that leaves them out ends at the first
// prompt instead of reaching the goodbye.
const std::string Many_Keys(40, ' ');
const std::string Dead_Goodbye = "Your ghost makes its way towards the VARN Cemetery";
const std::string Alive_Goodbye = "You find your way back into Town.";

// The fields from level to female describe the player before the death, and the rest is the
// expected outcome. The code is the Death_Code, not the exit code of the program, which is 0 in
// each row. The label becomes part of the test name, so it must be unique and may hold only
// letters, digits and underscores.
struct Death_Row {
  const char* label;
  int level;
  bool fairy, angel_used, fairy_used, female;
  int code;
  bool rescued;
  bool fairy_after;
  std::vector<std::string> news;  // the entries' texts, in order, each in its own entry
  bool abandonment;               // the fairy's abandonment text is shown
};

// GoogleTest uses this operator to print the parameter of a failing test; without it the row would
// appear as a dump of bytes.
std::ostream& operator<<(std::ostream& out, const Death_Row& row) { return out << row.label; }

// Door_Test is an ordinary fixture, so the parameter interface is added beside it to make GetParam
// available.
class Death_Table : public test_support::Door_Test, public ::testing::WithParamInterface<Death_Row> {};

// Each row dies by the broken neck of the forest event; a rescued player then leaves
// through the normal departure (its chance draw is 0: no second event).
TEST_P(Death_Table, LeavesTheRecordsTheFairyAndTheNewsOfItsRow) {
  const Death_Row& row = GetParam();
  Seat seat;
  seat.level = row.level;
  seat.fairy = row.fairy;
  seat.angel_used = row.angel_used;
  seat.fairy_used = row.fairy_used;
  seat.female = row.female;
  // Fewer hit points than the maximum, so that the 80 expected after a rescue proves a refill and
  // not just an unchanged value.
  seat.hit_points = 30;
  seat.hit_max = 80;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);
  platform::Forced_Draws = {5, 0};

  const int code = Run_Until_End([] { castle::Weird_Forest_Event(); });

  // Rescue and death both end the program with code 0; only the records, the screen and the news
  // tell them apart.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(castle::Death.Death_Code, row.code);
  const Stored s = Read_Back();
  const std::string seen = Seen();
  if (row.rescued) {
    EXPECT_EQ(s.varn.Dead, 0);
    EXPECT_EQ(s.varn.Hit_Points, 80);
    EXPECT_FALSE(s.igm.Killed_Today);
    EXPECT_FALSE(castle::Death.Player_Is_Dead);
    EXPECT_NE(seen.find(Alive_Goodbye), std::string::npos);
  } else {
    EXPECT_EQ(s.varn.Dead, 5);
    EXPECT_EQ(s.varn.Hit_Points, 0);
    EXPECT_TRUE(s.igm.Killed_Today);
    EXPECT_TRUE(castle::Death.Player_Is_Dead);
    EXPECT_NE(seen.find(Dead_Goodbye), std::string::npos);
    EXPECT_TRUE(castle::Visit.Departing);
  }
  // The rescuer follows from the row: the angel helps up to level 4 if not yet used today, and any
  // other rescue is the fairy's. A level 3 player whose angel is used is therefore saved by the
  // fairy, as is a level 5 player whose angel is unused. A flag that was already set before the
  // death must stay set.
  const bool angel_rescue = row.rescued && row.level <= 4 && !row.angel_used;
  const bool fairy_rescue = row.rescued && !angel_rescue;
  EXPECT_EQ(s.igm.Angel_Rescue_Today, row.angel_used || angel_rescue);
  EXPECT_EQ(s.igm.Fairy_Rescue_Today, row.fairy_used || fairy_rescue);
  // Stays false even where the news tells of the fairy's freedom, as in the row for code 3.
  EXPECT_FALSE(s.igm.Fairy_Granted_Today);
  EXPECT_EQ(s.igm.Forest_Today, 7) << "other day counters are left alone";
  // Checked in memory and in INFO.1, because the exit step has to carry the change to the file.
  // The row for code 2 is the only one that keeps the fairy, as the angel acts before she is
  // needed.
  EXPECT_EQ(host::Node_Info.Has_Fairy, row.fairy_after);
  EXPECT_EQ(Fairy_Line(s.info), row.fairy_after ? "FAIRY YES" : "FAIRY NO");
  EXPECT_EQ(s.other_varn.Name, "Oswin") << "another player's record is untouched";
  EXPECT_EQ(s.other_varn.Dead, 0);
  EXPECT_TRUE(s.usage_report);

  // Every entry of this death carries its code, and only these entries were written.
  EXPECT_EQ(News_Entries(s.news), static_cast<int>(row.news.size()));
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  "), static_cast<int>(row.news.size()));
  // This count equals the total above only if no entry carries another code. The line end belongs
  // to the search text: without it, code 1 would also match an entry with code 10.
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  " + std::to_string(row.code) + "\r\n"),
            static_cast<int>(row.news.size()));
  // Each search starts where the previous text was found, which enforces the order of the entries.
  // A missing text leaves the position alone, so the remaining texts are still checked.
  size_t at = 0;
  for (const std::string& text : row.news) {
    const size_t found = s.news.find(text, at);
    EXPECT_NE(found, std::string::npos) << "news: " << text;
    if (found != std::string::npos) at = found;
  }
  // Compares two truth values, so the row fails when the text is missing and also when it appears
  // unexpectedly.
  EXPECT_EQ(seen.find("flies off to freedom") != std::string::npos, row.abandonment);
}

const std::string Angel_News_He =
    "  `!However, `6he `!was rescued from death by `6his `$Guardian Angel.";
const std::string Angel_News_She =
    "  `!However, `6she `!was rescued from death by `6her `$Guardian Angel.";
// One wording is enough here, since each row with a fairy rescue has a male player.
const std::string Fairy_News = "  `!However, `6he `!was rescued from death by `6his `$Fairy.";
const std::string Refusal_News = "  `!The warrior could `@NOT `!be rescued by their `$Guardian Angel.";
const std::string Reaper_News_He =
    "  `%Sadly, the `!Angels and Fairies `%could not save `%him `%from death.";
const std::string Reaper_News_She =
    "  `%Sadly, the `!Angels and Fairies `%could not save `%her `%from death.";

// In these rows levels up to 4 lead to codes 1 to 5, 10 and 20, and higher levels to codes 6 to 9.
// Code 20 is the surprising one: a fairy rescue already used today keeps the angel away as well,
// so a level 2 player dies with the angel unused. Code 9 has two rows because its news depends on
// the level: level 7 gets the text about the collected soul, level 5 the usual reaper line.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, Death_Table,
    ::testing::Values(
        Death_Row{"code1_level3_first_death", 3, false, false, false, false, 1, true, false,
                  {Angel_News_He}, false},
        Death_Row{"code1_level4_is_still_angel_level", 4, false, false, false, true, 1, true, false,
                  {Angel_News_She}, false},
        Death_Row{"code2_angel_keeps_the_fairy", 2, true, false, false, true, 2, true, true,
                  {Angel_News_She}, false},
        Death_Row{"code3_angel_refuses_fairy_rescues", 3, true, true, false, false, 3, true, false,
                  {Fairy_News +
                   "\r\n  `0The warrior's visit to the `@Drevmoor Castle `0luckily ended well.\r\n"
                   "  `0And `6his `0little `%Fairy `0was granted its well-deserved freedom.\r\n"},
                  false},
        Death_Row{"code4_both_used_no_fairy", 3, false, true, true, false, 4, false, false,
                  {Refusal_News, Reaper_News_He}, true},
        Death_Row{"code5_both_used_with_fairy", 3, true, true, true, true, 5, false, false,
                  {"  `0Brenna`2 tried to elude the `@Grim Reaper's `2grasp today `%...`3!\r\n"
                   "  `6She failed`3!! `!The `@Reaper `!fed her corpse to the `@Red Dragon`%!\r\n"},
                  true},
        Death_Row{"code6_level5_fairy_rescue", 5, true, false, false, false, 6, true, false,
                  {Fairy_News}, false},
        Death_Row{"code6_angel_never_called_above_level4", 5, true, true, false, false, 6, true,
                  false, {Fairy_News}, false},
        Death_Row{"code7_fairy_already_rescued", 5, true, false, true, true, 7, false, false,
                  {Reaper_News_She}, true},
        Death_Row{"code8_no_fairy_fairy_used", 7, false, false, true, false, 8, false, false,
                  {Reaper_News_He}, false},
        Death_Row{"code9_level7_no_fairy", 7, false, false, false, false, 9, false, false,
                  {"  `0Torvald`!'s soul was collected by the `@Grim Reaper `!today`%!\r\n"
                   "  `%He `!was `@KILLED `!at the castle by the `@Red Dragon's Poop.\r\n"},
                  false},
        Death_Row{"code9_level5_no_angel", 5, false, false, false, false, 9, false, false,
                  {Reaper_News_He}, false},
        Death_Row{"code10_angel_used_no_fairy", 2, false, true, false, false, 10, false, false,
                  {Reaper_News_He}, false},
        Death_Row{"code20_fairy_used_angel_not", 2, false, false, true, false, 20, false, false,
                  {Reaper_News_He}, false},
        Death_Row{"code20_with_fairy_abandons", 2, true, false, true, true, 20, false, false,
                  {Reaper_News_She}, true}),
    [](const ::testing::TestParamInfo<Death_Row>& info) { return std::string(info.param.label); });

class Death_Test : public test_support::Door_Test {};

TEST_F(Death_Test, RescueNewsCarriesItsCodeBeforeTheClosingRule) {
  // The default seat is a level 3 man without a fairy whose angel is unused, which leads to code
  // 1.
  Seat seat;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);
  platform::Forced_Draws = {5, 0};
  ASSERT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), 0);
  const std::string news = Read_Back().news;
  // One unbroken search text fixes both the order and the adjacency of the lines: the killing, the
  // rescue, the happy end, the code and then the closing rule. A line slipped in between would
  // fail the test.
  EXPECT_NE(news.find(" \r\n  `@Torvald `!was `@KILLED `!by the `@Red Dragon's Poop `!today`%!!\r\n" +
                      Angel_News_He +
                      "\r\n  `!The warrior's visit to the `@Drevmoor Castle `!luckily ended well.\r\n"
                      "**** Death_Code value is:  1\r\n     `@-`2="),
            std::string::npos)
      << news;
}

// After an angel rescue the departure meets the forest again and the neck breaks again:
// the angel has been used, there is no fairy, so the reaper keeps the player.
TEST_F(Death_Test, SecondDeathInTheSameVisitFindsTheAngelUsed) {
  Seat seat;
  seat.level = 3;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);
  // The first 5 breaks the neck, the 1 makes the departure meet the forest again, and the last 5
  // breaks the neck a second time.
  platform::Forced_Draws = {5, 1, 5};

  ASSERT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), 0);

  // Death_Code holds only the latest death. The code 1 of the rescue survives in the news alone,
  // which is why both codes are counted there.
  EXPECT_EQ(castle::Death.Death_Code, 10);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_EQ(s.varn.Hit_Points, 0);
  EXPECT_TRUE(s.igm.Killed_Today);
  EXPECT_TRUE(s.igm.Angel_Rescue_Today);
  EXPECT_FALSE(s.igm.Fairy_Rescue_Today);
  EXPECT_EQ(Fairy_Line(s.info), "FAIRY NO");
  EXPECT_EQ(News_Entries(s.news), 2);
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  1\r\n"), 1);
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  10\r\n"), 1);
  EXPECT_LT(s.news.find(Angel_News_He), s.news.find(Reaper_News_He));
  const std::string seen = Seen();
  EXPECT_EQ(Count(seen, "Weird Event in the Forest"), 2);
  EXPECT_NE(seen.find(Dead_Goodbye), std::string::npos);
}

// A level 3 player with a fairy dies three times in one visit: angel, then fairy, then
// the reaper, who finds neither left.
TEST_F(Death_Test, ThirdDeathAfterAngelAndFairyGoesToTheReaper) {
  Seat seat;
  seat.level = 3;
  seat.fairy = true;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);
  // Three broken necks, with a 1 between them for each return to the forest. The angel's rescue
  // gives code 2 and leaves the fairy, the fairy's rescue gives code 3 and uses her up, and the
  // last death finds both used and gives code 4.
  platform::Forced_Draws = {5, 1, 5, 1, 5};

  ASSERT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), 0);

  EXPECT_EQ(castle::Death.Death_Code, 4);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_TRUE(s.igm.Angel_Rescue_Today);
  EXPECT_TRUE(s.igm.Fairy_Rescue_Today);
  EXPECT_TRUE(s.igm.Killed_Today);
  EXPECT_EQ(Fairy_Line(s.info), "FAIRY NO");
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  2\r\n"), 1);
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  3\r\n"), 1);
  // Code 4 writes two entries for a single death, the angel's refusal and the reaper's line, so
  // the three deaths leave four entries.
  EXPECT_EQ(Count(s.news, "**** Death_Code value is:  4\r\n"), 2);
}

TEST_F(Death_Test, TestBoardLeavesTheDeadPlayerAlive) {
  data::Config.Test_Board = true;
  Seat seat;
  // Level 8 without a fairy has no rescuer, so only the restoration of the test board can explain
  // a living player.
  seat.level = 8;
  seat.hit_max = 120;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);
  platform::Forced_Draws = {5};

  ASSERT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), 0);

  // The death still runs through the rescue table and keeps its code; the restoration changes the
  // player's state and not the verdict.
  EXPECT_EQ(castle::Death.Death_Code, 9);
  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 0);
  EXPECT_EQ(s.varn.Hit_Points, 120);
  EXPECT_FALSE(castle::Death.Player_Is_Dead);
  const std::string seen = Seen();
  EXPECT_NE(seen.find("Castle Brenhal player is restored to life for igm tests."), std::string::npos);
  EXPECT_NE(seen.find("You find your way back into Town."), std::string::npos);
  EXPECT_EQ(seen.find(Dead_Goodbye), std::string::npos);
}

TEST_F(Death_Test, FastExitOfALivingPlayerSavesEverythingAndSaysGoodbye) {
  Seat seat;
  seat.hit_points = 44;
  seat.fairy = true;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);

  ASSERT_EQ(Run_Until_End([] { castle::Fast_Exit(); }), 0);

  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 0);
  // A living player's hit points are saved as they are and not raised to the maximum of 80.
  EXPECT_EQ(s.varn.Hit_Points, 44);
  // Seat_Player does not set On_Now and builds the record from zero bytes, so the 1 is written on
  // the way out.
  EXPECT_EQ(s.varn.On_Now, 1);
  // The byte planted by Varn_Record must survive the save: encoding has to carry over bytes that
  // the module does not interpret.
  EXPECT_EQ(s.varn.raw[230], 0x5a);
  EXPECT_FALSE(s.igm.Killed_Today);
  EXPECT_EQ(Fairy_Line(s.info), "FAIRY YES");
  EXPECT_TRUE(s.usage_report);
  EXPECT_TRUE(castle::Visit.Departing);
  EXPECT_EQ(s.news, "") << "leaving writes no news";
  const std::string seen = Seen();
  EXPECT_NE(seen.find("Checking your VARN stats for Negative/Over-Range values ..."), std::string::npos);
  EXPECT_NE(seen.find("Thanks for using The Drevmoor Castle VARN IGM today."), std::string::npos);
  EXPECT_NE(seen.find("You find your way back into Town."), std::string::npos);
}

// A player who leaves with no hit points is dead in VARN's record, but was not killed in the
// module today: the module's record says so only for a death in the castle.
TEST_F(Death_Test, FastExitWithNoHitPointsMarksThePlayerDeadButNotKilledToday) {
  Seat seat;
  // Only the hit points hint at a death; the seat's dead field stays 0, so the 5 found in the file
  // comes from the exit.
  seat.hit_points = 0;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);

  ASSERT_EQ(Run_Until_End([] { castle::Fast_Exit(); }), 0);

  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_FALSE(s.igm.Killed_Today);
  EXPECT_TRUE(castle::Death.Player_Is_Dead);
  EXPECT_NE(Seen().find(Dead_Goodbye), std::string::npos);
}

TEST_F(Death_Test, FastExitOnTheTestBoardRestoresAPlayerWithNoHitPoints) {
  data::Config.Test_Board = true;
  Seat seat;
  seat.hit_points = 0;
  // Differs from the seat's default of 80, so the 90 read back can only come from this player's
  // own maximum.
  seat.hit_max = 90;
  Seat_Player(seat);
  test_support::Add_Keys(Many_Keys);

  ASSERT_EQ(Run_Until_End([] { castle::Fast_Exit(); }), 0);

  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 0);
  EXPECT_EQ(s.varn.Hit_Points, 90);
  EXPECT_NE(Seen().find(Alive_Goodbye), std::string::npos);
}

// The abandonment and refusal texts wait for the caller: without keys the visit ends at
// the first MORE, as a hang-up does, and the death is already on disk.
TEST_F(Death_Test, DeathIsSavedBeforeTheFirstPrompt) {
  Seat seat;
  // The fairy is present but her rescue is used, and at this level no angel comes, so the player
  // dies and the abandonment text brings up a prompt.
  seat.level = 9;
  seat.fairy = true;
  seat.fairy_used = true;
  Seat_Player(seat);
  platform::Forced_Draws = {5};

  // No keys were added, so the run stops at the first prompt, still with code 0. Because Read_Back
  // looks only at the files, the checks below hold only if the death was written before that
  // prompt.
  EXPECT_EQ(Run_Until_End([] { castle::Weird_Forest_Event(); }), 0);

  const Stored s = Read_Back();
  EXPECT_EQ(s.varn.Dead, 5);
  EXPECT_EQ(s.varn.Hit_Points, 0);
  EXPECT_TRUE(s.igm.Killed_Today);
}

}  // namespace
