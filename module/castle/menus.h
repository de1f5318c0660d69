// The entrance and castle menus with the per-visit quotas, and the normal departure.
#pragma once

namespace castle {

[[noreturn]] void Entrance_Menu();
[[noreturn]] void Castle_Menu();
[[noreturn]] void Depart();

}  // namespace castle
