// The Red Dragon's droppings on the way home: one of seven outcomes, from a lesson
// learned (experience) through lost fights, hit points, defense or strength to a broken
// neck, which passes to the death handling.
#include "module/castle/forest.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/player_record.h"
#include "module/castle/death.h"
#include "module/castle/visit.h"
#include "platform/process/random.h"
#include "platform/terminal/door_kit.h"

namespace castle {

namespace {

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Int_To_Str;
using display::Print_Line;

// Plays one accident out of seven and applies its gain or cost to the player. Weird_Forest_Event
// tells of the slip, draws a number and hands over to one outcome function, which changes the
// shared player record, prints its own lines and returns for the common save. Broken_Neck alone
// does not return: it marks the player dead and passes to Handle_Death, which saves and ends the
// visit. The other falls that cost hit points take whole tenths of them, so they cannot bring a
// living player down to zero.
constexpr int32_t Lesson_Gain_Limit = 6'250'000;
constexpr int32_t Daily_Exp_Limit = 100'000'000;

// The "You now have" line shared by the outcomes.
void Now_Have(int32_t value, const std::string& what) {
  Print_Line("     `% You now have `@" + Int_To_Comma_Str(value) + what);
}

// The only outcome that gives something. The gain is added to the player's experience and to the
// castle's count for the day, and the two must change by the same amount for the daily limit to
// work.
void Lesson_Learned() {
  auto& p = host::Player_Record.Varn_Player;
  auto& igm = data::Player_Db.Igm_Player;
  // A fifth of the experience, rounded down: 1,000,000 gives 200,000. The limit is reached at
  // 31,250,000 experience points.
  int32_t gain = std::min(p.Experience / 5, Lesson_Gain_Limit);
  // Tests the count before this gain is added. A count of exactly 100,000,000 still lets a full
  // gain through, so the day's total can end above the limit; from then on the outcome plays as
  // usual with a gain of 0.
  if (igm.Exp_Today > Daily_Exp_Limit) gain = 0;
  p.Experience += gain;
  igm.Exp_Today += gain;
  Print_Line("     `0You land with a loud `#whooof, `0but are otherwise unharmed.");
  Print_Line("     `%You also landed away from the poop, so a lesson was learned.");
  Blank_Lines(1);
  Print_Line("       `!Watch your step in the forest at all times.");
  Blank_Lines(1);
  Print_Line("     The `@Red Dragon `!is always nearby. Even his `@poop `!is dangerous!");
  Blank_Lines(1);
  Print_Line("     `0 You GAIN `$" + Int_To_Comma_Str(gain) + " `!Wisdom Points.");
  Blank_Lines(1);
  Now_Have(p.Experience, " `0Experience Points.");
}

void Bath_In_Stream() {
  auto& p = host::Player_Record.Varn_Player;
  // Depends on the level alone: level 3 costs 15 fights, and from level 12 on the cost stays at
  // 60.
  const int32_t loss = std::min<int32_t>(5 * p.Level, 60);
  // The floor keeps the count from going negative when fewer fights are left than the bath costs:
  // with 8 left at level 3, 8 - 15 becomes 0.
  p.Forest_Fights = static_cast<int16_t>(std::max<int32_t>(p.Forest_Fights - loss, 0));
  Print_Line("     `0You land with a splat right in the `@Dragon poop`%!");
  Blank_Lines(1);
  Print_Line("   `%You reek and are covered with gook.  You wander over to a");
  Print_Line("   `%stream to wash away the stench and crap.");
  Blank_Lines(1);
  Print_Line("       `#You `@LOSE `$" + Int_To_Str(loss) + " `!Forest Fights `0cleaning yourself up.");
  Blank_Lines(1);
  Print_Line("   `!So much time wasted finding a good, safe spot to bathe!");
  Blank_Lines(1);
  Print_Line("  `%You curse that annoying `@Red Dragon, `%and his stinking poop, as ");
  Print_Line(Visit.Horse_Flag ? "  `%you mount your horse, and ride off into the `#Forest."
                              : "  `%you walk away from the `#Castle `%into the `#Forest.");
  Blank_Lines(1);
  Now_Have(p.Forest_Fights, " `0Forest Fights `%Left.");
  Blank_Lines(1);
}

void Broken_Right_Arm() {
  auto& p = host::Player_Record.Varn_Player;
  // Integer division, so 57 hit points lose 5 and fewer than 10 lose none.
  const int32_t loss = p.Hit_Points / 10;
  p.Hit_Points = static_cast<int16_t>(p.Hit_Points - loss);
  Print_Line("     `0You land with a crunch, and your right arm is `@BROKEN!");
  Print_Line("     `%You also have a sprained ankle `6... `%and very bad luck today!");
  Blank_Lines(1);
  Print_Line("       `#You `@LOSE `$" + Int_To_Comma_Str(loss) + " `!Hit Points!");
  // Set by the level and not by the defense held: level 8 costs 160 points, and the cap of 1,500
  // is reached at level 75.
  const int32_t defense_loss = std::min<int32_t>(20 * p.Level, 1500);
  p.Defense = static_cast<int16_t>(p.Defense - defense_loss);
  Blank_Lines(1);
  Print_Line("       `#Your injuries cost you `$" + Int_To_Comma_Str(defense_loss) +
             " `!Defense Points!");
  Blank_Lines(1);
  Print_Line("  `%You curse that blasted `@Red Dragon, `%and his stinking poop, as ");
  Print_Line(Visit.Horse_Flag
                 ? "  `%you struggle to mount your horse, and ride off to find a healer."
                 : "  `%you walk away from the `#Castle `%looking for a healer.");
  Blank_Lines(1);
  Now_Have(p.Defense, " `0Defense Points.");
  Now_Have(p.Hit_Points, " `0Hit-Points.");
  Blank_Lines(1);
}

// Outcomes 4 (sprained ankles, k = 2) and 5 (broken left arm, k = 3).
void Hit_Point_Fall(int outcome) {
  auto& p = host::Player_Record.Varn_Player;
  const bool ankles = outcome == 4;
  // The division comes first, so the loss is a multiple of whole tenths: 57 hit points lose 5 x 2
  // = 10 with sprained ankles and 5 x 3 = 15 with a broken arm. Multiplying first would give 11
  // and 17. Below 10 hit points both cost nothing.
  const int32_t loss = (p.Hit_Points / 10) * (ankles ? 2 : 3);
  p.Hit_Points = static_cast<int16_t>(p.Hit_Points - loss);
  Print_Line(ankles ? "     `0You land with a crunch, and sprain both ankles!"
                    : "     `0You land with a crunch, and break your left arm!");
  Blank_Lines(1);
  Print_Line("       `#You `@LOSE `$" + Int_To_Comma_Str(loss) + " `!Hit Points!");
  Blank_Lines(1);
  Print_Line(ankles
                 ? "  `%You curse that aggravating `@Red Dragon, `%and his stinking poop, as "
                 : "  `%You curse that infuriating `@Red Dragon, `%and his stinking poop, as ");
  if (ankles)
    Print_Line(Visit.Horse_Flag
                   ? "  `%you struggle to mount your horse, and ride off into the `#Forest."
                   : "  `%you stagger in pain away from the `#Castle `%into the `#Forest.");
  else
    Print_Line(Visit.Horse_Flag
                   ? "  `%you painfully mount your horse, and ride off into the `#Forest."
                   : "  `%you cradle your broken arm, and walk in pain into the `#Forest.");
  Blank_Lines(1);
  Now_Have(p.Hit_Points, " `0Hit-Points.");
  Blank_Lines(1);
}

// Skips the saves at the end of Weird_Forest_Event, since Handle_Death does not return. The saving
// is left to Handle_Death, which stores both records after setting the same four fields once more.
[[noreturn]] void Broken_Neck() {
  host::Player_Record.Varn_Player.Dead = host::Player_Dead;
  host::Player_Record.Varn_Player.Hit_Points = 0;
  data::Player_Db.Igm_Player.Killed_Today = true;
  Death.Player_Is_Dead = true;
  Print_Line("     `0You land, striking a rock with your head. Your neck breaks!");
  Blank_Lines(1);
  Print_Line("       `#You find yourself above, looking down at your broken body.");
  Blank_Lines(1);
  Print_Line("      `0Suddenly you realize that you are `#DEAD!");
  Print_Line("      `%Your `!Hit-Points `%have dropped down to `@Zero.");
  Blank_Lines(1);
  Handle_Death();
}

void Broken_Leg() {
  auto& p = host::Player_Record.Varn_Player;
  // The whole part of (Strength div 10) x 1.5.
  const int32_t strength_loss = std::min<int32_t>((p.Strength / 10) * 3 / 2, 2000);
  // With a strength of 4,567 the steps are 456, then 1,368, then 684. The cap takes hold from
  // 13,340, where 1,334 x 3 / 2 gives 2,001 and is cut to 2,000. A strength below 10 loses
  // nothing.
  p.Strength = static_cast<int16_t>(p.Strength - strength_loss);
  Print_Line("     `0You land on top of a fallen tree.  `@CRUNCH!! ");
  Print_Line("       `0The pain is incredible!  Your left leg just broke!!");
  Blank_Lines(1);
  Print_Line("       `#You `@LOSE `$" + Int_To_Comma_Str(strength_loss) + " `!Strength Points!");
  // Two whole tenths, as for sprained ankles: 57 hit points lose 10.
  const int32_t loss = (p.Hit_Points / 10) * 2;
  p.Hit_Points = static_cast<int16_t>(p.Hit_Points - loss);
  Blank_Lines(1);
  Print_Line("   `#You also `@LOSE `$" + Int_To_Comma_Str(loss) +
             " `!Hit Points -- due to blood loss!");
  Blank_Lines(1);
  Print_Line("  `%You curse that infuriating `@Red Dragon, `%and his stinking poop, ");
  Print_Line(Visit.Horse_Flag
                 ? "  `%as you painfully mount your horse, and ride into the `#Forest."
                 : "  `%as you use a tree branch crutch to limp off into the `#Forest.");
  Blank_Lines(1);
  Now_Have(p.Strength, " `0Strength Points.");
  Blank_Lines(1);
  Now_Have(p.Hit_Points, " `0Hit-Points.");
  Blank_Lines(1);
}

}  // namespace

void Weird_Forest_Event() {
  door::Door_Clear_Screen();
  Blank_Lines(1);
  display::Print_Centred("  `#Weird Event in the Forest");
  Print_Line("  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Blank_Lines(1);
  Print_Line("  `%Wandering along, your foot suddenly slips on some greasy, slimey,");
  Print_Line("  and stinky `@Dragon poop`%.   Your feet go flying out from under");
  Print_Line("  you as you flip in the air, and land on your back with a splat!");
  Blank_Lines(1);

  // Shifts the draw to 1 to 7, the numbers the cases use. Hit_Point_Fall tests for 4 itself, so
  // renumbering the cases means changing it as well.
  const int outcome = static_cast<int>(platform::Random(7)) + 1;
  switch (outcome) {
    case 1: Lesson_Learned(); break;
    case 2: Bath_In_Stream(); break;
    case 3: Broken_Right_Arm(); break;
    case 4:
    case 5: Hit_Point_Fall(outcome); break;
    case 6: Broken_Neck();  // never returns
    // Takes the one number left, 7. Another outcome would need both a wider draw and a case of its
    // own, or it would end here as a broken leg.
    default: Broken_Leg(); break;
  }
  // Shared by every outcome that returns, so the outcome functions do not save for themselves.
  // Both records are needed, because Lesson_Learned changes the castle's record along with the
  // player's.
  data::Save_Player_Record();
  host::Save_Host_Player();
}

}  // namespace castle
