// The visit's own lines of the run log: who came, with how many minutes, and whether the
// visit was counted against the day's limit or refused.
#pragma once

namespace castle {

void Log_Visit_Start();
// After the visit was counted: "counted" within the day's limit, "refused" over it.
void Log_Visit_Count();

}  // namespace castle
