// The reset works on a copy of the record on the screen; the advisories are shown first,
// then the changed fields are written in one go and the record screen drawn again.
#include "editor/reset.h"

#include "display/colour_text.h"
#include "editor/field_commands.h"
#include "editor/fields.h"
#include "editor/record_file.h"
#include "editor/record_screen.h"
#include "platform/process/clock.h"
#include "platform/terminal/dialogs.h"

namespace editor {

namespace {

constexpr int Notice_Wait_Ms = 3000;
constexpr int32_t Highest_Player_Num = 160;

// A counter of the day, in the order the reset checks them, with its two advisories:
// for a negative value (none for the unsigned counters) and for one above zero.
struct Counter {
  char key;
  const char* negative;
  const char* above_zero;
};
constexpr Counter Counters[] = {
    {'4', nullptr, " Resetting the Visits Today field to Zero."},
    {'5', " Reset negative Max HitPoints field to Zero.", " Resetting the Max HitPoints field to Zero."},
    {'6', " Reset negative Strength Points field to Zero.", " Resetting the Strength Points field to Zero."},
    {'7', " Reset negative Defense Points field to Zero.", " Resetting the Defense Points field to Zero."},
    {'8', " Reset negative Charm Points field to Zero.", " Resetting the Charm Points field to Zero."},
    {'9', " Reset negative Forest Fights  field to Zero.", " Resetting the Forest Fights  field to Zero."},
    {'0', " Reset negative Gems Found field to Zero.", " Resetting the Gems Found field to Zero."},
    {'B', nullptr, " Resetting the Adoptions field to Zero."},
    {'C', " Reset negative Gold Found field to Zero.", " Resetting the Gold Found field to Zero."},
    {'D', " Reset negative Wisdom Points field to Zero.", " Resetting the Wisdom Points field to Zero."},
};

}  // namespace

data::Igm_Player_Rec Reset_Record(const data::Igm_Player_Rec& rec, std::vector<std::string>& advisories) {
  data::Igm_Player_Rec reset = rec;
  if (reset.Player_Num > Highest_Player_Num) {
    reset.Player_Num = static_cast<uint8_t>(Highest_Player_Num);
    advisories.push_back(" Resetting VARN Player # field to 160.");
  }
  for (const Counter& counter : Counters) {
    const Editor_Field& field = *Field_Of(counter.key);
    if (counter.negative != nullptr && Number_Of(field, reset) < 0) {
      Set_Number(field, reset, 0);
      advisories.push_back(counter.negative);
    }
    if (Number_Of(field, reset) > 0) {
      Set_Number(field, reset, 0);
      advisories.push_back(counter.above_zero);
    }
  }
  reset.Fairy_Rescue_Today = false;
  reset.Angel_Rescue_Today = false;
  reset.Killed_Today = false;
  reset.Fairy_Granted_Today = false;
  return reset;
}

void Reset_Player_Stats() {
  display::Goto_XY(5, 24);
  display::Print_Line("  `0Running `!\"Reset Player's Stats\" `0process. 3-second delay.");
  platform::Delay_Ms(Notice_Wait_Ms);
  std::vector<std::string> advisories;
  const data::Igm_Player_Rec reset = Reset_Record(Editor.Current_Record, advisories);
  for (const std::string& advisory : advisories) dialogs::Message_Box("Advisory:", advisory);
  Save_Changes(reset);
  Draw_Record_Screen();
}

}  // namespace editor
