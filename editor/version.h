// The editor's version and release texts, shown on the record screen and in the credits.
#pragma once

namespace editor {

inline constexpr char Editor_Version[] = "v1.00";
inline constexpr char Release_Date[] = "November 30th, 2007.";

}  // namespace editor
