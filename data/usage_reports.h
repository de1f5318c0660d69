// The three usage reports of today's players: the report file DREV-USE.TXT and the
// paged screen version.
#pragma once
#include <string>

namespace data {

void Write_Usage_Report_File();
// The departure's save of the player's record (Save_Player_Record) and the report file after
// it, under one hold of the database's lock: the report reads the file the save left.
void Save_Player_Record_And_Report();
void Show_Usage_Reports();

}  // namespace data
