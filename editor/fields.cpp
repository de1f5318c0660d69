// The field table, and the few operations that reach a field's member whatever its type.
#include "editor/fields.h"

#include <type_traits>
#include <variant>

#include "display/text_utils.h"

namespace editor {

namespace {

using R = Igm_Player_Rec;
using V = Value_Form;

// Describes each field of a player record in one table row and reaches its value through a pointer
// to member held in a variant. Display and saving walk the rows in order, while a key press is
// matched to a single row. Some operations visit the variant and work for whatever type it holds;
// the text and flag accessors instead rely on the caller having checked the row's form. The
// records are passed in by the caller, so a save can compare two copies and merge the differences
// into a third.
constexpr int32_t Most_Stat_Points = 16000;
constexpr int32_t Hundred_Million = 100000000;
// The prompt offers up to 40,000 gems, but the field is a signed 16-bit number.
constexpr int32_t Most_Gems = INT16_MAX;

// The member's type must suit the form: names need a std::string and flags a bool, or the typed
// accessors throw. The value's column is stored, not computed from the label, so changing a label
// may mean changing it too: the label of '5' starts at column 38 and shows 20 characters, which
// puts its value at 58.
const Editor_Field Fields[] = {
    {'1', &R::Real_Name, V::real_name, "`#(`%1`#) `!Real Name    `%: ", 3, 4, true,
     "Enter REAL name for player", " Player Real Name Change ", 50, 50, 22, 4},
    {'2', &R::Varn_Name, V::varn_name, "`#(`%2`#) `!VARN Name    `%: ", 3, 5, false,
     "Enter VARN Name for player", " Player Varn Name Change ", 20, 20, 22, 5},
    {'3', &R::Player_Num, V::player_num, "`#(`%3`#) `!Player #`%: ", 45, 5, true,
     "Enter player's VARN Player # (0-160)?", " VARN Player Number Change ", 160, 5, 52, 5},
    {'4', &R::Visits_Today, V::plain_count, "`#(`%4`#) `!Visits Today `%: ", 3, 6, false,
     "Enter Visits Today (0-10)?", " Visits Today Change", 10, 5, 22, 6},
    {'5', &R::HitMax_Today, V::comma_count, "`#(`%5`#) `!Max HitPoints `%: ", 38, 6, true,
     "Enter Max Hit-Points (0-16,000)?", " Max Hit-Potions Potions Change ", Most_Stat_Points, 6, 58, 6},
    {'6', &R::Strength_Today, V::comma_count, "`#(`%6`#) `!Strength     `%: ", 3, 7, false,
     "Enter Strength Points (0-16,000)?", " Strength Potions Change ", Most_Stat_Points, 6, 22, 7},
    {'7', &R::Defense_Today, V::comma_count, "`#(`%7`#) `!Defense       `%: ", 38, 7, true,
     "Enter Defense Points (0-16,000)?", " Defense Potions Change ", Most_Stat_Points, 6, 58, 7},
    {'8', &R::Charm_Today, V::comma_count, "`#(`%8`#) `!Charm        `%: ", 3, 8, false,
     "Enter Charm Points (0-16,000)?", " Charm Potions Change ", Most_Stat_Points, 6, 22, 8},
    {'9', &R::Forest_Today, V::comma_count, "`#(`%9`#) `!Forest Fights `%: ", 38, 8, true,
     "Enter Forest Fights  (0-16,000)?", " Forest Fights Potions Change ", Most_Stat_Points, 6, 58, 8},
    {'0', &R::Gems_Today, V::comma_count, "`#(`%0`#) `!Gems Found   `%: ", 3, 9, true,
     "Enter Gems Found (0-40,000)?", " Gems Found Change", Most_Gems, 8, 22, 9},
    {'B', &R::Adoptions_Today, V::plain_count, "`#(`%B`#) `!Adoptions    `%: ", 3, 10, false,
     "Enter # of Adoptions (0-20)?", " Adoptions Change", 20, 4, 22, 10},
    {'C', &R::Gold_Today, V::comma_count, "`#(`%C`#) `!Gold Found `%: ", 35, 10, true,
     "Enter Gold Found (0-100 Million)?", " Gold Coins Found Change", Hundred_Million, 13, 52, 10},
    {'D', &R::Exp_Today, V::comma_count, "`#(`%D`#) `!Wisdom Points`%: ", 3, 11, false,
     "Enter Wisdom Points (0-100 Million)?", " Wisdom Points Change", Hundred_Million, 13, 22, 11},
    {'E', &R::Fairy_Granted_Today, V::flag, "`#(`%E`#) `!Granted Fairy?`%: ", 38, 11, true,
     "", "", 1, 6, 58, 11},
    {'F', &R::Angel_Rescue_Today, V::flag, "`#(`%F`#) `!Angel Rescue `%: ", 3, 12, false,
     "", "", 1, 6, 22, 12},
    {'G', &R::Killed_Today, V::flag, "`#(`%G`#) `!Killed today? `%: ", 38, 12, true,
     "", "", 1, 6, 58, 12},
    {'H', &R::Fairy_Rescue_Today, V::flag, "`#(`%H`#) `!Fairy Rescue `%: ", 3, 13, true,
     "", "", 1, 6, 22, 13},
};

// The reference points into the caller's record, so assigning through it changes that record and
// it must not outlive it.
template <class T>
T& Member(const Editor_Field& field, R& rec) {
  // std::get throws std::bad_variant_access when the row holds a member of another type.
  return rec.*std::get<T R::*>(field.member);
}

}  // namespace

std::span<const Editor_Field> Editor_Fields() { return Fields; }

// The match is exact, so letters must arrive in upper case. The pointer leads into the constant
// table and stays valid for the whole run; a key without a row, such as 'A', gives nullptr.
const Editor_Field* Field_Of(char key) {
  for (const Editor_Field& field : Fields)
    if (field.key == key) return &field;
  return nullptr;
}

int32_t Number_Of(const Editor_Field& field, const Igm_Player_Rec& rec) {
  return std::visit(
      [&](auto member) -> int32_t {
        using T = std::remove_cvref_t<decltype(rec.*member)>;
        // The choice is made at compile time because the visitor is built for every member type,
        // and the cast below would not compile for a string.
        if constexpr (std::is_same_v<T, std::string>)
          return 0;
        else
          return static_cast<int32_t>(rec.*member);
      },
      field.member);
}

// The prompts keep every value inside its field's range.
void Set_Number(const Editor_Field& field, Igm_Player_Rec& rec, int32_t value) {
  // A string member matches neither branch and is left as it is. The cast to a narrower type does
  // not check the range: 40,000 put into a signed 16-bit member would become -25,536, so a row's
  // highest value has to fit its member.
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(rec.*member)>;
        // Tested before the general cast so that the rule for flags, any non-zero value is true,
        // stands on its own.
        if constexpr (std::is_same_v<T, bool>)
          rec.*member = value != 0;
        else if constexpr (!std::is_same_v<T, std::string>)
          rec.*member = static_cast<T>(value);
      },
      field.member);
}

std::string& Text_Of(const Editor_Field& field, Igm_Player_Rec& rec) { return Member<std::string>(field, rec); }

bool& Flag_Of(const Editor_Field& field, Igm_Player_Rec& rec) { return Member<bool>(field, rec); }

// Compares the members themselves, not their shown texts. Write_Changes uses this to find what
// differs between the wanted record and the one on the screen.
bool Same_Value(const Editor_Field& field, const Igm_Player_Rec& a, const Igm_Player_Rec& b) {
  return std::visit([&](auto member) { return a.*member == b.*member; }, field.member);
}

// Writes this one member and leaves the rest of the target alone. If the sysop changes the gems
// while a node raises the gold, only the gems are copied into the newly read record and the node's
// gold survives.
void Copy_Value(const Editor_Field& field, const Igm_Player_Rec& from, Igm_Player_Rec& to) {
  std::visit([&](auto member) { to.*member = from.*member; }, field.member);
}

// Save_Changes compares these texts before and after a write to decide which fields to redraw, so
// a new form needs a text that differs whenever its value does.
std::string Value_Text(const Editor_Field& field, const Igm_Player_Rec& rec) {
  // Fetched for every form; a name gives 0 here, which its case does not use.
  const int32_t number = Number_Of(field, rec);
  switch (field.form) {
    case V::real_name: return "`!" + rec.Real_Name;
    case V::varn_name: return "`$" + rec.Varn_Name;
    case V::player_num: return "`@" + display::Int_To_Str(number);
    case V::plain_count: return number == 0 ? "`#None" : "`$" + display::Int_To_Str(number);
    case V::comma_count: return number == 0 ? "`#None" : "`$" + display::Int_To_Comma_Str(number);
    // The blank after "Yes!" makes both answers five characters wide, so either one covers the
    // other.
    case V::flag: return number == 0 ? "`0Nope!" : "`@Yes! ";
  }
  // Reached only if form holds a value outside the enumeration; it gives that path a return value.
  return std::string();
}

}  // namespace editor
