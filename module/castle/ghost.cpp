// The Castle Ghost: the walk to its lair, the menu of eight wishes and what each wish
// gives, within the daily limits kept in the module's record.
#include "module/castle/ghost.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "module/castle/adoption.h"
#include "module/castle/gains.h"
#include "module/castle/news.h"
#include "module/castle/pronouns.h"
#include "module/castle/punishment.h"
#include "platform/process/clock.h"
#include "platform/process/random.h"
#include "platform/terminal/door_kit.h"

namespace castle {

namespace {

// Gold_Today and Exp_Today are each held to this on their own, so one day can bring the full limit
// of both.
constexpr int64_t Daily_Reward_Limit = 100000000;
// Used for gold and experience alike. It lies below the int32_t maximum of 2,147,483,647, which
// keeps the narrowing cast of the new total in Reward_Wish within range.
constexpr int64_t Purse_Ceiling = 2000000000;
// Takes effect from level 17, where 3000 * 17 * 17 * 17 = 14,739,000 is cut to this; level 16
// still gets its full 12,288,000.
constexpr int64_t Single_Wish_Ceiling = 12500000;
constexpr int64_t Low_Level_Amount = 750;

using display::Blank_Lines;
using display::Int_To_Comma_Str;
using display::Int_To_Str;
using display::Print_Line;
using display::Print_Text;

// A wish can change the host's player and the module's day counts together, so both are written;
// saving just one could leave a gift without its count, or a count without its gift.
void Save_Both_Records() {
  host::Save_Host_Player();
  data::Save_Player_Record();
}

void Walk_To_Lair() {
  Blank_Lines(1);
  Print_Line("  `%You chose to go see the ancient and powerful `#Castle Ghost.");
  Blank_Lines(1);
  Print_Line("  `%As you walk along a darkened hallway, you begin to hear ");
  Print_Line("  `%some strange noises `3...");
  Blank_Lines(1);
  Print_Line("  `%You reach the end, where you see the `0spirit `%of a ");
  Print_Line("  `%long dead nobleman sitting on a gold throne.");
  Blank_Lines(1);
  host::More_Prompt();
  door::Door_Clear_Screen();
}

// The texts that tell a gold wish from an experience wish.
struct Reward_Texts {
  // The texts request, words and awake are printed in that order before the amount is worked out
  // in full; the others come after it.
  const char* request;
  const char* words;
  const char* awake;
  // This text, now_have and so_far are each joined straight onto a number, so each must start with
  // a space.
  const char* gained;
  const char* now_have;
  const char* so_far;
  // Printed with note_2 when the day's total has reached Daily_Reward_Limit.
  const char* note_1;
  const char* note_2;
};

const Reward_Texts Gold_Texts = {
    " `@ \"You desire a pile of `!Gold Coins?  `@Very well `6... ",
    "    `0As his words of `$Gold `0enter your brain, you feel `%richer! ",
    "    `!You awake lying outside his lair, `!feeling wealthier. ",
    " `!Gold Coins! ",
    " `%Gold in Hand.",
    " `%Gold Coins `0so far today.",
    "  `@Note: `$The Gold Coins rewards in this IGM are ",
    "    `$limited to `@100 Million `%Gold `$overall each Day. ",
};

const Reward_Texts Experience_Texts = {
    " `@ \"You desire knowledge, to increase your `0Wisdom?  `@Very well `6... ",
    "    `0As his words of wisdom enter your brain, you feel awesome! ",
    "    `!You awake lying outside his lair, `!feeling more `@experienced. ",
    " `!Experience Points! ",
    " `%Experience Points.",
    " `%Exp. Points `0so far today.",
    "  `@Note: `$The Experience Points rewards in this IGM are ",
    "    `$limited to `@100 Million `%Points `$overall each Day. ",
};

// The gold and experience wishes grow with the cube of the level, held to a floor by
// level, to a ceiling per wish, to the purse ceiling and to the daily limit.
void Reward_Wish(int32_t& total, int32_t& today, const Reward_Texts& texts) {
  const int64_t level = host::Player_Record.Varn_Player.Level;
  // Level is widened to 64 bits beforehand, so the cube is not computed in a narrow type. Level 10
  // gives 3000 * 1000 = 3,000,000.
  int64_t amount = 3000 * level * level * level;
  int64_t floor = 0;
  if (level == 1) floor = 60;
  else if (level == 2) floor = 150;
  else if (level == 3) floor = 500;
  else if (level == 4) floor = 750;
  else if (level == 5) floor = 5000;
  else if (level > 5) floor = level * level * 10000;
  amount = std::max(amount, floor);
  // By the cube, levels 1 to 4 would get 3,000, 24,000, 81,000 and 192,000, so each of them ends
  // at 750 here.
  if (level <= 4 && amount > Low_Level_Amount) amount = Low_Level_Amount;

  Print_Line(texts.request);
  Blank_Lines(1);
  Print_Line("  `@You hear his thoughts in your head `6... `2and you faint! ");
  Blank_Lines(1);
  Print_Line(texts.words);
  Blank_Lines(1);
  platform::Delay_Ms(1200);
  Print_Line(texts.awake);
  Blank_Lines(1);

  // The cuts run one after another, each on the result of the last, so the final amount fits the
  // single wish, the purse and the day at once. With total at 1,999,999,000, a wish worth
  // 3,000,000 shrinks to 1,000; with a full purse or a used-up day it becomes 0.
  amount = std::min(amount, Single_Wish_Ceiling);
  amount = Room_Below(total, amount, Purse_Ceiling);
  amount = Room_Below(today, amount, Daily_Reward_Limit);
  // Both parameters refer to fields of the records, so the same trimmed amount goes into each of
  // them here. Saving is left to Castle_Ghost_Event.
  total = static_cast<int32_t>(total + amount);
  today = static_cast<int32_t>(today + amount);

  Print_Line(" `!  You've gained `@" + Int_To_Comma_Str(static_cast<int32_t>(amount)) + texts.gained);
  Blank_Lines(1);
  Print_Line(" `0  You now have `$" + Int_To_Comma_Str(total) + texts.now_have);
  Print_Line(" `0  You have received `@" + Int_To_Comma_Str(today) + texts.so_far);
  // Tests the total after this wish was added, so the note already appears with the wish that
  // reaches the limit and again with later ones that day.
  if (today >= Daily_Reward_Limit) {
    Blank_Lines(1);
    Print_Line(texts.note_1);
    Print_Line(texts.note_2);
  }
  Blank_Lines(1);
  host::More_Prompt();
}

// The quiet leave: a hidden gift of maximum hit points.
void Leave_Wish() {
  auto& player = host::Player_Record.Varn_Player;
  const int64_t level = player.Level;
  // The draw of 0, 1 or 2 makes the factor 4, 6 or 8, so level 10 gets 400, 600 or 800.
  int64_t amount = level * level * (2 * (static_cast<int64_t>(platform::Random(3)) + 1) + 2);
  // Matters at level 1, where the lowest draw gives 4 and is raised to 5.
  amount = std::max<int64_t>(amount, 5);

  Print_Line(" `@ \"Very well `6...  `@I wish you safe travels.\" ");
  Blank_Lines(1);
  platform::Delay_Ms(3000);
  Print_Line(" `%You leave the `2Ghost's room. ");
  Print_Line("   `#Somehow you feel different and `0healthier. ");
  Blank_Lines(1);

  // Trimmed before anything is added, so Hit_Max, the day counter and the figure on the screen
  // agree. A Hit_Max of 31900 with an amount of 400 gains 100.
  amount = Room_Below(player.Hit_Max, amount, Statistic_Ceiling);
  player.Hit_Max = static_cast<int16_t>(player.Hit_Max + amount);
  data::Player_Db.Igm_Player.HitMax_Today =
      Add_To_Day_Count(data::Player_Db.Igm_Player.HitMax_Today, amount);

  Print_Line(" `!  You've gained `@" + Int_To_Comma_Str(static_cast<int32_t>(amount)) + " `!Max Hit-Points! ");
  Blank_Lines(1);
  host::More_Prompt();
}

// One row describes a drink in full for Potion_Wish: level squared times multiplier times a draw
// from 1 to sides, held between lower and upper. A new drink needs a row and a small wrapper for
// the wish table.
struct Potion {
  int multiplier;  // of L squared
  uint32_t sides;  // the draw's range
  int lower;       // 0: none
  int upper;
  // Member pointers name the fields to change without tying the row to a record. This one and
  // today must stand for the same statistic, or the day count would be kept for the wrong one.
  int16_t host::Varn_Player_Rec::*statistic;
  int16_t data::Igm_Player_Rec::*today;
  const char* bottle;
  const char* promise;
  const char* suffix;
  const char* closing;
};

// Level 1 gives 4 to 24 with no floor. From level 6 on even the lowest draw, 4 * 36 = 144, passes
// the upper bound, so the gift is a flat 125.
const Potion Charm_Potion = {
    4, 6, 0, 125, &host::Varn_Player_Rec::Charm, &data::Igm_Player_Rec::Charm_Today,
    "  `!Magically, a Red bottle appears in your hand.",
    "    `@\"Drink that, and you will be more `$Attractive`%!`@\" ",
    " `$Charm Points! ",
    "  `%You drink the potion quickly, and leave.",
};

// At level 1 the two lowest draws, 6 and 12, are raised to 15. From level 5 the lowest draw is 6 *
// 25 = 150, so the gift is the upper bound whatever the draw.
const Potion Defense_Potion = {
    6, 10, 15, 150, &host::Varn_Player_Rec::Defense, &data::Igm_Player_Rec::Defense_Today,
    "  `!Magically, a Orange bottle appears in your hand.",
    "    `@\"Drink that, and you will be `$Protected`%!`@\" ",
    " `$Defense Points! ",
    "  `%You drink the potion quickly, and leave.",
};

// At level 1 the draws worth 4 and 8 are raised to 12, and from level 6 the gift is a flat 125.
const Potion Strength_Potion = {
    4, 12, 12, 125, &host::Varn_Player_Rec::Strength, &data::Igm_Player_Rec::Strength_Today,
    "  `!Magically, a Blue bottle appears in your hand.",
    "    `@\"Drink that, and you will become `$Stronger`%!`@\" ",
    " `$Strength Points! ",
    "  `%After drinking the potion, you leave quickly.",
};

// Does the work of the three drinks. The row supplies the numbers, fields and texts, while charm
// just adds the extra line about the warrior's appeal.
void Potion_Wish(const Potion& potion, bool charm) {
  auto& player = host::Player_Record.Varn_Player;
  const int64_t level = player.Level;
  int64_t amount = level * level * potion.multiplier * (static_cast<int64_t>(platform::Random(potion.sides)) + 1);
  // The lower bound is applied before the upper one, so if a row ever had them crossed, the upper
  // would win.
  if (potion.lower > 0) amount = std::max<int64_t>(amount, potion.lower);
  amount = std::min<int64_t>(amount, potion.upper);

  Print_Line(potion.bottle);
  Blank_Lines(1);
  Print_Line(potion.promise);
  Blank_Lines(1);
  if (charm) {
    Print_Line(std::string("  `0\"Your `%Sex Appeal `0power over `3") + (Is_Female() ? "men" : "women") +
               " `0has been enhanced,\" `!he says.");
    Blank_Lines(1);
  }

  // References to the real fields, chosen by the row's member pointers; assigning to them changes
  // the records directly.
  int16_t& statistic = player.*potion.statistic;
  int16_t& today = data::Player_Db.Igm_Player.*potion.today;
  // The statistic ceiling comes after the row's own bounds, so a statistic near 32000 can gain
  // less than the row's lower bound, or 0.
  amount = Room_Below(statistic, amount, Statistic_Ceiling);
  statistic = static_cast<int16_t>(statistic + amount);
  today = Add_To_Day_Count(today, amount);

  Print_Line("    `#You `%GAIN `@" + Int_To_Comma_Str(static_cast<int32_t>(amount)) + potion.suffix);
  Blank_Lines(1);
  Print_Line(potion.closing);
  Blank_Lines(1);
  host::More_Prompt();
}

// One fairy a day; asking again, or asking while carrying one, meets the ghost's anger.
void Fairy_Wish() {
  // Drawn on each call but used just for a repeated request: 1 and 2 call Ghost_Punishment, while
  // 3 goes directly to Reaper_Execution.
  const uint32_t pick = platform::Random(3) + 1;
  if (data::Player_Db.Igm_Player.Fairy_Granted_Today) {
    Print_Line("  `!Right after you make your request, you remember that you ");
    Print_Line("  `!got a `0Fairy `!from the `@Ghost `!earlier today. `@Oops! ");
    Blank_Lines(1);
    platform::Delay_Ms(2500);
    if (pick <= 2) Ghost_Punishment();
    // The day's fairy may be gone by now, so the reason handed over depends on whether the player
    // still carries one.
    Reaper_Execution(host::Node_Info.Has_Fairy ? Greedy_Wish_Still_Carrying
                                               : Greedy_Wish_Fairy_Gone);
  }
  // Covers a fairy that the ghost did not grant today. The refusal rests on Reaper_Execution not
  // coming back, since a return would run on into the grant below.
  if (host::Node_Info.Has_Fairy) Reaper_Execution(Wish_While_Carrying);

  Print_Line("  `!Suddenly, a blue `#Fairy `!appears before you.");
  Blank_Lines(1);
  Print_Line("    `#\"Take the `0Fairy, `#and leave,\" `%the Ghost says.");
  Blank_Lines(1);
  Print_Line("  `@\"Be warned, I only grant this wish `!ONE `0time per day,`@\" `%he adds. ");
  Blank_Lines(1);
  Print_Line("  `%You put the `@Fairy `%in your pocket, and leave.");
  Blank_Lines(1);
  // Two flags are kept because they answer different questions: Has_Fairy says whether one is
  // carried now, Fairy_Granted_Today that the day's wish is spent even after the fairy is gone.
  host::Node_Info.Has_Fairy = true;
  data::Player_Db.Igm_Player.Fairy_Granted_Today = true;
  host::More_Prompt();
  Write_News("  `@" + host::Player_Record.Varn_Player.Name +
                 " `!was granted a `0Fairy `!by the `@Drevmoor Castle's",
             "  `#Ghost, `!during the warrior's visit today to the `#Castle.");
}

// Any value other than the two named classes gives "warrior", so the news line has a word for
// unexpected ones too.
std::string Class_Word(uint8_t skill_class) {
  switch (skill_class) {
    case host::Class_Mystical: return "magician";
    case host::Class_Thieving: return "thief";
    default: return "warrior";
  }
}

void Children_Wish() {
  auto& player = host::Player_Record.Varn_Player;
  // Reached by pressing K although the menu line is hidden at the limit. It returns before the
  // draw, so no child, day count or news line is added.
  if (player.Kids >= Kids_Limit) {
    Print_Line("  `@\"You desire to adopt some orphans?  Sorry, but you are ");
    Print_Line("  `%NOT `@allowed to make this wish.  You already have `$32,000 ");
    Print_Line("  `0Children, `$" + player.Name + "`%. `@Request denied.\"   ");
    Blank_Lines(1);
    Print_Line("  `@\"Now leave my Lair before you incur my wrath.\" ");
    Blank_Lines(1);
    Print_Line("  `!You quickly obey and leave his domain without delay.");
    Blank_Lines(1);
    host::More_Prompt();
    return;
  }

  const int count = static_cast<int>(platform::Random(3)) + 1;
  player.Kids = static_cast<int16_t>(player.Kids + count);
  data::Player_Db.Igm_Player.Adoptions_Today =
      Add_To_Day_Count(data::Player_Db.Igm_Player.Adoptions_Today, count);

  // Indexed by count - 1, so it needs one entry for each outcome of the draw above; a wider draw
  // without more entries would read past the end.
  static const char* const Granted[] = {" `$ONE `%Orphan Child!", " `$TWO `%Orphan Children!",
                                        " `$THREE `%Orphan Children!"};
  Write_News(
      "  `0" + player.Name + " `%found `$" + Int_To_Str(count) +
          " `!orphans `%at the `@Drevmoor Castle `%today.",
      "  `!The `@Ghost `!granted the `#" + Class_Word(player.Skill_Class) + Granted[count - 1]);

  Print_Line("  `@\"You desire to adopt some orphans?  Very well `6... ");
  Print_Line("  `@But if you have `#32,000 `0Kids `%already, I can't help you.");
  Blank_Lines(1);
  Print_Line("  `@You hear his thoughts in your head `6... `2and you faint! ");
  Print_Line("  `0As his words of `$Children `0enter your brain, you feel `%happier! ");
  Blank_Lines(1);
  platform::Delay_Ms(3000);
  Print_Line("  `!You awake lying outside his lair, with your new kids ");
  Print_Line("  `!sitting beside you, waiting for you to regain your wits. ");
  Blank_Lines(1);
  Print_Line("    `0The `@Ghost `0granted you `$" + Int_To_Str(count) + " `%children!!");
  Blank_Lines(1);
  host::More_Prompt();
}

// Hands over the fields themselves by reference, so Reward_Wish updates the purse and the day's
// total in place.
void Gold_Wish() {
  Reward_Wish(host::Player_Record.Varn_Player.Gold, data::Player_Db.Igm_Player.Gold_Today, Gold_Texts);
}

// Experience follows the same formula, ceilings and daily limit as gold, but counts against its
// own day total.
void Experience_Wish() {
  Reward_Wish(host::Player_Record.Varn_Player.Experience, data::Player_Db.Igm_Player.Exp_Today,
              Experience_Texts);
}

void Charm_Wish() { Potion_Wish(Charm_Potion, true); }
void Defense_Wish() { Potion_Wish(Defense_Potion, false); }
void Strength_Wish() { Potion_Wish(Strength_Potion, false); }

// The wishes as the menu lists them, each with its key, its menu line (two for the quiet
// leave) and what it grants.
struct Wish {
  // Must be unique in the table, since Wish_Menu returns the first row whose key matches.
  char key;
  const char* label;
  const char* label_continued;  // nullptr: the label is one line
  // Takes no arguments, which is why gold, experience and the drinks have small wrappers that bind
  // their own data.
  void (*grant)();
  bool while_kids_allowed;  // listed only below the kids limit; its key is taken all the same
};

// The order of the rows is the order of the menu lines and of the keys in the prompt.
const Wish Wishes[] = {
    {'G', "   `9[`$G`9] `#- `%Give me `$GOLD`%!", nullptr, Gold_Wish, false},
    {'W', "   `9[`$W`9] `#- `%Wisdom is power.  Grant me Experience!", nullptr, Experience_Wish, false},
    {'F', "   `9[`$F`9] `#- `%Forgive my intrusion, kind spirit, ", "             `%I will leave you in peace.",
     Leave_Wish, false},
    {'A', "   `9[`$A`9] `#- `%Grant me a `0Fairy! `%(`!Limit: `$ONE per Day`%) ", nullptr, Fairy_Wish, false},
    {'C', "   `9[`$C`9] `#- `%I want to be more `@Charming!", nullptr, Charm_Wish, false},
    {'D', "   `9[`$D`9] `#- `%To gain `@Protection `%against my enemies!", nullptr, Defense_Wish, false},
    {'S', "   `9[`$S`9] `#- `%I want to be a `@Stronger `%warrior!", nullptr, Strength_Wish, false},
    {'K', "   `9[`$K`9] `#- `%I want some `0Children!  `%(`@Grants 1 to 3 per wish`%) ", nullptr, Children_Wish, true},
};

// Returns a row of the static table, so the reference stays valid for the caller. It gathers two
// key strings: listed for the prompt and keys for the input.
const Wish& Wish_Menu() {
  const bool kids_allowed = host::Player_Record.Varn_Player.Kids < Kids_Limit;
  Print_Line("   `%==================================================");
  Print_Line("   `@     In the Presence of the `0Spirit of the Castle");
  Print_Line("   `%Notice:  The menu codes are revised as of `$11/07/2007.");
  Print_Line("   `%==================================================");
  Blank_Lines(1);
  Print_Line("   `!The spirit whispers `6... `#\"Why have you entered my castle?\"");
  Blank_Lines(1);
  std::string listed, keys;
  for (const Wish& wish : Wishes) {
    // Added before the row can be skipped. At the kids limit the prompt shows GWFACDS, yet K is
    // still taken and leads to the refusal in Children_Wish.
    keys += wish.key;
    if (wish.while_kids_allowed && !kids_allowed) continue;
    listed += wish.key;
    Print_Line(wish.label);
    if (wish.label_continued != nullptr) Print_Line(wish.label_continued);
  }
  Blank_Lines(1);
  Print_Text("  `%What is your request?  `0[`$" + listed + "`0] ");
  const char key = display::Get_Key_In_Set(keys);
  for (const Wish& wish : Wishes)
    if (wish.key == key) return wish;
  return Wishes[0];  // Get_Key_In_Set gives only keys of the set
}

}  // namespace

// The wish changes the records in memory and a single save follows once it has returned, even when
// it was refused. A wish that does not return never reaches this save, so such a path must see to
// its own.
void Castle_Ghost_Event() {
  Walk_To_Lair();
  const Wish& wish = Wish_Menu();
  host::Echo_Choice(wish.key);
  Blank_Lines(1);
  wish.grant();
  Save_Both_Records();
}
}  // namespace castle
