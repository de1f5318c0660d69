// Operator and test settings, read once from the environment at start-up:
// the wait scale, the random seed, the character set, the developer directories,
// the author text of the door status line and whether the run log is written.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Charset { automatic, cp437, utf8 };

struct Settings_State {
  double Delay_Scale = 1;                        // DREV_DELAY_SCALE; 1 by default, 0 = no waits
  std::optional<uint64_t> Seed_Setting;          // DREV_SEED
  Charset Charset_Setting = Charset::automatic;  // DREV_CHARSET
  std::vector<std::string> Developer_Dirs;       // DREV_DEV_DIRS, ':'-separated; none by default
  std::string Author_Setting;                    // DREV_AUTHOR; the status line's author text
  bool Run_Log_On = true;                        // DREV_LOG; "off" (or "no", "0") turns it off
};
extern Settings_State Settings;

// Reads the settings above; safe to call more than once (later calls re-read). The file
// layer's fault switch reads its own (Load_Fault_Settings).
void Load_Settings();

}  // namespace platform
