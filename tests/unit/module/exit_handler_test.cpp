// The exit handler: nothing outside door mode; in door mode the host's player record
// written back only when it was read, and the farewell lines centred for the caller.
#include <array>
#include <cstdint>
#include <string>

#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"

#include "host/node_info.h"
#include "host/player_record.h"
#include "module/core/module_identity.h"
#include "module/entry.h"
#include "platform/files/dos_errors.h"
#include "platform/process/exit_steps.h"
#include "platform/process/settings.h"
#include "support/test_support.h"

namespace {

using test_support::Door_Test;

// Fixture whose exit chain holds the handler under test: each test sets the door mode and record
// flags, ends the program through End_Program or Fail_File inside Run_Until_End, then inspects
// PLAYER.DAT and the caller's output.
class Exit_Handler_Test : public Door_Test {
 protected:
  void SetUp() override {
    Door_Test::SetUp();
    player_dat_ = test_support::Scratch_Varn_Dir() + "PLAYER.DAT";
    // Two records of one repeated byte, so a write at the wrong offset or of the wrong length
    // shows up in a comparison.
    original_ = std::string(host::Varn_Record_Size * 2, '\x11');
    test_support::Write_File(player_dat_, original_);
    platform::Add_Exit_Step_Front(module::Exit_Handler);
    // Drops whatever the setup printed, so the tests see only output made on the way out.
    test_support::Clear_Door_Output();
  }
  std::string player_dat_, original_;
};

TEST_F(Exit_Handler_Test, OutsideDoorModeItDoesNothing) {
  core::Entry.Door_Mode = false;
  // Set although nothing was read, so that door mode being off is the only thing keeping
  // PLAYER.DAT untouched.
  host::Player_Record.Host_Record_Read = true;
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(test_support::Door_Output(), "");
  EXPECT_EQ(test_support::Read_File(player_dat_), original_);
}

TEST_F(Exit_Handler_Test, DoorRunFailingBeforeThePlayerRecordWasReadKeepsPlayerDat) {
  core::Entry.Door_Mode = true;
  host::Player_Record.Host_Record_Read = false;
  const int code = test_support::Run_Until_End(
      [] { platform::Fail_File(platform::Dos_Path_Not_Found, "open", "DREVMOOR.DAT"); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(test_support::Read_File(player_dat_), original_);
  const auto screen = test_support::Render_Screen(test_support::Door_Output());
  bool returning = false, thanks = false;
  // Each rfind from position 0 is a prefix test. The pad is half the free columns, rounded down:
  // (80 - 21) / 2 gives 29 and (80 - 55) / 2 gives 12; the text's own three leading spaces count
  // as part of its length.
  for (const std::string& row : screen) {
    // Centred on 80 columns by their visible length (21 and 55 characters).
    if (row.rfind(std::string(29, ' ') + "   Returning to VARN.", 0) == 0) returning = true;
    if (row.rfind(std::string(12, ' ') + "   Thanks for using The Drevmoor Castle VARN IGM today.", 0) == 0)
      thanks = true;
  }
  EXPECT_TRUE(returning) << test_support::Strip_Ansi(test_support::Door_Output());
  EXPECT_TRUE(thanks);
}

TEST_F(Exit_Handler_Test, FarewellLinesAndTheirWait) {
  core::Entry.Door_Mode = true;
  host::Player_Record.Host_Record_Read = false;
  platform::Settings.Delay_Scale = 1;
  const uint64_t start = test_support::Fake_Monotonic_Ms();
  EXPECT_EQ(test_support::Run_Until_End([] { platform::End_Program(0); }), 0);
  EXPECT_EQ(test_support::Fake_Monotonic_Ms() - start, 1500u);
  const std::string text = test_support::Strip_Ansi(test_support::Door_Output());
  // Only the three literal spaces remain here because the centring is done with escape sequences,
  // which Strip_Ansi removes; the rendered screen in the test above shows the padding.
  EXPECT_NE(text.find("\r\n   Returning to VARN.\r\n\r\n   Thanks for using The Drevmoor Castle VARN IGM today.\r\n\r\n"),
            std::string::npos)
      << text;
}

TEST_F(Exit_Handler_Test, ARecordReadInThisRunIsWrittenBackEvenWhileItsLockIsHeld) {
  std::array<uint8_t, host::Varn_Record_Size> bytes{};
  bytes.fill(0x11);
  host::Player_Record.Varn_Player = host::Decode_Varn_Player(bytes);
  host::Player_Record.Varn_Player.Gold = 123456;
  // Record numbers count from zero, so 1 is the second record, starting at Varn_Record_Size.
  host::Node_Info.Player_Record_No = 1;
  host::Player_Record.Host_Record_Read = true;
  core::Entry.Door_Mode = true;
  // The failing operation held PLAYER.DAT's lock: the write-back must not wait on it.
  platform::Lock_File(player_dat_);
  const uint64_t start = test_support::Fake_Monotonic_Ms();
  EXPECT_EQ(test_support::Run_Until_End([] { platform::Fail_File(platform::Dos_Write_Error, "write", "X"); }), 101);
  // Waiting for the held lock to turn stale would take at least Stale_Lock_Ms on the fake clock.
  EXPECT_LT(test_support::Fake_Monotonic_Ms() - start,
            static_cast<uint64_t>(platform::Stale_Lock_Ms));
  const std::string after = test_support::Read_File(player_dat_);
  ASSERT_EQ(after.size(), original_.size());
  EXPECT_EQ(after.substr(0, host::Varn_Record_Size), original_.substr(0, host::Varn_Record_Size));
  const std::string second = after.substr(host::Varn_Record_Size);
  // Gold lies low byte first from offset 109: 123456 is 0x01E240, giving 0x40, 0xE2 and 0x01.
  EXPECT_EQ(static_cast<uint8_t>(second[109]), 123456 & 0xff);
  EXPECT_EQ(static_cast<uint8_t>(second[110]), (123456 >> 8) & 0xff);
  EXPECT_EQ(static_cast<uint8_t>(second[111]), (123456 >> 16) & 0xff);
  EXPECT_FALSE(test_support::File_There(test_support::Scratch_Varn_Dir() + "PLAYER.DAX"));
}

}  // namespace
