// The player database: finding and adding the day's records, the visit count, the name
// and number notices, saving at the kept number (and when that number no longer holds
// the player), the limit of the day's file, a torn last record, and lost files rebuilt.
#include "data/player_db.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "data/maintenance.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "support/test_support.h"

namespace {

using data::Igm_Player_Rec;
using test_support::Date_Bytes;
using test_support::Door_Output;
using test_support::Read_File;
using test_support::Scratch_Module_Dir;
using test_support::Write_File;

// Fields not passed in keep the defaults of a new record, so a test sets only what it needs on
// top.
Igm_Player_Rec Rec(const std::string& real, const std::string& varn, uint8_t num, uint8_t visits) {
  Igm_Player_Rec r;
  r.Real_Name = real;
  r.Varn_Name = varn;
  r.Player_Num = num;
  r.Visits_Today = visits;
  return r;
}

// The file is bare 100-byte records with no header, so record n starts at byte n * 100 and an
// empty list gives an empty file.
std::string Bytes_Of(const std::vector<Igm_Player_Rec>& recs) {
  std::string out;
  for (const auto& r : recs) {
    auto b = data::Encode_Igm_Player(r);
    out.append(b.begin(), b.end());
  }
  return out;
}

// Only whole records are returned. A shorter tail is silently dropped, so tests about torn files
// must check the file size as well.
std::vector<Igm_Player_Rec> Records_In(const std::string& path) {
  std::string bytes = Read_File(path);
  std::vector<Igm_Player_Rec> out;
  for (size_t at = 0; at + data::Igm_Record_Size <= bytes.size(); at += data::Igm_Record_Size) {
    std::array<uint8_t, data::Igm_Record_Size> b{};
    std::copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + data::Igm_Record_Size,
              b.begin());
    out.push_back(data::Decode_Igm_Player(b));
  }
  return out;
}

// Each test starts with today's stamp and Jane Doe as the visitor, but without a database or
// backup file. Tests write the files they need before calling into the database code.
class Player_Db : public test_support::Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    db = Scratch_Module_Dir() + "DREVPLAY.DAT";
    backup = Scratch_Module_Dir() + "DREVBACK.DAT";
    // An older stamp would make the first call start a new day and rebuild the file with only the
    // visitor in it, wiping the records a test has prepared.
    Write_File(Scratch_Module_Dir() + "DREVTIME.DAT", Date_Bytes(2007, 11, 30));  // today
    Be("Jane Doe", "Knight", 4);
  }
  // The player a new run of the program would start with.
  void Be(const std::string& real, const std::string& name, int record) {
    // Assigning a whole new record first keeps anything from an earlier player out. The database
    // state is reset below for the same reason, so a found position must come from the call under
    // test and not from a leftover number.
    host::Player_Record.Varn_Player = host::Varn_Player_Rec{};
    host::Player_Record.Varn_Player.Real_Name = real;
    host::Player_Record.Varn_Player.Name = name;
    host::Node_Info.Player_Record_No = record;
    data::Player_Db.Igm_Player = Igm_Player_Rec{};
    data::Player_Db.Igm_Record_No = 0;
    data::Player_Db.Database_Current = false;
  }
  // A result of -1 means the call returned normally. A visit that is ended inside the call gives
  // its exit code instead, as with the full file, where 0 is expected.
  int Find_Or_Add() { return test_support::Run_Until_End([] { data::Find_Or_Add_Player(); }); }
  std::string db, backup;
};

// Record numbers count from 0, so behind one existing record the new one gets number 1. The backup
// must equal the finished file, which means it is copied after the append and not before.
TEST_F(Player_Db, FirstVisitAppendsAFreshRecordAndRenewsTheBackup) {
  Write_File(db, Bytes_Of({Rec("Other One", "Bard", 1, 2)}));
  Write_File(backup, "stale backup");
  data::Player_Db.Igm_Player.Gold_Today = 999;  // whatever memory holds, the new record starts at 0
  EXPECT_EQ(Find_Or_Add(), -1);
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].Real_Name, "Other One");
  EXPECT_EQ(recs[1].Real_Name, "Jane Doe");
  EXPECT_EQ(recs[1].Varn_Name, "Knight");
  EXPECT_EQ(recs[1].Player_Num, 4);
  EXPECT_EQ(recs[1].Visits_Today, 1);
  EXPECT_EQ(recs[1].Gold_Today, 0);
  EXPECT_EQ(data::Player_Db.Igm_Record_No, 1);
  EXPECT_EQ(Read_File(backup), Read_File(db));
}

// The backup is renewed by one whole-file replace: a backup kept elsewhere through a link
// stays a link, and its file gets the copy.
TEST_F(Player_Db, BackupThatIsALinkIsRenewedThroughIt) {
  namespace fs = std::filesystem;
  fs::create_directory(Scratch_Module_Dir() + "keep");
  Write_File(Scratch_Module_Dir() + "keep/DREVBACK.DAT", "stale backup");
  // The link target is relative and so is resolved from the directory that holds the link, not
  // from the working directory.
  fs::create_symlink("keep/DREVBACK.DAT", backup);
  Write_File(db, Bytes_Of({Rec("Other One", "Bard", 1, 2)}));
  EXPECT_EQ(Find_Or_Add(), -1);
  // Renaming a new file over the link's own path would turn it into a plain file and leave the
  // stale text in the kept one, so the replace has to go to the link's target.
  EXPECT_TRUE(fs::is_symlink(backup));
  EXPECT_EQ(Read_File(Scratch_Module_Dir() + "keep/DREVBACK.DAT"), Read_File(db));
}

// The file is 140 bytes long, which is one whole record and a 40-byte tail. The new record goes to
// byte 100 and covers the tail, giving 200 bytes. Appending at the end would give 240 and put the
// record off the 100-byte grid, where no search would find it.
TEST_F(Player_Db, ANewRecordTakesTheTornTailsPlaceAndTheBackupMatchesTheFile) {
  Write_File(db, Bytes_Of({Rec("Other One", "Bard", 1, 2)}) + std::string(40, 'z'));
  EXPECT_EQ(Find_Or_Add(), -1);
  const std::string after = Read_File(db);
  ASSERT_EQ(after.size(), 200u);
  EXPECT_EQ(Records_In(db)[1].Real_Name, "Jane Doe");
  EXPECT_EQ(data::Player_Db.Igm_Record_No, 1);
  EXPECT_EQ(Read_File(backup), after);
}

TEST_F(Player_Db, SecondVisitCountsOnTheSameRecordAndChangesNothingElse) {
  Igm_Player_Rec mine = Rec("Jane Doe", "Knight", 4, 1);
  mine.Gold_Today = 1234;
  mine.Killed_Today = true;
  mine.raw[86] = 0;
  Write_File(db, Bytes_Of({Rec("Other One", "Bard", 1, 2), mine}));
  std::string before = Read_File(db);
  EXPECT_EQ(Find_Or_Add(), -1);
  std::string after = Read_File(db);
  ASSERT_EQ(after.size(), 200u);
  // Byte 173 is the visit count of record 1: 100 for the record before it plus offset 73.
  EXPECT_EQ(static_cast<uint8_t>(after[100 + 73]), 2);
  // With the old count put back, one comparison covers all the other bytes of the file.
  after[100 + 73] = before[100 + 73];
  EXPECT_EQ(after, before);
  EXPECT_EQ(data::Player_Db.Igm_Record_No, 1);
  EXPECT_EQ(test_support::Strip_Ansi(Door_Output()).find("NOTICE"), std::string::npos);
}

// The search stops at the first match, so the count goes from 1 to 2 there and the second record
// keeps its 5, although its other name and number differ.
TEST_F(Player_Db, PlayersWithTheSameRealNameShareTheFirstRecord) {
  Write_File(db, Bytes_Of({Rec("Jane Doe", "Knight", 4, 1), Rec("Jane Doe", "Other", 9, 5)}));
  EXPECT_EQ(Find_Or_Add(), -1);
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].Visits_Today, 2);
  EXPECT_EQ(recs[1].Visits_Today, 5);
}

// One stored name differs in letter case and the other by a trailing space. Neither counts as this
// player, so a third record is added.
TEST_F(Player_Db, RealNameMatchIsExact) {
  Write_File(db, Bytes_Of({Rec("JANE DOE", "Knight", 4, 1), Rec("Jane Doe ", "Knight", 4, 1)}));
  EXPECT_EQ(Find_Or_Add(), -1);
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[2].Real_Name, "Jane Doe");
  EXPECT_EQ(recs[2].Visits_Today, 1);
}

// Unlike the real name, this name is compared without regard to case. The stored spelling is kept
// as well, so the record is not rewritten to the new one.
TEST_F(Player_Db, ANameChangedOnlyInLetterCaseKeepsTheRecordAndShowsNoNotice) {
  Write_File(db, Bytes_Of({Rec("Jane Doe", "KNIGHT", 4, 1)}));
  Be("Jane Doe", "knight", 4);
  EXPECT_EQ(Find_Or_Add(), -1);
  EXPECT_EQ(Records_In(db)[0].Varn_Name, "KNIGHT");
  EXPECT_EQ(test_support::Strip_Ansi(Door_Output()).find("NOTICE"), std::string::npos);
}

TEST_F(Player_Db, ChangedNameAndNumberAreWrittenWithTheirNoticesAfterEachMore) {
  Write_File(db, Bytes_Of({Rec("Jane Doe", "Squire", 7, 1)}));
  // One key for each of the two notices, since each of them pauses.
  test_support::Add_Keys("xy");
  EXPECT_EQ(Find_Or_Add(), -1);
  auto recs = Records_In(db);
  EXPECT_EQ(recs[0].Varn_Name, "Knight");
  EXPECT_EQ(recs[0].Player_Num, 4);
  EXPECT_EQ(recs[0].Visits_Today, 2);
  std::string text = test_support::Strip_Ansi(Door_Output());
  size_t name = text.find("  NOTICE:  Detected change in incoming player's VARN Name.");
  size_t reset = text.find("    Reset database record to use current VARN name: Knight.");
  size_t number = text.find("  NOTICE:  Detected change in player's VARN Player Number.");
  size_t num_reset = text.find("    Reset database record to use your current player number: 4.");
  ASSERT_NE(name, std::string::npos);
  ASSERT_NE(reset, std::string::npos);
  ASSERT_NE(number, std::string::npos);
  ASSERT_NE(num_reset, std::string::npos);
  // The positions prove the order: the name notice and its reset line come before the number
  // notice and its own.
  EXPECT_LT(name, reset);
  EXPECT_LT(reset, number);
  EXPECT_LT(number, num_reset);
  // Each notice waits for its key: with both keys used, the locks were given back first.
  EXPECT_FALSE(test_support::File_There(db.substr(0, db.size() - 1) + "X"));
}

// In an 8-bit record number 280 would become 280 - 256 = 24, so record 24 is checked to be
// untouched. A file longer than 256 records is still searched to its end; the limit applies to
// adding new ones.
TEST_F(Player_Db, ARecordPastTheFirst256IsFoundNotWrapped) {
  std::vector<Igm_Player_Rec> recs;
  for (int i = 0; i < 300; ++i) recs.push_back(Rec("Player " + std::to_string(i), "P", 1, 1));
  recs[280] = Rec("Jane Doe", "Knight", 4, 3);
  Write_File(db, Bytes_Of(recs));
  EXPECT_EQ(Find_Or_Add(), -1);
  auto after = Records_In(db);
  ASSERT_EQ(after.size(), 300u);
  EXPECT_EQ(after[280].Visits_Today, 4);
  EXPECT_EQ(after[24].Real_Name, "Player 24");
  EXPECT_EQ(data::Player_Db.Igm_Record_No, 280);
}

// The 256 records take numbers 0 to 255. The next would be 256, which as a byte is 0 and would
// land on the first player, so the visit ends with code 0 and the file stays as it was, byte for
// byte.
TEST_F(Player_Db, ANewPlayerPastTheDaysLimitIsTurnedAwayWithoutOverwriting) {
  std::vector<Igm_Player_Rec> recs;
  for (int i = 0; i < 256; ++i) recs.push_back(Rec("Player " + std::to_string(i), "P", 1, 1));
  Write_File(db, Bytes_Of(recs));
  std::string before = Read_File(db);
  EXPECT_EQ(Find_Or_Add(), 0);
  EXPECT_EQ(Read_File(db), before);
  std::string text = test_support::Strip_Ansi(Door_Output());
  EXPECT_NE(text.find("  NOTICE:  Today's Player Database already holds 256 players."), std::string::npos);
  EXPECT_NE(text.find("No more new visitors can be taken in today."), std::string::npos);
  // Swapping the last letter turns DREVPLAY.DAT into DREVPLAY.DAX, the lock file. It has to be
  // gone even though the visit ended early, as other nodes need it to reach the database.
  EXPECT_FALSE(test_support::File_There(db.substr(0, db.size() - 1) + "X"));
}

TEST_F(Player_Db, ATornLastRecordIsNotTakenForAPlayer) {
  std::string bytes = Bytes_Of({Rec("Other One", "Bard", 1, 1), Rec("Jane Doe", "Knight", 4, 6)});
  // The 40 bytes left hold the name but end before the visit count at offset 73. Were the fragment
  // accepted, the count could not be trusted; the test expects a fresh record with 1 visit in its
  // place, not 7.
  bytes.resize(100 + 40);  // the second record cut short, its name still readable
  Write_File(db, bytes);
  EXPECT_EQ(Find_Or_Add(), -1);
  auto recs = Records_In(db);
  ASSERT_EQ(Read_File(db).size(), 200u);
  EXPECT_EQ(recs[1].Real_Name, "Jane Doe");
  EXPECT_EQ(recs[1].Visits_Today, 1);
  EXPECT_EQ(data::Player_Db.Igm_Record_No, 1);
}

// The count is a single byte, so adding 1 to 255 would wrap to 0.
TEST_F(Player_Db, VisitCountStopsAt255) {
  Write_File(db, Bytes_Of({Rec("Jane Doe", "Knight", 4, 255)}));
  EXPECT_EQ(Find_Or_Add(), -1);
  EXPECT_EQ(Records_In(db)[0].Visits_Today, 255);
}

// Find_Or_Add_Player leaves the record number that Save_Player_Record then writes to. Jane sits
// between two others so that a write at the wrong place, or one that cuts the file off behind her,
// is seen.
TEST_F(Player_Db, SaveWritesTheRecordAtItsNumber) {
  Write_File(db, Bytes_Of({Rec("Other One", "Bard", 1, 1), Rec("Jane Doe", "Knight", 4, 1), Rec("Third", "T", 2, 1)}));
  ASSERT_EQ(Find_Or_Add(), -1);
  data::Player_Db.Igm_Player.Gems_Today = 17;
  data::Save_Player_Record();
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[1].Gems_Today, 17);
  EXPECT_EQ(recs[0].Real_Name, "Other One");
  EXPECT_EQ(recs[2].Real_Name, "Third");
}

// Another node started a new day while this visit went on: the kept number now points
// past the end, or at someone else's record.
TEST_F(Player_Db, SaveAfterAnotherNodesRebuildFindsOrAppendsThePlayer) {
  // Here kept is the number remembered from before the rebuild, expected_at is where the player
  // must be after the save, and expected_size is the number of records then in the file.
  struct Case {
    std::vector<Igm_Player_Rec> file;
    long kept;
    long expected_at;
    size_t expected_size;
  };
  // The kept place is used only if it still holds this player; otherwise the file is searched by
  // name, and the player is appended if not found. In the second case place 1 holds "Second", so
  // Jane goes to 2 and the file grows to 3. In the third she is found at 1 and the size stays 2.
  const std::vector<Case> cases = {
      {{Rec("Other One", "Bard", 1, 1)}, 5, 1, 2},                                  // past the end
      {{Rec("Other One", "Bard", 1, 1), Rec("Second", "S", 2, 1)}, 1, 2, 3},        // someone else's place
      {{Rec("Other One", "Bard", 1, 1), Rec("Jane Doe", "Knight", 4, 1)}, 7, 1, 2},  // moved
      {{}, 3, 0, 1},                                                                // emptied
  };
  for (const Case& c : cases) {
    Write_File(db, Bytes_Of(c.file));
    // The state is set directly instead of through a visit, because a visit would store the
    // correct number and hide the mismatch.
    data::Player_Db.Igm_Player = Rec("Jane Doe", "Knight", 4, 2);
    data::Player_Db.Igm_Player.Gold_Today = 500;
    data::Player_Db.Igm_Record_No = c.kept;
    data::Save_Player_Record();
    auto recs = Records_In(db);
    ASSERT_EQ(recs.size(), c.expected_size) << "kept " << c.kept;
    EXPECT_EQ(recs[c.expected_at].Real_Name, "Jane Doe");
    EXPECT_EQ(recs[c.expected_at].Gold_Today, 500);
    for (size_t i = 0; i < c.file.size(); ++i)
      if (static_cast<long>(i) != c.expected_at) {
        EXPECT_EQ(recs[i].Real_Name, c.file[i].Real_Name);
      }
    // The save must also correct the kept number, so that the next one starts from the right
    // place.
    EXPECT_EQ(data::Player_Db.Igm_Record_No, c.expected_at);
  }
}

// The visit makes the backup, and the save then finds the database gone. The restored file is as
// old as that backup, so changes made in memory since then do not reach it.
TEST_F(Player_Db, LostDatabaseIsRestoredFromTheBackupWithTheSuccessLines) {
  Write_File(db, Bytes_Of({Rec("Other One", "Bard", 1, 1)}));
  ASSERT_EQ(Find_Or_Add(), -1);  // the backup now holds both players
  std::remove(db.c_str());
  data::Player_Db.Igm_Player.Gold_Today = 777;  // a change since the visit start
  // Clearing the output leaves only the lines of the save itself to be checked for order.
  test_support::Clear_Door_Output();
  test_support::Add_Keys("x");
  EXPECT_EQ(test_support::Run_Until_End([] { data::Save_Player_Record(); }), -1);
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].Real_Name, "Jane Doe");
  EXPECT_EQ(recs[1].Gold_Today, 0);  // not written after the restoration
  std::string text = test_support::Strip_Ansi(Door_Output());
  const char* lines[] = {
      "  ERROR:  Could not locate the Player Database File to update it.",
      "  Restoring Player Database File from IGM Entry using the IGM's ",
      "  DREVBACK.DAT file.  This is intended to protect every one's ",
      "  IGM usage stats. Some data will still be lost though.",
      "  Completed restoration of Player Database File from Backup file.",
      "  Player Database File Restoration was successful.",
      "  The DREVPLAY.DAT file was recreated from its backup.",
      "  Resuming normal IGM execution process after pause.",
  };
  // An empty result means every line was found, each after the one before it.
  EXPECT_EQ(test_support::First_Out_Of_Order(text, lines), "");
  EXPECT_NE(text.find("MORE"), std::string::npos);
}

// With no backup to restore, the new file gets a fresh record: the 3 visits and 777 gold in memory
// become 1 and 0. A new backup is then made from that file, so the next loss can be restored
// again.
TEST_F(Player_Db, BothFilesLostGivesANewFileWithOnlyThisPlayer) {
  Write_File(db, Bytes_Of({Rec("Other One", "Bard", 1, 1)}));
  ASSERT_EQ(Find_Or_Add(), -1);
  std::remove(db.c_str());
  std::remove(backup.c_str());
  data::Player_Db.Igm_Player.Gold_Today = 777;
  data::Player_Db.Igm_Player.Visits_Today = 3;
  test_support::Clear_Door_Output();
  test_support::Add_Keys("x");
  EXPECT_EQ(test_support::Run_Until_End([] { data::Save_Player_Record(); }), -1);
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].Real_Name, "Jane Doe");
  EXPECT_EQ(recs[0].Varn_Name, "Knight");
  EXPECT_EQ(recs[0].Player_Num, 4);
  EXPECT_EQ(recs[0].Visits_Today, 1);
  EXPECT_EQ(recs[0].Gold_Today, 0);
  EXPECT_EQ(Read_File(backup), Read_File(db));
  EXPECT_EQ(data::Player_Db.Igm_Record_No, 0);
  std::string text = test_support::Strip_Ansi(Door_Output());
  const char* lines[] = {
      "  IGM could not locate its Database Restoration Backup file.",
      "  So a brand new DREVPLAY.DAT file will be created now. ",
      "  Then a new Database Backup File will be made using it.",
      "  ERROR:  Could not locate the IGM's Player Database file.",
      "    Searched for:  ",
      "    Created new database record.  Please be patient.",
      "  Finished creating a new player database file.",
      "  Continuing with normal IGM execution in 3 seconds.",
      "  Finished recreating the new IGM Player Database files.",
      "  Resuming normal IGM execution process after pause.",
  };
  EXPECT_EQ(test_support::First_Out_Of_Order(text, lines), "");
}

// Number 300 lies past the end, the name is not in the file, and 256 records leave no room to
// append. The save is called without Run_Until_End because it should report this and return,
// letting the visit go on.
TEST_F(Player_Db, SaveIntoAFullDaysFileWritesNothingAndSaysSo) {
  std::vector<Igm_Player_Rec> recs;
  for (int i = 0; i < 256; ++i) recs.push_back(Rec("Player " + std::to_string(i), "P", 1, 1));
  Write_File(db, Bytes_Of(recs));
  std::string before = Read_File(db);
  data::Player_Db.Igm_Player = Rec("Jane Doe", "Knight", 4, 1);
  data::Player_Db.Igm_Record_No = 300;
  data::Save_Player_Record();
  EXPECT_EQ(Read_File(db), before);
  EXPECT_NE(test_support::Strip_Ansi(Door_Output()).find("your record could not be updated"), std::string::npos);
  EXPECT_FALSE(test_support::File_There(db.substr(0, db.size() - 1) + "X"));
}

TEST_F(Player_Db, ABackupThatCannotBeCopiedLeadsToANewFile) {
  // A directory at the backup's path makes the backup exist yet fail to copy, which leads to the
  // failed-restoration branch and not to the one for a missing backup.
  std::filesystem::create_directory(backup);  // there, but no file to copy
  data::Player_Db.Igm_Player = Rec("Jane Doe", "Knight", 4, 2);
  data::Player_Db.Igm_Player.Charm_Today = 3;
  test_support::Add_Keys("x");
  EXPECT_EQ(test_support::Run_Until_End([] { data::Save_Player_Record(); }), -1);
  auto recs = Records_In(db);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].Real_Name, "Jane Doe");
  // The count restarts at 1 although memory held 2, since the new file counts from the current
  // visit. Compare the case with both files lost, where the other fields are reset too.
  EXPECT_EQ(recs[0].Visits_Today, 1);
  EXPECT_EQ(recs[0].Charm_Today, 3);  // the other fields keep what memory holds
  std::string text = test_support::Strip_Ansi(Door_Output());
  // The completed line appears here as well, so it only marks the end of the attempt. The line
  // after it tells whether the restoration worked.
  const char* lines[] = {
      "  Restoring Player Database File from IGM Entry using the IGM's ",
      "  Completed restoration of Player Database File from Backup file.",
      "  Player Database File Restoration FAILED to work.",
      "  Creating brand new player database file now.",
      "  ERROR:  Could not locate the IGM's Player Database file.",
      "  A new DREVPLAY.DAT file has been created.",
      "  All records for other IGM Users were unfortunately LOST!",
      "  The new database file only covers YOUR current visit's stats.",
      "  Resuming normal IGM execution process after pause.",
  };
  EXPECT_EQ(test_support::First_Out_Of_Order(text, lines), "");
}

}  // namespace
