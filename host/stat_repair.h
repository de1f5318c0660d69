// Repair of negative and over-range statistics of VARN's player record, with a notice
// for each repair, and the test board's restoration of a dead player.
#pragma once

namespace host {

void Repair_Negative_Stats();
void Repair_Over_Range_Stats();
void Restore_Test_Player();

}  // namespace host
