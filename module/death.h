// Death in the castle: the angel and fairy rescues, the reaper, and the fast exit.
#pragma once
#include <cstdint>

namespace castle {

extern uint8_t Death_Code;
extern bool Player_Is_Dead;

[[noreturn]] void Handle_Death();
[[noreturn]] void Angel_Rescue();
[[noreturn]] void Fairy_Rescue();
void Angel_Refusal();
void Fairy_Abandonment();
void Reaper_News();
[[noreturn]] void Reaper_Feeds_Corpse();
[[noreturn]] void Fast_Exit();

}  // namespace castle
