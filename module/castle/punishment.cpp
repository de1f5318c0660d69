// The ghost's answer to a greedy fairy wish: the lightning spell that sends the player
// out alive, or the reaper's execution in three variants with its two news entries.
#include "module/castle/punishment.h"

#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "module/castle/death.h"
#include "module/castle/menus.h"
#include "module/castle/news.h"
#include "module/castle/pronouns.h"
#include "platform/process/clock.h"

namespace castle {

// Class_Word starts out empty, and Reaper_Execution fills it before it builds its news lines.
Punishment_State Punishment;

namespace {

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Print_Line;

// Hit points times 0.99, rounded to the nearest whole number (halves away from zero).
int32_t Lightning_Loss(int32_t hit_points) {
  // Adding 50 before the division rounds to nearest in whole numbers: 150 gives 14850 + 50 =
  // 14900, so 149; 250 gives 24800, so 248.
  if (hit_points >= 0) return (hit_points * 99 + 50) / 100;
  // Integer division cuts toward zero, so a negative value is worked out as its positive mirror
  // and negated: -150 gives -149, where adding 50 to -14850 directly would give -148.
  return -((-hit_points * 99 + 50) / 100);
}

}  // namespace

// Takes the losses from the record first, then tells the player, writes the news, saves and leaves
// through Depart. It sets neither a death code nor the Dead flag, so the visit ends as a normal
// departure.
void Ghost_Punishment() {
  auto& p = host::Player_Record.Varn_Player;
  Print_Line("  `%As you look upon the `@Ghost, `%who looks `@ANGRY, `%you realize");
  Print_Line("  `%that you had better get out of the room `#QUICKLY`%!! ");
  Blank_Lines(1);
  Print_Line("  `%You stammer a quick apology for disturbing his peaceful rest,");
  Print_Line("  `%and run for the door.  `0Thinking to yourself, `#\"It is `@NOT ");
  Print_Line("  `#wise to be greedy when you are asking `@Spirits `#for `!Fairies`%!\" ");
  Blank_Lines(1);

  // The division comes first, so the loss is 3 for each full hundred of Hit_Max: 250 gives 2 * 3 =
  // 6, and anything below 100 loses nothing.
  const int32_t max_loss = (p.Hit_Max / 100) * 3;
  p.Hit_Max = static_cast<int16_t>(p.Hit_Max - max_loss);
  // The loss is worked out from the current hit points, not from the lowered maximum. Both losses
  // stay in locals because the text further down reports them after the record has already
  // changed.
  const int32_t loss = Lightning_Loss(p.Hit_Points);
  p.Hit_Points = static_cast<int16_t>(p.Hit_Points - loss);

  Print_Line("  `%Just as you reach the door, a magical spell hits you  `@...");
  Print_Line("  `%You feel as if you have just been hit by a huge lightning bolt.");
  Blank_Lines(1);
  host::More_Prompt();
  Print_Line("  `%The `@ghost `%says, `!\"Warn others what happens when I get `%ANGRY.");
  Print_Line("  `!I am allowing you to `$LIVE `%THIS `!time, mortal.  Now `%LEAVE`@!!`!\" ");
  Blank_Lines(1);

  Print_Line("  `!  You `@LOSE `$" + Int_To_Comma_Str(max_loss) +
             " `@Max Hit-Points!! `!And your ");
  Print_Line("  `!  injuries result in a loss of `$" + Int_To_Comma_Str(loss) + " `%Hit-Points!!");
  Blank_Lines(1);
  platform::Delay_Ms(1500);

  Write_News("  `@" + p.Name + " `!was punished by the `@Drevmoor Castle's `#Ghost.",
             "  `%The `#Ghost `%was merciful, and allowed `0" +
                 Her_Him() + " `%to leave alive!",
             "  `%The warrior had angered him, asking for another `0Fairy `%thereby",
             "  `%violating the `@Ghost's `!One Fairy per Day `%rule. ");

  Print_Line("  `!Scared nearly to death, you realize you must leave the `@Castle ");
  Print_Line("  `!immediately, so that's exactly what you do.");
  Blank_Lines(1);
  // Both records are saved before the prompt waits for the player, so the losses do not depend on
  // how the wait ends.
  host::Save_Host_Player();
  data::Save_Player_Record();
  host::More_Prompt();
  // Depart does not return, which is what lets this function be declared noreturn.
  Depart();
}

// The order matters: the death code is set before the first news entry reads it, the death is
// saved before the player is asked for a key, and Fast_Exit comes last because it does not return.
// The variant chooses the ghost's words, the death code and the first news entry; the death itself
// is the same for all three.
void Reaper_Execution(Execution_Variant variant) {
  auto& p = host::Player_Record.Varn_Player;
  // Upper case suits the ghost's shout; the last news entry turns the same word into lower case.
  const std::string obj = Is_Female() ? "HER" : "HIM";
  const std::string person = Is_Female() ? "woman" : "man";
  switch (p.Skill_Class) {
    case host::Class_Death_Knight: Punishment.Class_Word = "knight"; break;
    case host::Class_Mystical: Punishment.Class_Word = "wizard"; break;
    case host::Class_Thieving: Punishment.Class_Word = "thief"; break;
    default: break;
  }

  Print_Line("  `@\"You `%DARE `@to disturb my rest `%AGAIN!\", `0the `#Ghost `%screams!");
  switch (variant) {
    case Greedy_Wish_Still_Carrying:
      Print_Line("    `%\"Greedy `@FOOL, `%I gave you a `0Fairy `%earlier today!\" ");
      Death.Death_Code = Executed_Still_Carrying;
      Blank_Lines(1);
      Print_Line("  `%He chants a spell, and the `@Grim Reaper `%appears!");
      break;
    case Greedy_Wish_Fairy_Gone:
      Blank_Lines(1);
      Print_Line("    `%\"Stupid mortal, I granted your `0Fairy Wish `%earlier today`#!`%\" ");
      Blank_Lines(1);
      Death.Death_Code = Executed_Fairy_Gone;
      Print_Line("  `%He chants a spell, and the `@Grim Reaper `%appears!");
      break;
    // Takes Wish_While_Carrying and any value outside the enum. The news choice below ends in a
    // plain else, so both places treat such a value alike.
    default:
      variant = Wish_While_Carrying;
      Print_Line("    `#\"Foolish greedy mortal!  You already have a `0Fairy`%!!`#\" ");
      Blank_Lines(1);
      Death.Death_Code = Executed_Carrying_Old_Fairy;
      Print_Line("  `%A lightning bolt of energy strikes you in the chest.  `3...");
      Print_Line("  `%You collapse in pain, and the `@Ghost `%summons the `@Grim Reaper`2!!");
      Print_Line("  `%Who answers the call, appearing in the `@Lair `%one minute later.");
      break;
  }

  Blank_Lines(1);
  Print_Line("  `#\"This foolish warrior has aroused my anger today, so ");
  Print_Line("  `#remove `0" + obj + " `#from my presence`%!,`#\" `3he screams.  `%The `@Reaper ");
  Print_Line("  `%looks at you, and instantly strikes your body with his sickle.");
  Blank_Lines(1);
  Print_Line("  `%In just seconds, the attack causes your heart to stop beating!");
  Print_Line("  `%A moment later, you collapse into `@Death's `%cold embrace `@...");

  // Kept before Hit_Points is zeroed, since the line that tells the player the loss is printed
  // after the save.
  const int32_t lost = p.Hit_Points;
  // Dead and the zeroed hit points belong to VARN's record, Killed_Today to the module's own, so
  // both records must be saved for the two to agree on the death.
  p.Dead = host::Player_Dead;
  p.Hit_Points = 0;
  data::Player_Db.Igm_Player.Killed_Today = true;
  Death.Player_Is_Dead = true;
  host::Save_Host_Player();
  data::Save_Player_Record();

  Blank_Lines(1);
  Print_Line("    `3You `#LOSE ALL `3of your `0Hit-Points `%-- `@" + Int_To_Comma_Str(lost) +
             " `%points! ");
  Blank_Lines(1);
  Print_Line("  `0Insanely, you try to struggle to your feet and leave  `6...");
  Print_Line("  `0But nothing happens because you are completely `@DEAD `0now!");
  Blank_Lines(1);
  host::More_Prompt();

  // The first line is shared by the three variants; the other three lines depend on the variant.
  const std::string line_1 =
      "  `@" + p.Name + " `!was KILLED by the `@Drevmoor Castle's `#Ghost `!today`!! ";
  if (variant == Greedy_Wish_Still_Carrying)
    Write_News(
        line_1,
        "  `!The warrior was executed by the `@Grim Reaper `!in the castle.",
        "  `!The dumb `%" + person + " `!asked for a `0Fairy, `!and already had one`@!",
        "  `!The idiot `0" + Punishment.Class_Word +
            " `!forgot about the `@Ghost's `$1 `0Fairy/Day `!Rule`@! ");
  else if (variant == Greedy_Wish_Fairy_Gone)
    Write_News(
        line_1,
        "  `!The warrior was executed by the `@Grim Reaper `!in the castle`#! ",
        "  `!The foolish `%" + person + " `!violated the `@Ghost's `01 `%Fairy/Day `!Rule`#! ",
        "  `!The `0" + Punishment.Class_Word + " `!forgot that `%" + She_He() +
            " `!had already made that wish today. ");
  else
    Write_News(
        line_1,
        "  `!The fool asked for a `0Fairy `%-- `!with one asleep in `%" + Her_His() + " `!pocket`#! ",
        "  `!The `6" + Punishment.Class_Word + " `!forgot that `2" + She_He() +
            " `!had one already.  A huge mistake`#! ",
        "  `!The `@Ghost `!ordered the `@Grim Reaper `!to execute the greedy warrior`#! ");

  // The fairy cannot undo the death here: the branch clears Has_Fairy but leaves Dead and
  // Hit_Points as they were saved above.
  if (host::Node_Info.Has_Fairy) {
    host::More_Prompt();
    Print_Line("  `!=============================================================== ");
    Print_Line("  `0Your `%Fairy `0comes out of your pocket, and starts to revive you.");
    Print_Line("  `0However, the `@Reaper `0will not tolerate interference this time.");
    Blank_Lines(1);
    Print_Line("  `#\"I may allow `!Fairies `#to revive mortals occasionally, but this ");
    Print_Line("  `#time, no resurrection is allowed.\"  `%The `!Reaper `%tells the ");
    Print_Line("  `!Fairy `%to leave, which he does at once, flying away to freedom.");
    host::Node_Info.Has_Fairy = false;
    Blank_Lines(1);
    Print_Line("  `%As `@Death `%carries your soul away, things go totally black `@...");
    Print_Line("  `%Your body gets tossed onto the `#Castle's `%garbage heap.");
    Blank_Lines(1);
    host::More_Prompt();
  }

  Write_News(
      "  `@" + p.Name + " `!tried to elude `#DEATH `!at the `@Drevmoor Castle`%!! ",
      "  `!The warrior's soul was taken away by the `@Grim Reaper, `!who refused ",
      "  `!to allow `6" + Her_His() + " `0Fairy `!to resurrect `2" + display::Lower_Str(obj) +
          " `!again today.  The `0Fairy ",
      "  `!was granted its freedom inside the `#Castle Ghost's Lair. ");

  Print_Line("  `0Running IGM exit process for dead warrior.");
  Blank_Lines(1);
  // Leaves by the fast exit, not through Depart as the survivor of Ghost_Punishment does.
  Fast_Exit();
}

}  // namespace castle
