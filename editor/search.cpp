// Each record is read on its own under the lock; the file may change between two of
// them while a question waits, so a record the file no longer reaches ends the search.
#include "editor/search.h"

#include "display/colour_text.h"
#include "display/text_utils.h"
#include "editor/record_file.h"
#include "editor/record_screen.h"
#include "platform/files/file_ops.h"
#include "platform/terminal/dialogs.h"

namespace editor {

namespace {

constexpr int Longest_Search = 50;

}  // namespace

bool Name_Matches(const data::Igm_Player_Rec& rec, const std::string& search_text) {
  const std::string wanted = display::Upper_Str(search_text);
  if (wanted.empty()) return false;
  return display::Upper_Str(rec.Varn_Name).find(wanted) != std::string::npos ||
         display::Upper_Str(display::Plain_Text(rec.Real_Name)).find(wanted) != std::string::npos;
}

void Search_By_Name() {
  if (!platform::Path_Exists(Editor.Database_Path)) return;
  const std::string answer =
      dialogs::Prompt_Text(0, 0, Longest_Search, " Enter full or partial name: ", " Player Search ", "", false);
  const long count = Record_Count();
  for (long i = 0; i < count; ++i) {
    const std::optional<data::Igm_Player_Rec> rec = Read_Record_At(i);
    if (!rec) break;
    if (!Name_Matches(*rec, answer)) continue;
    if (dialogs::Ask_Yes_No("", "Are you looking for:|" + rec->Varn_Name + " known as " +
                                    display::Plain_Text(rec->Real_Name) + "?")) {
      Editor.Current_Index = i;
      Read_Current_Record();
      Draw_Record_Screen();
      return;
    }
  }
  dialogs::Message_Box(" Search Error! ", "No match found for " + answer + "!");
}

}  // namespace editor
