// The walk around the castle and the forking path home.
#pragma once

namespace castle {

void Explore_Outside();
void Forking_Path();

}  // namespace castle
