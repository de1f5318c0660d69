// The visit start and the state of one visit: the daily visit limit, the female and
// departing flags, the forced forest event and the per-visit use counters.
#pragma once
#include <cstdint>
#include <string>

namespace core {

extern bool Female;
extern bool Departing;
extern bool Forced_Forest_Event;
extern uint8_t Ghost_Uses, Ogre_Uses, Vampire_Uses;
extern bool Horse_Flag;
extern std::string Greeting_Name;

[[noreturn]] void Start_Visit();

// The steps of Start_Visit up to the daily limit: records read and repaired, the day's
// maintenance run, the visit counted.
void Prepare_Visit();
// True when the visit just counted is over the configured daily limit.
bool Over_Daily_Limit();
// The refusal lines of a player over the limit (the departure follows them).
void Show_Visit_Refusal();

}  // namespace core
