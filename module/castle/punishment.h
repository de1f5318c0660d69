// The ghost's punishment of a greedy fairy wish and the reaper's execution.
#pragma once
#include <string>

namespace castle {

struct Punishment_State {
  // The class word of the execution news; a class outside 1 to 3 keeps the last one.
  std::string Class_Word;
};
extern Punishment_State Punishment;

[[noreturn]] void Ghost_Punishment();
// Why the reaper comes; any other value is taken as the last.
enum Execution_Variant : int {
  Greedy_Wish_Still_Carrying = 1,  // a second fairy wish today, the first fairy still carried
  Greedy_Wish_Fairy_Gone = 2,      // a second fairy wish today, the first fairy gone
  Wish_While_Carrying = 3,         // a fairy wish while carrying one from an earlier day
};
[[noreturn]] void Reaper_Execution(Execution_Variant variant);

}  // namespace castle
