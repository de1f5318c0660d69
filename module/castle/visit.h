// The visit start and the state of one visit: the daily visit limit, the departing and horse
// flags, the forced forest event, the per-visit use counters and the greeting name.
#pragma once
#include <cstdint>
#include <string>

namespace castle {

struct Visit_State {
  bool Departing = false;
  bool Forced_Forest_Event = false;
  uint8_t Ghost_Uses = 0, Ogre_Uses = 0, Vampire_Uses = 0;
  bool Horse_Flag = false;
  std::string Greeting_Name;
};
extern Visit_State Visit;

[[noreturn]] void Start_Visit();

// The steps of Start_Visit up to the daily limit: records read and repaired, the day's
// maintenance run, the visit counted.
void Prepare_Visit();
// True when the visit just counted is over the configured daily limit.
bool Over_Daily_Limit();
// The refusal lines of a player over the limit (the departure follows them).
void Show_Visit_Refusal();

}  // namespace castle
