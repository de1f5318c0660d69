// The three usage reports of today's players: the report file DREV-USE.TXT and the
// paged screen version.
#pragma once
#include <string>

namespace data {

void Write_Usage_Report_File();
void Show_Usage_Reports();

}  // namespace data
