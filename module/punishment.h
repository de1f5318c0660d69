// The ghost's punishment of a greedy fairy wish and the reaper's execution.
#pragma once

namespace castle {

[[noreturn]] void Ghost_Punishment();
[[noreturn]] void Reaper_Execution(int variant);

}  // namespace castle
