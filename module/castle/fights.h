// The ogre and vampire fights.
#pragma once

namespace castle {

void Ogre_Fight_Event();
void Vampire_Fight_Event();

}  // namespace castle
