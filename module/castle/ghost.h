// The Castle Ghost and its eight wishes, and the adoption of a found child.
#pragma once
#include <cstdint>

namespace castle {

void Castle_Ghost_Event();
void Adopt_Child();

}  // namespace castle
