// Death in the castle: the angel and fairy rescues, the reaper, and the fast exit.
#pragma once
#include <cstdint>

namespace castle {

// The branch a death took: Handle_Death's rescue table (level 1 to 4 or above, a carried
// fairy, today's angel and fairy rescues) and the reaper's executions. While it is not 0,
// every news entry shows it.
enum Death_Code_Value : uint8_t {
  No_Death = 0,
  Angel_Rescue_Without_Fairy = 1,    // level 1-4, no rescue used
  Angel_Rescue_With_Fairy = 2,       // the same with a fairy, which stays in the pocket
  Fairy_Rescue_After_Angel = 3,      // level 1-4, the angel used, a fairy carried
  Both_Rescues_Used = 4,             // level 1-4, no fairy: the angel refuses, the reaper
  Reaper_Feeds_The_Corpse = 5,       // level 1-4, both used, a fairy carried
  Fairy_Rescue_Above_Level_4 = 6,    // a fairy carried, its rescue not used
  Fairy_Used_With_Fairy = 7,         // above level 4, a fairy carried but its rescue used
  Fairy_Used_Without_Fairy = 8,      // above level 4
  No_Fairy_Above_Level_4 = 9,
  Angel_Used_Without_Fairy = 10,     // level 1-4, the fairy rescue not used
  Fairy_Used_Angel_Not = 20,         // level 1-4, with or without a fairy
  // The reaper's executions (Reaper_Execution); the first shares its value with code 10.
  Executed_Still_Carrying = 10,
  Executed_Fairy_Gone = 11,
  Executed_Carrying_Old_Fairy = 12,
};

struct Death_State {
  uint8_t Death_Code = No_Death;
  bool Player_Is_Dead = false;  // for the rest of the visit
};
extern Death_State Death;

[[noreturn]] void Handle_Death();
[[noreturn]] void Angel_Rescue();
[[noreturn]] void Fairy_Rescue();
void Angel_Refusal();
void Fairy_Abandonment();
void Reaper_News();
[[noreturn]] void Reaper_Feeds_Corpse();
[[noreturn]] void Fast_Exit();

}  // namespace castle
