// Repair of negative and over-range statistics of VARN's player record, with a notice
// for each repair, and the test board's restoration of a dead player.
#pragma once

namespace host {

void Repair_Negative_Stats();
void Repair_Over_Range_Stats();
// On the test board the player leaves alive: the record's death is undone and the visit's
// dead flag (player_is_dead) cleared.
void Restore_Test_Player(bool test_board, bool& player_is_dead);

}  // namespace host
