// The editor's hold on DREVPLAY.DAT: the current record and its index, and every read and
// write of one record under the database's lock, so that a node writing the file at the
// same moment is never torn and a node's save made while a record is on the screen is kept.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/igm_record.h"

namespace editor {

struct Editor_State {
  data::Igm_Player_Rec Current_Record;  // the copy last read or written
  long Current_Index = 0;               // 0-based; reaches every record of the file
  bool Debug_Flag = false;              // "/DEBUG": the player number may be changed
  std::string Data_Dir;                 // as DREVEDIT.CFG gives it, with its separator
  std::string Database_Path;            // Data_Dir + "DREVPLAY.DAT"
};
extern Editor_State Editor;

// Records in the file; 1 when the file does not exist.
long Record_Count();
// Reads the record at the current index. An index the file no longer reaches (another
// node rebuilt the day's file meanwhile) becomes 0; a file left with no record ends.
void Read_Current_Record();
// Record index for the search, when the file still reaches it.
std::optional<data::Igm_Player_Rec> Read_Record_At(long index);

enum class Write_Result {
  written,
  record_gone,   // the file no longer reaches the current index
  other_player,  // the record there now belongs to someone else
};
// Writes the fields in which wanted differs from the current record into the record as
// the file holds it now, and makes that the current record; every other field keeps what
// the file holds. Nothing is written unless the record there is still the same player's.
Write_Result Write_Changes(const data::Igm_Player_Rec& wanted);

// The ends of a run whose database cannot be edited: the lines on the record screen, a
// wait, then the terminal given back with the lines in plain text, and exit code 0.
[[noreturn]] void Stop_With_Lines(const std::vector<std::string>& lines);
// config_file: the full path of the DREVEDIT.CFG that named the data directory.
[[noreturn]] void Stop_For_Missing_Database(const std::string& config_file);
[[noreturn]] void Stop_For_Empty_Database();

}  // namespace editor
