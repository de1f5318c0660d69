/*
 * Adds an orphan to the player's children and to the day's adoptions, then announces it on screen
 * and in the news; at the limit only a refusal is shown.
 */
#include "module/castle/adoption.h"

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/player_record.h"
#include "module/castle/gains.h"
#include "module/castle/news.h"
#include "platform/process/random.h"

namespace castle {

namespace {

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Print_Line;

}  // namespace

void Adopt_Child() {
  auto& player = host::Player_Record.Varn_Player;
  // The draw only picks the wording, son or daughter; neither record keeps it.
  const uint32_t child = platform::Random(2) + 1;
  // The sum is an int, so a count of 32767 gives 32768 here instead of wrapping negative and
  // passing.
  if (player.Kids + 1 > Kids_Limit) {
    Print_Line("  `!Knowing that the King limits warriors to `$32,000 `0Kids");
    Print_Line("  `!you escort the orphaned child to the `%Orphanage.");
    return;
  }
  // Changed in memory only; Write_Host_Player later carries it to PLAYER.DAT.
  player.Kids = static_cast<int16_t>(player.Kids + 1);
  data::Player_Db.Igm_Player.Adoptions_Today =
      Add_To_Day_Count(data::Player_Db.Igm_Player.Adoptions_Today, 1);

  Blank_Lines(1);
  Print_Line(child == 1 ? "    `!You have gained a new `0Child -- `$a Son!"
                        : "    `!You have gained a new `0Child -- `$a Daughter!");
  Blank_Lines(1);
  Print_Line("   `$You now have `%" + Int_To_Comma_Str(player.Kids) + " `0Children.");
  Write_News(
      "  `@" + player.Name + " `!found a `0Child `!while visiting the `@Drevmoor ",
      "  `@Castle `!today, and the warrior adopted the little orphan.");
}

}  // namespace castle
