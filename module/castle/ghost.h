// The Castle Ghost and its eight wishes.
#pragma once
#include <cstdint>

namespace castle {

void Castle_Ghost_Event();

}  // namespace castle
