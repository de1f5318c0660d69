// Operator and test settings from the environment. Unusable values fall back to the
// defaults rather than stopping the program: a mistyped setting must not lock out a
// caller.
#include "platform/process/settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/process/dos_text.h"

namespace platform {

// Load_Settings runs each environment text through a parser and overwrites every field of this one
// shared object, so a variable unset since the last call gets its default back. It must run before
// Open_Run_Log, which reads Run_Log_On from here.
Settings_State Settings;

namespace {

const char* Env(const char* name) { return std::getenv(name); }

double Parse_Scale(const char* text) {
  if (text == nullptr || *text == '\0') return 1;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text, &end);
  // strtod also accepts "inf" and "nan", hence the finite test; "0.5x" leaves end on the x and
  // gives 1, while 0 passes.
  if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value < 0) return 1;
  return value;
}

std::optional<uint64_t> Parse_Seed(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  // strtoull takes a minus sign and wraps, so "-1" would become the largest 64-bit seed.
  if (*text == '-' || *text == '+' || *text == ' ') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  // An overflow shows only in errno, which is why it is cleared before the call.
  if (errno != 0 || end == text || *end != '\0') return std::nullopt;
  return static_cast<uint64_t>(value);
}

Charset Parse_Charset(const char* text) {
  if (text == nullptr) return Charset::automatic;
  if (Same_Ignoring_Case(text, "cp437")) return Charset::cp437;
  if (Same_Ignoring_Case(text, "utf8") || Same_Ignoring_Case(text, "utf-8")) return Charset::utf8;
  return Charset::automatic;
}

std::vector<std::string> Parse_Dirs(const char* text) {
  std::vector<std::string> dirs;
  if (text == nullptr) return dirs;
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view part = rest.substr(0, colon);
    // Empty parts are skipped: "a::b:" yields just a and b.
    if (!part.empty()) dirs.emplace_back(part);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return dirs;
}

// Only these four words turn the switch off; an empty or unknown text leaves it on.
bool Parse_Switch(const char* text) {
  if (text == nullptr) return true;
  return !(Same_Ignoring_Case(text, "off") || Same_Ignoring_Case(text, "no") ||
           Same_Ignoring_Case(text, "0") || Same_Ignoring_Case(text, "false"));
}

}  // namespace

void Load_Settings() {
  Settings.Delay_Scale = Parse_Scale(Env("DREV_DELAY_SCALE"));
  Settings.Seed_Setting = Parse_Seed(Env("DREV_SEED"));
  Settings.Charset_Setting = Parse_Charset(Env("DREV_CHARSET"));
  Settings.Developer_Dirs = Parse_Dirs(Env("DREV_DEV_DIRS"));
  const char* author = Env("DREV_AUTHOR");
  // A std::string must not be assigned a null pointer, so an unset variable becomes empty text.
  Settings.Author_Setting = author != nullptr ? author : "";
  Settings.Run_Log_On = Parse_Switch(Env("DREV_LOG"));
}

}  // namespace platform
