// Number and text conversions, fixed-width fields and the time and date texts.
#include "display/text_utils.h"

#include <algorithm>
#include <cstdint>

#include "platform/files/dos_names.h"
#include "platform/files/drive_table.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/terminal/local_screen.h"

namespace display {

namespace {

// Indexed by day_of_week, where 0 is Sunday.
const char* const Day_Names[7] = {"Sunday",   "Monday", "Tuesday",  "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
// The empty first entry lets months 1 to 12 index the table directly.
const char* const Month_Names[13] = {"",        "January",  "February", "March",  "April",
                                     "May",     "June",     "July",     "August", "September",
                                     "October", "November", "December"};

// Adds a zero to a single digit, so 7 becomes 07; longer numbers pass unchanged.
std::string Two_Digits(int value) {
  std::string s = Int_To_Str(value);
  return s.size() < 2 ? "0" + s : s;
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Int_To_Str(int32_t value) { return std::to_string(value); }

// Works on the digits as text, so the lowest negative number needs no special case. For -1234567
// there are 7 digits: a comma follows the 1 with 6 still to come and the 4 with 3 to come, giving
// -1,234,567.
std::string Int_To_Comma_Str(int32_t value) {
  const std::string s = Int_To_Str(value);
  size_t digits = 0;
  for (char c : s) digits += Is_Digit(c) ? 1 : 0;
  std::string result;
  size_t still_to_come = digits;
  for (char c : s) {
    result += c;
    if (!Is_Digit(c)) continue;  // the sign is never followed by a comma
    --still_to_come;
    if (still_to_come > 0 && still_to_come % 3 == 0) result += ',';
  }
  return result;
}

// Reads an optional sign and the digits after it; the first character that cannot
// continue the number (a digit that would overflow included) ends it.
int32_t Str_To_Int(std::string_view text) {
  // Leading blanks are not skipped: a text that starts with one gives 0, as does an empty text.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  // The negative limit is one larger, so that INT32_MIN itself can be read; 64 bits hold it and
  // the next step without overflow.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && Is_Digit(text[i]); ++i) {
    const int64_t next = value * 10 + (text[i] - '0');
    if (next > limit) break;
    value = next;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::string Upper_Str(std::string text) { return platform::Upper_Ascii(std::move(text)); }

std::string Lower_Str(std::string text) { return platform::Lower_Ascii(std::move(text)); }

// A text longer than the width keeps its first characters and loses its end. That case returns
// early, so the subtraction below cannot wrap.
std::string Pad_Left(const std::string& text, int width, char fill) {
  const size_t w = platform::Field_Width(width);
  if (text.size() > w) return text.substr(0, w);
  return std::string(w - text.size(), fill) + text;
}

std::string Time_Text() {
  const platform::Date_Time now = platform::Now();
  int hour = now.hour;
  std::string suffix = " am";
  if (hour > 12) {
    hour -= 12;
    suffix = " pm";
  }
  // The hour is padded with a blank and the rest with zeros, which keeps the text at 11
  // characters, as in " 9:05:07 am".
  return Pad_Left(Int_To_Str(hour), 2, ' ') + ":" + Two_Digits(now.minute) + ":" +
         Two_Digits(now.second) + suffix;
}

std::string Date_Text() {
  const platform::Date_Time now = platform::Now();
  // A day or month outside its table gives an empty name instead of a read past the end.
  const char* day = (now.day_of_week >= 0 && now.day_of_week <= 6) ? Day_Names[now.day_of_week] : "";
  const char* month = (now.month >= 1 && now.month <= 12) ? Month_Names[now.month] : "";
  return std::string(day) + " " + month + " " + Int_To_Str(now.day) + ", " + Int_To_Str(now.year);
}

std::string Add_Backslash(const std::string& path) {
  // An empty path stays empty, since a separator alone would name the root directory.
  if (path.empty()) return path;
  const char last = path.back();
  // A bare drive such as C: is left alone, because a backslash would turn the drive's current
  // directory into its root.
  if (last == '\\' || last == '/' || last == ':') return path;
  // A backslash anywhere or a leading drive letter marks a DOS path: C:TEMP gets a backslash,
  // while /home/x gets a slash.
  const bool dos_style = path.find('\\') != std::string::npos ||
                         (path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')));
  return path + (dos_style ? "\\" : "/");
}

std::string Path_Case(const std::string& path) {
  // Paths from the root slash keep their case, which matters on such file systems.
  if (!path.empty() && path[0] == '/') return path;
  return Upper_Str(path);
}

std::string Stored_Directory(const std::string& given) {
  std::string path(platform::Without_Blanks(given));
  if (platform::Drive_Of(path)) {
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.size() > 2 && path[2] != '\\') path.insert(2, 1, '\\');
    return Add_Backslash(Upper_Str(path));
  }
  if (!path.empty() && path[0] == '/') return Add_Backslash(path);
  return platform::Full_Directory_Path(path);
}

void Restore_Screen_Mode() { platform::Screen_Restore_Mode(); }

}  // namespace display
