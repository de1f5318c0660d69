/*
 * Chooses the words for the player from the sex in VARN's record; any value but Sex_Female gives
 * the male forms.
 */
#include "module/castle/pronouns.h"

#include "host/player_record.h"

namespace castle {

bool Is_Female() { return host::Player_Record.Varn_Player.Sex == host::Sex_Female; }
std::string She_He() { return Is_Female() ? "she" : "he"; }
std::string Cap_She_He() { return Is_Female() ? "She" : "He"; }
std::string Her_His() { return Is_Female() ? "her" : "his"; }
std::string Her_Him() { return Is_Female() ? "her" : "him"; }

}  // namespace castle
