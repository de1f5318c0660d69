// Operator and test settings, read once from the environment at start-up:
// the wait scale, the random seed, the character set, the developer directories
// and the author text of the door status line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Charset { automatic, cp437, utf8 };

extern double Delay_Scale;                    // DREV_DELAY_SCALE; 1 by default, 0 = no plain waits
extern std::optional<uint64_t> Seed_Setting;  // DREV_SEED
extern Charset Charset_Setting;               // DREV_CHARSET
extern std::vector<std::string> Developer_Dirs;  // DREV_DEV_DIRS, ':'-separated; none by default
extern std::string Author_Setting;            // DREV_AUTHOR; the door status line's author text

// Reads the settings above; safe to call more than once (later calls re-read).
void Load_Settings();

}  // namespace platform
