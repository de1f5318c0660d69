// Each access is lock, open, transfer, close, unlock through the module's own lock rule;
// the lock is never held across a key wait or a dialog. A change is written by reading
// the record again under the lock and putting only the changed fields into it.
#include "editor/record_file.h"

#include "display/colour_text.h"
#include "editor/fields.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/process/clock.h"
#include "platform/process/exit_steps.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"

namespace editor {

Editor_State Editor;

namespace {

constexpr int Stop_Wait_Ms = 3000;

template <class Fn>
auto Under_Lock(Fn fn) {
  platform::Lock_File(Editor.Database_Path);
  auto result = fn();
  platform::Unlock_File(Editor.Database_Path);
  return result;
}

// Trailing blanks of a line given back in plain text.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

long Record_Count() {
  return Under_Lock([] {
    return platform::Path_Exists(Editor.Database_Path) ? data::Igm_Record_Count(Editor.Database_Path) : 1L;
  });
}

void Read_Current_Record() {
  const bool read = Under_Lock([] {
    const long count = data::Igm_Record_Count(Editor.Database_Path);
    if (count == 0) return false;
    if (Editor.Current_Index < 0 || Editor.Current_Index >= count) Editor.Current_Index = 0;
    Editor.Current_Record = data::Read_Igm_Record(Editor.Database_Path, Editor.Current_Index);
    return true;
  });
  if (!read) Stop_For_Empty_Database();
}

std::optional<data::Igm_Player_Rec> Read_Record_At(long index) {
  return Under_Lock([index]() -> std::optional<data::Igm_Player_Rec> {
    if (!platform::Path_Exists(Editor.Database_Path) || index >= data::Igm_Record_Count(Editor.Database_Path))
      return std::nullopt;
    return data::Read_Igm_Record(Editor.Database_Path, index);
  });
}

Write_Result Write_Changes(const data::Igm_Player_Rec& wanted) {
  return Under_Lock([&] {
    const std::string& path = Editor.Database_Path;
    if (Editor.Current_Index >= data::Igm_Record_Count(path)) return Write_Result::record_gone;
    data::Igm_Player_Rec now = data::Read_Igm_Record(path, Editor.Current_Index);
    // The real name is the key of a record: no node ever changes it in place.
    if (now.Real_Name != Editor.Current_Record.Real_Name) return Write_Result::other_player;
    for (const Editor_Field& field : Editor_Fields())
      if (!Same_Value(field, wanted, Editor.Current_Record)) Copy_Value(field, wanted, now);
    const auto bytes = data::Encode_Igm_Player(now);
    data::Write_Igm_Record(path, Editor.Current_Index, now);
    Editor.Current_Record = data::Decode_Igm_Player(bytes);
    return Write_Result::written;
  });
}

void Stop_With_Lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) display::Print_Line(line);
  platform::Delay_Ms(Stop_Wait_Ms);
  dialogs::End_Dialogs();
  // The given-back screen is cleared: the sysop still reads why the editor ended.
  for (const std::string& line : lines) platform::Screen_Write_Line(Trimmed(display::Plain_Text(line)));
  platform::Screen_Flush();
  platform::End_Program(0);
}

// The directory came from DREVEDIT.CFG, which keeps it for every later start: the sysop is
// told which file that is and how to choose again.
void Stop_For_Missing_Database(const std::string& config_file) {
  Stop_With_Lines({
      " ",
      "  `@ERROR:  `0DREVEDIT `!could not locate `@The Drevmoor Castle's ",
      "  `#DREVPLAY.DAT `!file, which is `%REQUIRED `!for you to edit ",
      "  `!the IGM's database records.",
      " ",
      "  `0DREVEDIT `!looked for this file, which was not found: ",
      "    `$" + Editor.Database_Path,
      " ",
      "  `!The directory was taken from this file: ",
      "    `$" + config_file,
      "  `!which names: `$" + Editor.Data_Dir,
      "  `!To choose another directory, delete that file and start `0DREVEDIT `!again.",
      " ",
      "  `!Terminating `0DREVEDIT `!after 3 seconds delay.  ",
  });
}

void Stop_For_Empty_Database() {
  Stop_With_Lines({
      " ",
      "  `@ERROR:  `0DREVEDIT `!found `@The Drevmoor Castle's `#DREVPLAY.DAT `!file empty: ",
      "  `!it holds no player record to edit yet.  A record is added when a ",
      "  `!player first visits the castle on a day.",
      " ",
      "  `0DREVEDIT `!read this file: ",
      "    `$" + Editor.Database_Path,
      " ",
      "  `!Terminating `0DREVEDIT `!after 3 seconds delay.  ",
  });
}

}  // namespace editor
