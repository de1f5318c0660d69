// The three usage reports of today's players, read from DREVPLAY.DAT in file order: the
// plain report file DREV-USE.TXT for the sysop (put in place whole, so a reader never
// sees half of it) and the colour-coded screen version for the caller, 15 players a page.
#include "data/usage_reports.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/igm_record.h"
#include "data/player_db.h"
#include "display/colour_text.h"
#include "display/text_utils.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "host/prompts.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/whole_files.h"
#include "platform/process/clock.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/door_kit.h"

namespace data {

namespace {

using display::Int_To_Comma_Str;
using display::Int_To_Str;

// The result is n signs and one blank, so Equals(69) is 70 characters wide.
std::string Equals(int n) { return std::string(static_cast<size_t>(n), '=') + " "; }

// Both texts must have the same width for the columns after them to line up; Row_Values pads them
// by hand.
std::string Flag(bool on, const char* yes, const char* no) { return on ? yes : no; }

// The report file is built in one string, line by line, each cell left-aligned in its width
// and cut to it.
void Line(std::string& out, std::string_view text) {
  out += text;
  out += "\r\n";
}

// The count n never exceeds width, so width - n cannot wrap below zero. A text that fills its
// width leaves no blank before the next cell.
void Cell(std::string& out, std::string_view text, size_t width) {
  const size_t n = std::min(width, text.size());
  out.append(text.data(), n);
  out.append(width - n, ' ');
}

// The commas count towards the width: 12,345 takes all 6 places of the Forest Fights cell.
void Count_Cell(std::string& out, int32_t value, size_t width) { Cell(out, Int_To_Comma_Str(value), width); }

// Names come from what players typed; a byte a terminal would obey never reaches the
// sysop's terminal when the file is shown.
std::vector<std::string> File_Names(const std::vector<Igm_Player_Rec>& records) {
  // One name for each record, in the same order: the three report builders use a single index for
  // both lists, so no record may be skipped here.
  std::vector<std::string> names;
  names.reserve(records.size());
  for (const Igm_Player_Rec& r : records) names.push_back(platform::Terminal_Safe(r.Varn_Name, false));
  return names;
}

// The cell widths match the heading texts: 22 for the name, five cells of 8 and a last one of 6,
// 68 columns in all. Changing a width means moving the headings with it.
void Report_1(std::string& out, const std::vector<Igm_Player_Rec>& records, const std::vector<std::string>& names) {
  Line(out, "          The Drevmoor Castle:   Warriors Usage Report #1:    ");
  Line(out, Equals(69));
  Line(out, "                      Max     Str.    Def.    Charm           Forest  ");
  Line(out, "VARN Name             HPs.    Pts.    Pts.    Pts.    Gems    Fights  ");
  Line(out, Equals(69));
  for (size_t i = 0; i < records.size(); ++i) {
    const Igm_Player_Rec& r = records[i];
    Cell(out, names[i], 22);
    Count_Cell(out, r.HitMax_Today, 8);
    Count_Cell(out, r.Strength_Today, 8);
    Count_Cell(out, r.Defense_Today, 8);
    Count_Cell(out, r.Charm_Today, 8);
    Count_Cell(out, r.Gems_Today, 8);
    Count_Cell(out, r.Forest_Today, 6);
    // The cells carry no line end, so an empty Line closes the row.
    Line(out, "");
  }
}

// The widths 23, 14, 9 and 10 add up to 56, the length of the heading line. The Wisdom Points
// column is filled from Exp_Today.
void Report_2(std::string& out, const std::vector<Igm_Player_Rec>& records, const std::vector<std::string>& names) {
  Line(out, "          The Drevmoor Castle:  Warriors Usage Report #2: ");
  Line(out, Equals(55));
  Line(out, "                       Wisdom        Visits   Kids      ");
  Line(out, "VARN Name              Points        Today    Adopted   ");
  Line(out, Equals(55));
  for (size_t i = 0; i < records.size(); ++i) {
    const Igm_Player_Rec& r = records[i];
    Cell(out, names[i], 23);
    Count_Cell(out, r.Exp_Today, 14);
    Cell(out, Int_To_Str(r.Visits_Today), 9);
    Cell(out, Int_To_Str(r.Adoptions_Today), 10);
    Line(out, "");
  }
}

// Name and gold go through cells of 23 and 14; the flags after them are fixed texts padded to 8
// places by hand, so YES and Nope must keep equal lengths.
void Report_3(std::string& out, const std::vector<Igm_Player_Rec>& records, const std::vector<std::string>& names) {
  Line(out, "          The Drevmoor Castle:  Warriors Usage Report #3: ");
  Line(out, Equals(69));
  Line(out, "                       Gold          Got     Fairy   Angel            ");
  Line(out, "                       Coins         Fairy   Rescue  Rescue  Killed   ");
  Line(out, "VARN Name              Found         Today   Used?   Used?   Today?   ");
  Line(out, Equals(69));
  for (size_t i = 0; i < records.size(); ++i) {
    const Igm_Player_Rec& r = records[i];
    Cell(out, names[i], 23);
    Count_Cell(out, r.Gold_Today, 14);
    out += r.Fairy_Granted_Today ? "YES     " : "Nope    ";
    out += r.Fairy_Rescue_Today ? "YES     " : "Nope    ";
    out += r.Angel_Rescue_Today ? "YES     " : "Nope    ";
    Line(out, r.Killed_Today ? "YES   " : "Nope  ");
  }
}

// Screen values: a zero counter shows "None".
std::string Count_Value(int32_t value, const char* colour, const std::string& text, const char* tail) {
  // The caller passes the value both as a number, for the test against zero, and as finished text,
  // because some columns use commas and others do not. A negative value is shown as a number.
  if (value == 0) return "`!None  ";
  return colour + text + tail;
}

// Prints five lines for reports 1 and 2 and six for report 3, starting at the cursor. Show_Report
// places its first player row by that count, so the screen must have been cleared just before and
// a heading line added here must be added there too.
void Page_Head(int report, int page) {
  // After the report's name the backtick takes only the dollar sign as its code, so the number
  // sign behind it is printed; after Page the number sign is itself the colour code and does not
  // show.
  display::Print_Line(" `@The Drevmoor Castle`%:  `!Warriors Usage Report `$#" + Int_To_Str(report) +
                      ", `!Page `#" + Int_To_Str(page) + "`0: ");
  const int width = report == 1 ? 69 : report == 2 ? 55 : 68;
  const std::string equals = " `$" + Equals(width);
  display::Print_Line(equals);
  if (report == 1) {
    display::Print_Line(" `0                      Max     Str.    Def.    Charm           Forest  ");
    display::Print_Line(" `0VARN Name             HPs.    Pts.    Pts.    Pts.    Gems    Fights  ");
  } else if (report == 2) {
    display::Print_Line(" `0                       Wisdom        Visits   Kids      ");
    display::Print_Line(" `0VARN Name              Points        Today    Adopted   ");
  } else {
    display::Print_Line(" `0                       Gold          Got     Fairy   Angel           ");
    display::Print_Line(" `0                       Coins         Fairy   Rescue  Rescue  Killed  ");
    display::Print_Line(" `0VARN Name              Found         Today   Used?   Used?   Today?  ");
  }
  display::Print_Line(equals);
}

// The column counts from 1, as Goto_XY takes it, and the text carries its own colour codes.
struct Screen_Value {
  int column;
  std::string text;
};

// Each column is the report file's cell offset plus 2: one because screen columns start at 1, one
// for the blank that leads each screen line. In report 1 the name cell of 22 puts the first value
// at 24, and cells of 8 then give 32, 40 and so on. The values must stay in order from left to
// right, since Show_Report ends the line after the last one.
std::vector<Screen_Value> Row_Values(int report, const Igm_Player_Rec& r) {
  if (report == 1) {
    return {{24, Count_Value(r.HitMax_Today, "`#", Int_To_Comma_Str(r.HitMax_Today), "  ")},
            {32, Count_Value(r.Strength_Today, "`#", Int_To_Comma_Str(r.Strength_Today), "  ")},
            {40, Count_Value(r.Defense_Today, "`#", Int_To_Comma_Str(r.Defense_Today), "  ")},
            {48, Count_Value(r.Charm_Today, "`#", Int_To_Comma_Str(r.Charm_Today), "  ")},
            {56, Count_Value(r.Gems_Today, "`#", Int_To_Comma_Str(r.Gems_Today), "  ")},
            {64, Count_Value(r.Forest_Today, "`#", Int_To_Comma_Str(r.Forest_Today), "  ")}};
  }
  if (report == 2) {
    return {{25, Count_Value(r.Exp_Today, "`#", Int_To_Comma_Str(r.Exp_Today), "   ")},
            {39, Count_Value(r.Visits_Today, "`$", Int_To_Str(r.Visits_Today), "   ")},
            {48, Count_Value(r.Adoptions_Today, "`$", Int_To_Str(r.Adoptions_Today), "")}};
  }
  return {{25, Count_Value(r.Gold_Today, "`#", Int_To_Comma_Str(r.Gold_Today), "   ")},
          {39, Flag(r.Fairy_Granted_Today, "`$YES   ", "`%Nope  ")},
          {47, Flag(r.Fairy_Rescue_Today, "`$YES   ", "`%Nope  ")},
          {55, Flag(r.Angel_Rescue_Today, "`$YES   ", "`%Nope  ")},
          {63, Flag(r.Killed_Today, "`$YES ", "`%Nope")}};
}

// One report, page by page, of the records read under the database's lock.
void Show_Report(int report, const std::vector<Igm_Player_Rec>& records) {
  // The first row below the heading: report 3 has three heading lines where the others have two.
  const int first_row = report == 3 ? 7 : 6;
  int page = 1;
  int count = 0;
  int row = first_row;
  Page_Head(report, page);
  for (const Igm_Player_Rec& r : records) {
    ++count;
    std::string name = r.Varn_Name;
    // A name of a single blank in the current player's own record is replaced for this row by the
    // name the host holds. The records are only read here, so the database keeps the blank name.
    if (r.Varn_Name == " " && r.Player_Num == host::Node_Info.Player_Record_No) {
      display::Print_Line(" `%ERROR:  `!The current player's name was missing from `$DREVPLAY.DAT.");
      // The message took the row this player was to have, so the player moves one row down.
      ++row;
      name = host::Player_Record.Varn_Player.Name;
    }
    display::Goto_XY(1, row);
    display::Print_Text(" `$" + name + "  ");
    const std::vector<Screen_Value> values = Row_Values(report, r);
    for (size_t i = 0; i < values.size(); ++i) {
      // Each value goes to a fixed column, so the length of the name does not shift it; a name
      // that reaches into the first value's column is overwritten from there on.
      display::Goto_XY(values[i].column, row);
      // Only the last value ends the line. That leaves the cursor at the start of the next row,
      // where an error message or the blank line before a prompt is expected.
      if (i + 1 < values.size())
        display::Print_Text(values[i].text);
      else
        display::Print_Line(values[i].text);
    }
    ++row;
    // Fifteen players fill rows 6 to 20, or 7 to 21 in report 3, with the blank line and the
    // prompt below them. The count follows players and not rows, so an error message pushes the
    // page down by one.
    if (count == 15) {
      count = 0;
      row = first_row;
      ++page;
      display::Blank_Lines(1);
      host::More_Prompt();
      door::Door_Clear_Screen();
      Page_Head(report, page);
    }
  }
}

// Waits at the prompt and then clears the screen, so that the next report's heading begins at the
// top, as its row numbers require.
void Announce_Next(const char* which) {
  display::Blank_Lines(1);
  display::Print_Line(std::string("    `0Displaying ") + which +
                      " `%IGM Usage Report `0after `6PAUSE `0on new screen.");
  display::Blank_Lines(1);
  host::More_Prompt();
  door::Door_Clear_Screen();
}

}  // namespace

namespace {

// The report file's text for the records, in file order.
std::string Report_File_Text(const std::vector<Igm_Player_Rec>& records) {
  const std::vector<std::string> names = File_Names(records);
  std::string text;
  // Only a hint for the capacity: each record gives three rows of at most 70 bytes, line end
  // included. The string still grows when the headings need more.
  text.reserve(512 + records.size() * 3 * 72);
  Report_1(text, records, names);
  Line(text, " ");
  Report_2(text, records, names);
  Line(text, " ");
  Report_3(text, records, names);
  Line(text, " ");
  Line(text, "   DREVMOOR.EXE:  Completed file update at:  " + display::Time_Text() + " ");
  Line(text, "   on " + display::Date_Text() + ".");
  Line(text, " ");
  return text;
}

// The report file written; the caller holds its lock.
void Replace_Report_File(const std::string& report, const std::vector<Igm_Player_Rec>& records) {
  // Every departure and REPORT writes the report again from the database, so it needs no flush.
  const int code = platform::Replace_Whole(report, Report_File_Text(records), platform::Durability::Rebuilt);
  if (code != platform::Dos_Ok) platform::Fail_File(code, "write", report);
}

}  // namespace

void Write_Usage_Report_File() {
  const std::string report = host::Usage_Report_Path();
  const std::string database = host::Player_Db_Path();
  // The report's lock is taken before the database's, here and in Save_Player_Record_And_Report.
  // Keep that order: with the two reversed in one place, two nodes could each hold one lock and
  // wait for the other.
  platform::Lock_File(report);
  platform::Lock_File(database);
  const std::vector<Igm_Player_Rec> records = Read_Igm_File(database);
  // The database stays locked until the report is in place, so no other node's save can come
  // between reading the records and writing their report.
  Replace_Report_File(report, records);
  platform::Unlock_File(database);
  platform::Unlock_File(report);
}

void Save_Player_Record_And_Report() {
  const std::string report = host::Usage_Report_Path();
  const std::string database = host::Player_Db_Path();
  platform::Lock_File(report);
  platform::Lock_File(database);
  std::string bytes;
  // The bytes come back as the file stands after the write, so the report needs no second read.
  const Write_Back result = Write_Back_Held(database, &bytes);
  if (result == Write_Back::Missing) {
    // The save tells the player and rebuilds the database, which may wait for a key: not
    // while these locks are held.
    platform::Unlock_File(database);
    platform::Unlock_File(report);
    Save_Player_Record();
    // Takes both locks afresh and reads the rebuilt database from disk, since the bytes above are
    // of no use when the file was missing.
    Write_Usage_Report_File();
    return;
  }
  // Reached for Full as well as Written: when the day's file is full, the report still covers the
  // players it holds.
  Replace_Report_File(report, Decode_Igm_Records(bytes));
  platform::Unlock_File(database);
  platform::Unlock_File(report);
  // The player is told only after both locks are given back, as Write_Back_Held asks of its
  // callers.
  if (result == Write_Back::Full) Tell_Database_Full();
}

void Show_Usage_Reports() {
  // Saved first, so that the player's own row shows this visit's figures.
  Save_Player_Record();
  display::Blank_Lines(1);
  display::Print_Line("  `!Clearing screen in `$4 `!seconds to show `0IGM Usage Reports.");
  // The wait matches the 4 seconds named in the line above; change both together.
  platform::Delay_Ms(4000);
  door::Door_Clear_Screen();
  const std::string database = host::Player_Db_Path();
  if (!platform::File_Exists(database)) {
    display::Blank_Lines(1);
    display::Print_Line("  `!No one has visited the `@The Drevmoor Castle `!so far today.");
    display::Print_Line("    `!Or the IGM's player database file has been deleted.");
    display::Blank_Lines(1);
    return;
  }
  // Read once under the lock, which is given back before the first page waits for a key: a
  // lock its holder still holds is never broken, so other nodes would wait for this reader.
  platform::Lock_File(database);
  // All three reports page through this one copy, so they agree with each other even if other
  // nodes save while the caller is reading.
  const std::vector<Igm_Player_Rec> records = Read_Igm_File(database);
  platform::Unlock_File(database);
  Show_Report(1, records);
  Announce_Next("2nd");
  Show_Report(2, records);
  Announce_Next("3rd");
  Show_Report(3, records);
  display::Blank_Lines(1);
}

}  // namespace data
