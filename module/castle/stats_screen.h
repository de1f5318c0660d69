// The two-page status screen and the credits screen.
#pragma once

namespace castle {

void Show_Stats();
void Show_Credits();

}  // namespace castle
