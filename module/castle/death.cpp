// Death in the castle: which rescue (angel, fairy or none) a dead player gets, the
// news of each outcome, the reaper, and the fast exit that dead players and the castle
// menu's X leave through.
#include "module/castle/death.h"

#include <string>

#include "data/config.h"
#include "data/player_db.h"
#include "data/usage_reports.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "host/stat_repair.h"
#include "module/castle/menus.h"
#include "module/castle/news.h"
#include "module/castle/pronouns.h"
#include "module/castle/visit.h"
#include "platform/process/clock.h"
#include "platform/terminal/door_kit.h"

namespace castle {

// Takes a player from the moment of death to the end of the visit. Handle_Death stores the death,
// picks one branch from the level, the carried fairy and the day's two rescue flags, and plays it.
// A rescue undoes the death and leaves through Depart; the other branches write news of the reaper
// and leave through Fast_Exit, which also serves a living player. This object is the state they
// share: Player_Is_Dead picks the farewell and is passed to Restore_Test_Player, and Death_Code
// must be set before a branch writes news, since the entries show it.
Death_State Death;

namespace {

using display::Blank_Lines;
using display::Print_Line;

// Only prints, while Angel_Refusal shows nearly the same text, writes a news entry and pauses. The
// two branches that call this one go on to write an entry of their own, so the death is reported
// once.
void Angel_Refusal_Lines() {
  Print_Line("  `0================================================================== ");
  Print_Line("  `%Hoping to see a `!Guardian Angel `%arrive, you get some `@BAD NEWS.");
  Print_Line("  `!A voice from the sky says, `#\"Sorry, we may only rescue you from");
  Print_Line("  `!Death's `#grasp `%ONCE `#per day, `0" + host::Player_Record.Varn_Player.Name +
             "`#.\" ");
  Print_Line("  `%You wish you had been more careful as your spirit wails. ");
  Blank_Lines(1);
}

}  // namespace

// The branch of the rescue table for the player's level, fairy and the day's rescues.
static Death_Code_Value Choose_Death_Code() {
  const bool fairy = host::Node_Info.Has_Fairy;
  // Angel_Rescue and Fairy_Rescue set these flags, so a second death on the same day finds the
  // first one's rescue already spent.
  const bool angel_used = data::Player_Db.Igm_Player.Angel_Rescue_Today;
  const bool fairy_used = data::Player_Db.Igm_Player.Fairy_Rescue_Today;
  // Up to level 4 the angel comes first and the fairy is the fallback; above it the angel's flag
  // is not consulted. With a fairy carried, the angel used and the fairy rescue unused, a level 3
  // player gets Fairy_Rescue_After_Angel and a level 5 player gets Fairy_Rescue_Above_Level_4.
  if (host::Player_Record.Varn_Player.Level <= 4) {
    if (!angel_used && !fairy_used)
      return fairy ? Angel_Rescue_With_Fairy : Angel_Rescue_Without_Fairy;
    // The order of these tests matters. Past the first one at least one flag is set, so an unused
    // angel here means that the fairy rescue was used. The code returned has no case of its own in
    // Handle_Death and ends in the default branch.
    if (!angel_used) return Fairy_Used_Angel_Not;
    if (!fairy_used) return fairy ? Fairy_Rescue_After_Angel : Angel_Used_Without_Fairy;
    return fairy ? Reaper_Feeds_The_Corpse : Both_Rescues_Used;
  }
  // Carrying a fairy is not enough, as its rescue must also be unused today. A fairy carried after
  // today's fairy rescue gives Fairy_Used_With_Fairy, and Handle_Death then lets it fly off.
  if (fairy) return fairy_used ? Fairy_Used_With_Fairy : Fairy_Rescue_Above_Level_4;
  return fairy_used ? Fairy_Used_Without_Fairy : No_Fairy_Above_Level_4;
}

// Sets the whole dead state itself, so it does not depend on the caller having done so. Every
// branch ends in Depart or Fast_Exit, so nothing a caller places after this call is reached, its
// own saves included.
void Handle_Death() {
  Print_Line("  `%Your ghost cries out, `0\"Curse you, `@Red Dragon, `0for");
  Print_Line("  `0leaving your blasted `%POOP `0all over the `!Forest`%!!!`0\" ");
  Blank_Lines(1);
  platform::Delay_Ms(3000);
  Print_Line("  `%Some zombies pick up your body, and toss it onto the `#Castle's ");
  Print_Line("  `3Garbage Heap, `%where the buzzards quickly start gathering overhead. ");
  Blank_Lines(1);

  data::Player_Db.Igm_Player.Killed_Today = true;
  host::Player_Record.Varn_Player.Dead = host::Player_Dead;
  host::Player_Record.Varn_Player.Hit_Points = 0;
  Death.Player_Is_Dead = true;
  // Both records are saved as dead before a rescue is even chosen. If the session breaks off
  // during the pauses that follow, the death stands; a rescue changes the same fields again later.
  data::Save_Player_Record();
  host::Save_Host_Player();

  // Chosen once and kept, because the branches change what the choice rests on: Fairy_Rescue
  // clears Has_Fairy and sets its daily flag, so choosing again afterwards would give another
  // code.
  Death.Death_Code = Choose_Death_Code();

  // Each rescue and each early exit never returns, so no case falls into the next.
  switch (Death.Death_Code) {
    // The two codes share one rescue and differ only in the line about the fairy. Has_Fairy is
    // left alone on this path, so a carried fairy is still there for a later death.
    case Angel_Rescue_Without_Fairy:
    case Angel_Rescue_With_Fairy:
      Print_Line("  `@Notice:  `0You are eligible for `!Angel Rescue, `$" +
                 host::Player_Record.Varn_Player.Name + ".");
      if (Death.Death_Code == Angel_Rescue_Without_Fairy)
        Print_Line("  `0You have NO Fairy, but don't need `!Fairy Rescue `0anyway.");
      else
        Print_Line("  `0You have a Fairy, but don't need `!Fairy Rescue `0at this time.");
      Blank_Lines(1);
      platform::Delay_Ms(3000);
      Angel_Rescue();  // never returns
    case Fairy_Rescue_After_Angel:
      Angel_Refusal_Lines();
      Fairy_Rescue();  // never returns
    // This branch writes two news entries, the angel's refusal and then the reaper's. No fairy is
    // carried here, so clearing Has_Fairy in Fairy_Abandonment changes nothing.
    case Both_Rescues_Used:
      Angel_Refusal();
      platform::Delay_Ms(3000);
      Fairy_Abandonment();
      Reaper_News();
      platform::Delay_Ms(3000);
      data::Save_Player_Record();
      Print_Line("  `%Running Fast Exit process after pause prompt.");
      Blank_Lines(1);
      host::More_Prompt();
      Fast_Exit();  // never returns
    case Reaper_Feeds_The_Corpse:
      Angel_Refusal_Lines();
      Reaper_Feeds_Corpse();  // never returns
    case Fairy_Rescue_Above_Level_4:
      platform::Delay_Ms(3000);
      Fairy_Rescue();  // never returns
    // Of the codes that land here, only Fairy_Used_With_Fairy and Fairy_Used_Angel_Not can come
    // with a fairy, which is why the abandonment scene below has a condition.
    default:
      break;
  }
  // Codes 7, 8, 9, 10 and 20: nobody comes.
  if (host::Node_Info.Has_Fairy) Fairy_Abandonment();
  Reaper_News();
  Print_Line("  `#Your luck has gone completely bad today.  Goodbye!");
  Blank_Lines(1);
  Print_Line("  `#Since you are `%DEAD `#now, `#you are evicted from the IGM.");
  Blank_Lines(1);
  Print_Line("  `%Running Fast Exit process in 3 seconds.");
  Blank_Lines(1);
  platform::Delay_Ms(3000);
  Fast_Exit();
}

// Reverses the four things Handle_Death set: Dead, Hit_Points, Killed_Today and Player_Is_Dead.
// The hit points have to end above zero, because Fast_Exit takes zero as death. Angel_Rescue_Today
// stays behind as the mark that bars a second angel on the same day.
void Angel_Rescue() {
  // Waits before the screen is cleared below, or the notice that Handle_Death just printed would
  // vanish unread.
  host::More_Prompt();
  host::Player_Record.Varn_Player.Dead = host::Player_Alive;
  host::Player_Record.Varn_Player.Hit_Points = host::Player_Record.Varn_Player.Hit_Max;
  data::Player_Db.Igm_Player.Killed_Today = false;
  Death.Player_Is_Dead = false;
  data::Player_Db.Igm_Player.Angel_Rescue_Today = true;

  door::Door_Clear_Screen();
  Blank_Lines(1);
  Print_Line("  `@ - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
  Print_Line("  `$Just then, you hear a loud noise  `6...");
  Blank_Lines(1);
  Print_Line("  `#A guardian angel appears before you and says, `0\"Another sad ");
  Print_Line("  victim of the `@Red Dragon's `0poop, I see.  This is your `0LUCKY `#day.\" ");
  Blank_Lines(1);
  Print_Line("  `%\"I see some good in you, so you are granted life again.");
  Print_Line("    `#He taps you with a `!Sapphire `#%crystal wand on your head.");
  Blank_Lines(1);
  Print_Line("  `%\"You have been `$HEALED `%and restored to life\", `!he says.");
  Blank_Lines(1);
  Print_Line("  `!By the way, the angel adds, `%\"I am only allowed to save you ");
  Print_Line("  `%from `@death `$ONE `0time per day.  `%So be more careful now. ");
  Print_Line("  `%And once you go past `!Level 4, `%I can't help you in any way.\" ");
  Blank_Lines(1);
  Print_Line("    `%Agreeing with the angel, you vow to be smarter.");
  Print_Line("    `%A minute later, he vanishes into thin air.");
  Blank_Lines(1);

  Write_News("  `@" + host::Player_Record.Varn_Player.Name +
                 " `!was `@KILLED `!by the `@Red Dragon's Poop `!today`%!!",
             "  `!However, `6" + She_He() + " `!was rescued from death by `6" +
                 Her_His() + " `$Guardian Angel.",
             "  `!The warrior's visit to the `@Drevmoor Castle `!luckily ended well.",
             " ");

  Print_Line("  `!You hear a voice suggest that you leave the castle, and ");
  Print_Line("  `!that is exactly what you do without any hesitation.");
  Blank_Lines(1);
  Print_Line("  `#Running normal IGM exit process in 3 seconds.");
  platform::Delay_Ms(3000);
  // The function is declared [[noreturn]], so Depart must not come back; returning from here would
  // be undefined behaviour.
  Depart();
}

// Restores the same four fields as Angel_Rescue, but the fairy is spent. It works at any level,
// since Handle_Death comes here both below and above the angel's limit.
void Fairy_Rescue() {
  host::Player_Record.Varn_Player.Hit_Points = host::Player_Record.Varn_Player.Hit_Max;
  host::Player_Record.Varn_Player.Dead = host::Player_Alive;
  data::Player_Db.Igm_Player.Killed_Today = false;
  Death.Player_Is_Dead = false;
  data::Player_Db.Igm_Player.Fairy_Rescue_Today = true;
  // Needed as well as the daily flag: the flag blocks another fairy rescue today, while this takes
  // away the fairy that the text and the news describe as freed.
  host::Node_Info.Has_Fairy = false;

  Blank_Lines(1);
  Print_Line("  `@ - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
  Print_Line("  `$Just then, there is a bright flash of light!!! ");
  Blank_Lines(1);
  Print_Line("  `#Your `!Fairy `#appears and says, `0\"Ah hah! So the `@Red Dragon `0got ");
  Print_Line("  another one with his poop.  This is your `!LUCKY `0day.\"  `#He taps ");
  Print_Line("  you with a `!Green Emerald crystal wand, `#and then flies away ");
  Print_Line("  to enjoy his well-deserved freedom.");
  Blank_Lines(1);
  Print_Line("      `%You have been `$HEALED `%and restored to Life. ");
  Blank_Lines(1);

  Write_News(
      "  `@" + host::Player_Record.Varn_Player.Name +
          " `!was `@KILLED `!by the `@Red Dragon's Poop `!today`%!!",
      "  `!However, `6" + She_He() + " `!was rescued from death by `6" + Her_His() + " `$Fairy.",
      "  `0The warrior's visit to the `@Drevmoor Castle `0luckily ended well.",
      "  `0And `6" + Her_His() + " `0little `%Fairy `0was granted its well-deserved freedom.");

  Print_Line("  `0You hear a voice suggest that you leave the castle, and ");
  Print_Line("  `0that is exactly what you do without any hesitation.");
  Blank_Lines(1);
  Print_Line("  `#Running normal IGM exit process in 3 seconds.");
  platform::Delay_Ms(3000);
  Depart();
}

void Angel_Refusal() {
  Print_Line("  `0================================================================== ");
  Print_Line("  `%Hoping to see a `!Guardian Angel `%arrive, you get some `@BAD NEWS.");
  Blank_Lines(1);
  Print_Line("  `!A voice from the sky says, `#\"Sorry, we may only rescue you from");
  Print_Line("  `!Death's `#grasp `%ONCE `#per day, `0" + host::Player_Record.Varn_Player.Name +
             "`#.\" ");
  Blank_Lines(1);
  Print_Line("  `%You wish you had been more careful as your spirit wails. ");
  Blank_Lines(1);
  Write_News(
      "  `@" + host::Player_Record.Varn_Player.Name +
          " `!was `@KILLED `!today by the `@Red Dragon's Poop.",
      "  `6" + Cap_She_He() + " `!had terrible luck visiting the `@Drevmoor Castle `!today.",
      "  `!The warrior could `@NOT `!be rescued by their `$Guardian Angel.", " ");
  host::More_Prompt();
}

// Clears Has_Fairy without setting Fairy_Rescue_Today, because no rescue took place. It writes no
// news, so each caller adds its own entry before or after it.
void Fairy_Abandonment() {
  host::More_Prompt();
  Print_Line("  `!=============================================================== ");
  Print_Line("  `0As your corpse lies on the `$Castle's `0garbage pile, the buzzards ");
  Print_Line("  `0start gathering overhead in the sky.  Suddenly, there is a ");
  Print_Line("  `0bright flash of light`%!");
  Blank_Lines(1);
  host::Node_Info.Has_Fairy = false;
  Print_Line("  `!Your `$Fairy `!emerges from its pouch, laughs at you, and ");
  Print_Line("  `!then it flies off to freedom.  Your ghost screams at the ");
  Print_Line("  `!abandonment, and things start going completely dark `6...");
  Blank_Lines(1);
  Print_Line("  `%The `@Grim Reaper `%arrives to claim your spirit.  You ask if ");
  Print_Line("  `%he knows why your `0Fairy `%has abandoned you.  Or maybe you ");
  Print_Line("  `%ask why your `0Guardian Angel `%did not save you from death. ");
  Blank_Lines(1);
  Print_Line("    `0\"`#I only allow them to revive the dead `!ONE `6time a day`%! ");
  Print_Line("    `#You got rescued earlier today, so you belong to me now.`0\" ");
  Blank_Lines(1);
  Print_Line("  `%The darkness claims you, and the `@Grim Reaper `%departs ");
  Print_Line("  `%from the area, taking your soul with him `#... ");
  Print_Line("  `0============================================================= ");
  Blank_Lines(1);
  host::More_Prompt();
}

void Reaper_News() {
  Write_News(
      "  `0" + host::Player_Record.Varn_Player.Name +
          "`!'s soul was collected by the `@Grim Reaper `!today`%!",
      "  `%" + Cap_She_He() + " `!was `@KILLED `!at the castle by the `@Red Dragon's Poop.",
      "  `%The warrior had a miserable day visiting the `@Drevmoor Castle.",
      "  `%Sadly, the `!Angels and Fairies `%could not save `%" + Her_Him() + " `%from death.");
}

// Writes its own entry in place of Reaper_News, so a caller must not add that one too. The entry
// has two lines of text, and single spaces fill the other two arguments.
void Reaper_Feeds_Corpse() {
  platform::Delay_Ms(2000);
  Fairy_Abandonment();
  Write_News("  `0" + host::Player_Record.Varn_Player.Name +
                 "`2 tried to elude the `@Grim Reaper's `2grasp today `%...`3!",
             "  `6" + Cap_She_He() + " failed`3!!" +
                 " `!The `@Reaper `!fed " + Her_His() +
                 " corpse to the `@Red Dragon`%!",
             " ", " ");
  platform::Delay_Ms(2000);
  Fast_Exit();
}

// The order of the steps is the point here: repair the statistics, settle whether the player is
// dead, restore the test player, then save, so that the saved records hold the result of all
// three. A living player may come through as well and keeps Player_Is_Dead false unless the hit
// points are zero.
void Fast_Exit() {
  Print_Line("  `$= = = = = = = = = = = = = = = = = = = = = = = = = = = = = =");
  Blank_Lines(1);
  Visit.Departing = true;
  Print_Line("  `!Checking your `@VARN `!stats for `#Negative/Over-Range `!values `6...");
  Blank_Lines(1);
  // Both repairs run before the zero test below, so it judges the repaired hit points and not the
  // raw ones.
  host::Repair_Negative_Stats();
  host::Repair_Over_Range_Stats();

  // Only VARN's dead flag and the visit's: Killed_Today means killed in the module today, and
  // a player who came in with no hit points was not.
  if (host::Player_Record.Varn_Player.Hit_Points == 0) {
    host::Player_Record.Varn_Player.Dead = host::Player_Dead;
    Death.Player_Is_Dead = true;
  }

  // Comes after the test above, which may just have raised the flag passed here, and before the
  // saves, so that they store whatever this call changes.
  host::Restore_Test_Player(data::Config.Test_Board, Death.Player_Is_Dead);

  host::Save_Host_Player();
  data::Save_Player_Record_And_Report();

  Print_Line("  `!Thanks for using `$The Drevmoor Castle `!VARN IGM today. ");
  Print_Line("  `$=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Blank_Lines(1);
  if (Death.Player_Is_Dead) {
    Print_Line("  `%Your ghost makes its way towards the `@VARN `!Cemetery `%where ");
    Print_Line("  `%it will hang out until you get resurrected from `@death. ");
  } else {
    Print_Line("  `%You find your way back into Town.  You wonder when you ");
    Print_Line("  `%will have the courage to risk exploring the `#Castle `%again. ");
  }
  Blank_Lines(1);
  host::More_Prompt();
  // Has to stay the last step and must not return, as callers count on Fast_Exit never coming
  // back.
  door::Door_End(0);
}

}  // namespace castle
