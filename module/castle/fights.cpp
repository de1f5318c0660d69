// The ogre in the dark hallway and the vampire at dinner: one draw settles each fight,
// the escape costing a share of a statistic and the kill adding one, within fixed caps.
// Neither fight can kill the player.
#include "module/castle/fights.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "module/castle/gains.h"
#include "platform/process/clock.h"
#include "platform/process/random.h"

namespace castle {

namespace {

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Int_To_Str;
using display::Print_Line;
using display::Print_Text;

// An exact half rounds away from zero. Taken apart by hand rather than with lround, which
// alone would tie the program to the maths library: the whole part of a share is exact, so
// the fraction left is too.
int32_t Rounded_Share(int32_t value, double factor) {
  // The cast to int64_t cuts toward zero, so the fraction keeps the sign of the share, and each
  // sign needs its own test. For 53 at 0.05 the share is 2.65: whole 2, fraction 0.65, result 3.
  // For 47 it is 2.35, which gives 2. For -53 the whole part is -2 and the fraction -0.65, which
  // gives -3.
  const double share = static_cast<double>(value) * factor;
  const double whole = static_cast<double>(static_cast<int64_t>(share));
  const double fraction = share - whole;
  if (fraction >= 0.5) return static_cast<int32_t>(whole + 1);
  if (fraction <= -0.5) return static_cast<int32_t>(whole - 1);
  return static_cast<int32_t>(whole);
}

// Returns the amount to take off, as a positive number, and leaves the subtraction to the caller.
// The cap is applied last, so the result cannot exceed it whatever Bounded_Change allows: 5% of
// 1,200 is 60, and a cap of 50 makes it 50.
int32_t Bounded_Loss(int32_t value, double factor, int32_t cap) {
  const int32_t loss = host::Bounded_Change(value, Rounded_Share(value, factor), Statistic_Ceiling,
                                            0, host::Change_Loss);
  return std::min(loss, cap);
}

// The counterpart of Bounded_Loss for additions. The ceiling bound and the cap are separate limits
// and the smaller one wins: 7.5% of 3,000 is 225, which a cap of 200 cuts to 200.
int32_t Bounded_Gain(int32_t value, double factor, int32_t cap) {
  const int32_t gain = host::Bounded_Change(value, Rounded_Share(value, factor), Statistic_Ceiling,
                                            0, host::Change_Gain);
  return std::min(gain, cap);
}

// The ambush, drawn out over a second and a half.
void Ambush(const char* opening, const char* attacker) {
  Blank_Lines(1);
  Print_Text(opening);
  platform::Delay_Ms(500);
  Print_Text("`%..");
  platform::Delay_Ms(500);
  Print_Text("`%..");
  platform::Delay_Ms(500);
  Blank_Lines(1);
  Print_Line(attacker);
  Blank_Lines(1);
}

// Stores both records before the pause, so the result is already kept while the player reads. They
// belong together: the player's record holds the new statistic and the castle's record holds the
// day count of the same change.
void Finish_Fight() {
  Blank_Lines(1);
  host::Save_Host_Player();
  data::Save_Player_Record();
  host::More_Prompt();
}

}  // namespace

// The outcome is drawn before the ambush is shown. Draws 1 and 2 are the escape, which costs hit
// points and maximum hit points; 3 and 4 are the kill, which raises only the maximum and leaves
// the current hit points as they are.
void Ogre_Fight_Event() {
  auto& player = host::Player_Record.Varn_Player;
  auto& record = data::Player_Db.Igm_Player;
  const uint32_t draw = platform::Random(4) + 1;
  Ambush("   `#You're going through a dark hallway when suddenly ", "   `#you are attacked by a large `!Ogre`%!");

  if (draw <= 2) {
    Print_Line("  `! After 10 minutes of fighting, you manage to escape!");
    Print_Line("    `! Your body is covered with blood -- most of it is yours.");
    Blank_Lines(1);

    // This loss has no cap, unlike the others in the fights, so it skips Bounded_Loss. The share
    // stays below the hit points held: 200 gives 30, 4 gives 0.6, rounded to 1, and 3 gives 0.45,
    // rounded to 0. That is what keeps a badly hurt player alive.
    const int32_t loss = host::Bounded_Change(player.Hit_Points, Rounded_Share(player.Hit_Points, 0.15),
                                              Statistic_Ceiling, 0, host::Change_Loss);
    Print_Line("  `@   You `#LOST `%" + Int_To_Comma_Str(loss) + " `!Hit-points `@from the wounds!");
    player.Hit_Points = static_cast<int16_t>(player.Hit_Points - loss);
    Blank_Lines(1);

    // The cap of 50 takes hold above a maximum of about 1,000. At 400 the loss is 20.
    const int32_t poison = Bounded_Loss(player.Hit_Max, 0.05, 50);
    Print_Line("  `@   You also `#LOST `%" + Int_To_Str(poison) + " `!Max Hit-points!, ");
    Print_Line("  `@   because the ogre's claws poisoned your body. ");
    player.Hit_Max = static_cast<int16_t>(player.Hit_Max - poison);
    // The day count takes signed amounts, so a loss goes in negated and offsets gains made on the
    // same day. The loss is widened before the sign is turned.
    record.HitMax_Today = Add_To_Day_Count(record.HitMax_Today, -static_cast<int64_t>(poison));
    Blank_Lines(1);

    Print_Line("  `%You wish that you could have beaten him, but he was");
    Print_Line("  `%protected by some powerful magic.");
    Blank_Lines(1);
    Print_Line("     `% You now have `@" + Int_To_Comma_Str(player.Hit_Max) + " `0Max Hit-Points.");
    Blank_Lines(1);
    Print_Line("     `% You now have `@" + Int_To_Comma_Str(player.Hit_Points) + " `0Hit-Points `%Left.");
    Blank_Lines(1);
  } else {
    Print_Line("  `! After 10 minutes of fighting, you manage to kill the monster!");
    Print_Line("  `! You tear down a dirty curtain, and clean your `#" + player.Weapon_Name + ".");
    Blank_Lines(1);

    // 7.5% of the maximum, so 1,000 gives 75; the cap of 200 takes hold from roughly 2,670 upward.
    const int32_t gain = Bounded_Gain(player.Hit_Max, 0.075, 200);
    Print_Line("  `!  You discover a green bottle labeled `0\"HitMax Power\". ");
    Print_Line("  `!  Without delay, you open it, and drink it all.");
    Blank_Lines(1);

    Print_Line("  `@   You `#GAIN `%" + Int_To_Str(gain) + " `@Max Hit-points!");
    // The sum is worked out as an int and then narrowed to 16 bits, so the gain must already have
    // been bounded against Statistic_Ceiling before it is added.
    player.Hit_Max = static_cast<int16_t>(player.Hit_Max + gain);
    record.HitMax_Today = Add_To_Day_Count(record.HitMax_Today, gain);
    Blank_Lines(1);

    Print_Line("  `%You search the body, but don't find anything of value on it.");
    Blank_Lines(1);
    Print_Line("     `% You now have `@" + Int_To_Comma_Str(player.Hit_Max) + " `0Max Hit-Points.");
    Blank_Lines(1);
  }
  Finish_Fight();
}

// Built like the ogre fight, with the same split of the draw, but strength is the only statistic
// touched. Hit points stay out of it on both paths, in keeping with the text.
void Vampire_Fight_Event() {
  auto& player = host::Player_Record.Varn_Player;
  auto& record = data::Player_Db.Igm_Player;
  const uint32_t draw = platform::Random(4) + 1;
  Ambush("  `# You're eating some food, when suddenly ", "  `#   you are attacked by a `!Vampire`%!");

  if (draw <= 2) {
    Print_Line("  `!After a long, tough fight, you manage to escape the monster!");
    Print_Line("  `!  Luckily, you had some Holy Water, which you threw on him.");
    Blank_Lines(1);
    Print_Line("  `%You managed to avoid being physically injured, but were unable");
    Print_Line("  `%to kill the monster. While the vampire is weakened from the");
    Print_Line("  `%dousing you gave him, you run far away for safety.");
    Blank_Lines(1);

    // The escape costs 5% up to 150: a strength of 2,000 loses 100, while 4,000 would lose 200 and
    // loses 150.
    const int32_t loss = Bounded_Loss(player.Strength, 0.05, 150);
    Print_Line("  `@   You `#LOSE `%" + Int_To_Str(loss) + " `@Strength points!");
    player.Strength = static_cast<int16_t>(player.Strength - loss);
    record.Strength_Today = Add_To_Day_Count(record.Strength_Today, -static_cast<int64_t>(loss));
    Blank_Lines(1);
    Print_Line("     `% You now have `@" + Int_To_Comma_Str(player.Strength) + " `0Strength Points.");
    Blank_Lines(1);
  } else {
    Print_Line("  `!After a strenuous battle, you are able to kill the vampire!");
    Print_Line("  `!  You tear down an old curtain, and clean your `#" + player.Armour_Name + ".");
    Blank_Lines(1);
    Print_Line("  `!You were lucky because you were eating a ham sandwich - `%with ");
    Print_Line("  `%garlic!  `!Its smell weakened the evil monster after it had ");
    Print_Line("  `!snuck up on you.  Plus, your offensive skills won the fight. ");
    Blank_Lines(1);

    // The same 5% as the escape but with a higher cap, so above a strength of 3,000 a win can
    // bring more than a defeat costs: at 6,000 the gain is 250 and the loss 150.
    const int32_t gain = Bounded_Gain(player.Strength, 0.05, 250);
    Print_Line("  `@   You `#GAIN `%" + Int_To_Str(gain) + " `@Strength points!");
    player.Strength = static_cast<int16_t>(player.Strength + gain);
    record.Strength_Today = Add_To_Day_Count(record.Strength_Today, gain);
    Blank_Lines(1);

    Print_Line("  `%You burn the vampire's corpse, making sure that the ");
    Print_Line("  `%undead monster is unable to come back to life again!");
    Blank_Lines(1);
    Print_Line("     `% You now have `@" + Int_To_Comma_Str(player.Strength) + " `0Strength Points.");
    Blank_Lines(1);
  }
  Finish_Fight();
}

}  // namespace castle
