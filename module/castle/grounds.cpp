// Outside the castle walls: the walk around the side of the castle (a child, gems or a
// horse) and the forking path home (the rose, extra vigor, forest fights and the nymph).
// Neither saves; the departure or the next saving event writes the records.
#include "module/castle/grounds.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "module/castle/adoption.h"
#include "module/castle/gains.h"
#include "module/castle/news.h"
#include "module/castle/pronouns.h"
#include "module/castle/visit.h"
#include "platform/process/clock.h"
#include "platform/process/random.h"
#include "platform/terminal/door_kit.h"

namespace castle {

namespace {

// At level 6 just the best draw, 5 * 6, reaches this; from level 10 each draw does.
constexpr int64_t Most_Gems_Per_Find = 30;

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Int_To_Str;
using display::Print_Centred;
using display::Print_Line;
using display::Print_Text;

// Either sign is enough. The visit's flag is taken from the record in Entrance_Menu and set again
// by Find_Horse, so a horse seen at any of those points counts for the rest of the visit.
bool Owns_Horse() {
  return host::Player_Record.Varn_Player.Horse == host::Owns_A_Horse || Visit.Horse_Flag;
}

void Find_Gems() {
  auto& player = host::Player_Record.Varn_Player;
  // Three to five gems for each level: level 4 finds 12, 16 or 20.
  int64_t count = (static_cast<int64_t>(platform::Random(3)) + 3) * player.Level;
  count = std::min(count, Most_Gems_Per_Find);
  // Done before the first text, so the number shown is the number added. A pouch at 31995 takes 5
  // of 20 gems, and one at 32000 takes 0, which selects the full-pouch text below.
  count = Room_Below(player.Gems, count, Statistic_Ceiling);

  Print_Line(" `%...  `@" + Int_To_Str(static_cast<int32_t>(count)) + " `!Gems `%lying on the grass. ");
  Blank_Lines(1);
  if (count > 0) {
    Print_Line("  `%You gather up the `0Gems, `%and return to the `#Forest. ");
  } else {
    Print_Line("  `%Your Gems pouch was full, so you don't get any Gems.");
  }
  Blank_Lines(1);
  // Runs for a count of 0 as well, where it changes nothing; the trimmed count keeps the sum
  // inside the 16-bit field.
  player.Gems = static_cast<int16_t>(player.Gems + count);
  data::Player_Db.Igm_Player.Gems_Today =
      Add_To_Day_Count(data::Player_Db.Igm_Player.Gems_Today, count);
  host::More_Prompt();
}

// Reached from Explore_Outside when Owns_Horse is false, so it does not check again.
void Find_Horse() {
  auto& player = host::Player_Record.Varn_Player;
  if (Is_Female()) {
    Print_Line(" `$  ... a beautiful `0Horse!  `!It is a white mare!");
  } else {
    Print_Line(" `!  ... a beautiful `0Horse!  `!It is a black stallion!");
  }
  platform::Delay_Ms(2500);
  Blank_Lines(1);
  Print_Line(" `%It does not seem to have an owner, so you mount up. ");
  Blank_Lines(1);
  host::More_Prompt();
  // Both marks that Owns_Horse reads are set, so another walk in the same visit offers a child in
  // place of a second horse.
  player.Horse = host::Owns_A_Horse;
  Visit.Horse_Flag = true;
  Write_News(
      "  `@" + player.Name + " `!found a `0Horse `!while exploring the `@Drevmoor ",
      "  `@Castle `!today, making the footsore warrior very happy.");
}

void Right_Branch() {
  auto& player = host::Player_Record.Varn_Player;
  Blank_Lines(1);
  Print_Line(" `0You stay on the familiar path, and return to the Forest.");
  Blank_Lines(1);
  // A wounded player is brought up to Hit_Max; one already at or above it goes to the other branch
  // and gains extra points.
  if (player.Hit_Points < player.Hit_Max) {
    player.Hit_Points = player.Hit_Max;
    Print_Line("    `%You find a beautiful, red Rose, and smell it  `6...");
    Blank_Lines(1);
    Print_Line("  `!The invigorating fragrance makes you feel `0Healthy `!again.");
    Blank_Lines(1);
  } else {
    // The bonus of 25 may lift Hit_Points above Hit_Max, since it is held by Statistic_Ceiling
    // alone. At 31990 it gives 10.
    player.Hit_Points = static_cast<int16_t>(player.Hit_Points + Room_Below(player.Hit_Points, 25, Statistic_Ceiling));
    Blank_Lines(1);
    Print_Line("   `!You feel a little different as you leave the Castle");
    Print_Line("      `!You notice some extra `0vigor `!in your body now.");
    Blank_Lines(1);
  }
  host::More_Prompt();
}

// Gives forest fights first, then heals the player fully if less than half the hit points are
// left; a lighter wound stays as it is.
void Left_Branch() {
  auto& player = host::Player_Record.Varn_Player;
  door::Door_Clear_Screen();
  Print_Centred(" `%========================================");
  Print_Centred(" `2 On the Path Less Traveled By ");
  Print_Centred(" `%========================================");
  Blank_Lines(1);
  Print_Line(" `%Ah `6... `%this path is grassy, and wanting wear `6... ");
  Blank_Lines(1);
  Print_Line(" `6The path is overgrown with `#f`$l`#o`$w`#e`$r`#s`@... ");
  Blank_Lines(1);
  host::More_Prompt();
  Print_Line(" `6You come to a clearing, where a solitary Oak tree stands. ");
  Blank_Lines(1);
  Print_Line(" `6You decide to rest in the peace and quiet of this secluded spot. ");
  Blank_Lines(1);
  host::More_Prompt();

  // Four to eight fights for each level, so level 5 draws 20, 25, 30, 35 or 40.
  int64_t fights = (static_cast<int64_t>(platform::Random(5)) + 4) * player.Level;
  Print_Line(" `6You awake some time later feeling rested `%... ");
  Blank_Lines(1);
  // The trimmed number is what the record, the day counter and the later message use. At the
  // ceiling it is 0, and the message then says 0.
  fights = Room_Below(player.Forest_Fights, fights, Statistic_Ceiling);
  player.Forest_Fights = static_cast<int16_t>(player.Forest_Fights + fights);
  data::Player_Db.Igm_Player.Forest_Today =
      Add_To_Day_Count(data::Player_Db.Igm_Player.Forest_Today, fights);
  host::More_Prompt();
  Print_Line(" `6You feel like you could fight `@" + Int_To_Str(static_cast<int32_t>(fights)) +
             " `!more times in the `#Forest! ");
  Blank_Lines(1);
  host::More_Prompt();

  // Integer division rounds the half down: with a Hit_Max of 101 the half is 50, so 49 is healed
  // and 50 is not.
  if (player.Hit_Points < player.Hit_Max / 2) {
    Print_Line("  `0The Oak tree is the home of a beautiful lady nymph.");
    Blank_Lines(1);
    Print_Line("  `!As you sleep under her tree, she magically heals your wounds.");
    Blank_Lines(1);
    // Must be taken before Hit_Points is overwritten, or it would be 0. With 30 of 100 points left
    // it is 70.
    const int32_t healed = player.Hit_Max - player.Hit_Points;
    player.Hit_Points = player.Hit_Max;
    Print_Line("  `0When you wake up, you realize you are healed.  The nymph ");
    Print_Line("  `0speaks to you and thanks you for spending time with her.");
    Blank_Lines(1);
    Print_Line("  `!Thankful, you thank her for the healing and leave.");
    Blank_Lines(1);
    Print_Line("  `$  The Nymph's magic healed `@" + Int_To_Comma_Str(healed) + " `!Hit-Points.");
    Blank_Lines(1);
    host::More_Prompt();
  }
  Print_Line(" `6Taking this path has made all the difference. ");
  Blank_Lines(1);
  host::More_Prompt();
}

}  // namespace

// Draws one of three finds. The third is a horse for those without one and a child otherwise, so a
// horse owner meets a child on two of the three draws.
void Explore_Outside() {
  Blank_Lines(1);
  Print_Line("  `%You walk around to the side of the castle.");
  Blank_Lines(1);
  Print_Line("  `0  As you reach the corner, you see `3... ");
  Blank_Lines(1);
  platform::Delay_Ms(2000);

  const uint32_t find = platform::Random(3) + 1;
  if (find == 1) {
    Print_Line("  `$  ... a frightened child! ");
    Blank_Lines(1);
    Print_Line("  `0  The child is happy to join you, and you welcome the company.");
    Adopt_Child();
    Blank_Lines(1);
    host::More_Prompt();
  } else if (find == 2) {
    Find_Gems();
  } else if (!Owns_Horse()) {
    Find_Horse();
  } else {
    Print_Line(" `$ ... a frightened child! ");
    Blank_Lines(1);
    Print_Line(" `%The child seems willing to join you, and you welcome the company. ");
    Adopt_Child();
    Blank_Lines(1);
    host::More_Prompt();
  }
}

// Entrance_Menu calls this ahead of Depart, so what either branch changes is in the record before
// the departure repairs and saves it.
void Forking_Path() {
  Blank_Lines(1);
  Print_Line(" `6As you walk back, you notice that the path ");
  Print_Line(" `6diverges in two in the wood `%... ");
  Print_Line(" `%Do you go right or left? ");
  Blank_Lines(1);
  Print_Line(" `9[`%R`9]`%ight `2... `%I like to stay on the path I know. ");
  Print_Line(" `9[`%L`9]`%eft `2... `%I will take the one less traveled by. ");
  Blank_Lines(1);
  Print_Text(" `%What is your choice?  `0{`$RL`0} ");
  const char key = display::Get_Key_In_Set("RL");
  host::Echo_Choice(key);
  // The key set holds just R and L, so the other branch stands for L.
  if (key == 'R') {
    Right_Branch();
  } else {
    Left_Branch();
  }
}

}  // namespace castle
