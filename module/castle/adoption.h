// The adoption of a single found child, which the castle grounds and the castle menu's key 8
// use, and the kids limit that it and the ghost's children wish keep.
#pragma once
#include <cstdint>

namespace castle {

inline constexpr int64_t Kids_Limit = 32000;  // no children wish at it; no adoption above it

void Adopt_Child();

}  // namespace castle
