// The Red Dragon's droppings on the way home.
#pragma once

namespace castle {

void Weird_Forest_Event();

}  // namespace castle
