// A name is resolved one component at a time from the longest directory resolved before
// in this run; only a component that is not there as given costs a look at its directory.
// Several entries that differ only in letter case: the first in sorted order is taken, so
// the choice is always the same. Every look at a directory becomes the run's listing of it,
// which the lock names and the sweeps take while it is young enough for them.
#include "platform/files/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/files/dos_errors.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_internal.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"

namespace platform {

Dos_Names_State Dos_Names;

namespace {

// A directory's key among the run's listings: its native name with the separator.
std::string Listing_Key(const std::string& native_directory) {
  std::string key = native_directory;
  if (!key.empty() && key.back() != '/') key += '/';
  return key;
}

// Names of a directory's entries, sorted, without "." and ".."; nothing when it cannot be read.
std::optional<std::vector<std::string>> Entries_Now(const std::string& directory) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());  // several case variants: always the same choice
  return names;
}

// The name with each "\" made a "/".
std::string Slashed(const std::string& name) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// The first entry (in sorted order, so always the same one) that is name in another letter
// case; nothing when none is.
std::optional<std::string> Entry_Ignoring_Case(const std::vector<std::string>& entries, const std::string& name) {
  for (const std::string& entry : entries)
    if (Same_Ignoring_Case(entry, name)) return entry;
  return std::nullopt;
}

}  // namespace

const std::vector<std::string>* Listing_Of(const std::string& native_directory, uint64_t max_age_ms) {
  const std::string key = Listing_Key(native_directory);
  const uint64_t now = Monotonic_Ms();
  auto known = Dos_Names.Listings.find(key);
  // A clock that went back (a test's) makes the listing's age unknown: it is taken again.
  if (known != Dos_Names.Listings.end() && now >= known->second.taken_ms && now - known->second.taken_ms < max_age_ms)
    return &known->second.names;
  std::optional<std::vector<std::string>> names = Entries_Now(key);
  if (!names) {
    if (known != Dos_Names.Listings.end()) Dos_Names.Listings.erase(known);
    return nullptr;
  }
  Directory_Listing& listing = Dos_Names.Listings[key];
  listing = Directory_Listing{std::move(*names), now};
  return &listing.names;
}

void Forget_Listing(const std::string& native_directory) { Dos_Names.Listings.erase(Listing_Key(native_directory)); }

std::string Given_Form(const std::string& name) {
  const std::optional<std::string> mapped = Drive_Mapped(name);
  if (!mapped) Fail_Drive(Drive_Problem(name));
  return Slashed(*mapped);
}

Split_Name Split_Native(const std::string& native) {
  size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return {"", native};
  return {native.substr(0, slash + 1), native.substr(slash + 1)};
}

bool Wild_Match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || Lower_Char(pattern[p]) == Lower_Char(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  if (p == pattern.size()) return true;
  return pattern.substr(p) == ".*";
}

namespace {

struct Resolved_Directory {
  std::string native;     // with its trailing "/"; empty: the current directory
  bool missing = false;   // a component matches nothing: the rest is as given
  bool from_cache = false;
};

// The directory of the first count components, resolved one component at a time: a
// component that does not exist as given is matched ignoring letter case.
Resolved_Directory Resolve_Directory(bool absolute, const std::vector<std::string>& components, size_t count,
                                     bool use_cache) {
  std::map<std::string, std::string>& known = Dos_Names.Directories;
  Resolved_Directory dir;
  dir.native = absolute ? "/" : "";
  std::string given_prefix = dir.native;
  size_t first = 0;  // the first component not resolved yet
  // Only absolute directories are kept: a relative one depends on the current directory.
  if (absolute && use_cache) {
    // The longest directory of the name resolved before.
    std::vector<std::string> prefixes{given_prefix};
    for (size_t i = 0; i < count; ++i) prefixes.push_back(prefixes.back() + components[i] + "/");
    for (size_t i = count; i > 0; --i) {
      auto cached = known.find(prefixes[i]);
      if (cached == known.end()) continue;
      dir.native = cached->second;
      dir.from_cache = true;
      given_prefix = prefixes[i];
      first = i;
      break;
    }
  }
  bool keep = absolute;
  for (size_t i = first; i < count; ++i) {
    const std::string& component = components[i];
    given_prefix += component + "/";
    std::string chosen = dir.native + component;
    if (!dir.missing && component != "." && component != "..") {
      struct stat st {};
      bool found = lstat(chosen.c_str(), &st) == 0;
      if (!found) {
        const std::vector<std::string>* entries = Listing_Of(dir.native, 0);
        if (const auto entry = entries ? Entry_Ignoring_Case(*entries, component) : std::nullopt) {
          chosen = dir.native + *entry;
          found = lstat(chosen.c_str(), &st) == 0;
        }
      }
      if (!found) dir.missing = true;  // nothing can exist below a missing component
      // Kept only for a real directory (or a link, which may name one).
      if (!found || !(S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))) keep = false;
    }
    dir.native = chosen + "/";
    if (keep)
      known[given_prefix] = dir.native;
    else if (absolute)
      known.erase(given_prefix);  // resolved before, gone now
  }
  return dir;
}

struct Name_Parts {
  bool absolute = false;
  bool trailing = false;  // the name ends in a separator: it names a directory
  std::vector<std::string> components;
};

Name_Parts Parts_Of(const std::string& given) {
  Name_Parts parts;
  if (given.empty()) return parts;
  parts.absolute = given[0] == '/';
  parts.trailing = given.back() == '/';
  for (size_t pos = 0; pos <= given.size();) {
    size_t slash = given.find('/', pos);
    if (slash == std::string::npos) slash = given.size();
    if (slash > pos) parts.components.push_back(given.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return parts;
}

}  // namespace

std::string Native_Path(const std::string& name, Last_Part last_part) {
  std::string given = Given_Form(name);
  if (given.empty()) return given;
  const Name_Parts parts = Parts_Of(given);
  const auto& components = parts.components;
  if (components.empty()) return parts.absolute ? "/" : "";
  const size_t directories = parts.trailing ? components.size() : components.size() - 1;
  for (bool use_cache : {true, false}) {
    const Resolved_Directory dir = Resolve_Directory(parts.absolute, components, directories, use_cache);
    if (parts.trailing) return dir.native;
    const std::string& last = components.back();
    // Nothing can exist below a missing directory: the name stays as given.
    if (last_part == Last_Part::as_given || dir.missing || last == "." || last == "..") return dir.native + last;
    struct stat st {};
    if (lstat((dir.native + last).c_str(), &st) == 0) return dir.native + last;
    const std::vector<std::string>* entries = Listing_Of(dir.native, 0);
    // A remembered directory that cannot be read any more was renamed or removed: resolve
    // it again from the root.
    if (entries == nullptr && dir.from_cache) continue;
    if (const auto entry = entries ? Entry_Ignoring_Case(*entries, last) : std::nullopt) return dir.native + *entry;
    return dir.native + last;
  }
  return given;  // not reached: the second round resolves without the cache
}

int Open_Name(const std::string& name, int flags, int& fd, std::string& native, Direction direction) {
  native = Native_Path(name, Last_Part::as_given);
  fd = Open_Fd(native, flags, 0666);
  if (fd >= 0) return Dos_Ok;
  const int error = errno;
  if (error == ENOENT) {
    std::string matched = Native_Path(name);
    if (matched != native) {
      native = matched;
      return Open_Native(native, flags, fd, direction);
    }
  }
  return Dos_Error(error, native, direction);
}

std::vector<std::string> Native_Paths_In(const std::string& directory, std::span<const char* const> names,
                                         std::vector<bool>* present, uint64_t max_age_ms) {
  const Name_Parts parts = Parts_Of(Given_Form(directory));
  std::string native;
  const std::vector<std::string>* entries = nullptr;
  bool missing = false;
  for (bool use_cache : {true, false}) {
    const Resolved_Directory dir =
        Resolve_Directory(parts.absolute, parts.components, parts.components.size(), use_cache);
    native = dir.native;
    missing = dir.missing;
    entries = dir.missing ? nullptr : Listing_Of(native, max_age_ms);
    // A remembered directory that cannot be read any more is resolved again from the root.
    if (entries != nullptr || !dir.from_cache) break;
  }
  std::vector<std::string> paths;
  if (present) present->assign(names.size(), !missing);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string chosen = names[i];
    if (entries && !std::binary_search(entries->begin(), entries->end(), chosen)) {
      const auto entry = Entry_Ignoring_Case(*entries, chosen);
      if (entry) chosen = *entry;
      if (present) (*present)[i] = entry.has_value();
    }
    paths.push_back(native + chosen);
  }
  return paths;
}

std::string Full_Native_Path(const std::string& name, Name_Form form) {
  std::string native = form == Name_Form::dos ? Native_Path(name) : name;
  if (!native.empty() && native[0] == '/') return native;
  while (native.compare(0, 2, "./") == 0) native.erase(0, 2);
  char buffer[PATH_MAX + 1];
  if (getcwd(buffer, sizeof buffer) == nullptr) return native;
  std::string full = buffer;
  if (full.back() != '/') full += '/';
  return native.empty() || native == "." ? full : full + native;
}

std::string Full_Directory_Path(const std::string& name) {
  const std::string full = Full_Native_Path(name.empty() ? "." : name);
  std::vector<std::string> kept;
  for (const std::string& component : Parts_Of(full).components) {
    if (component == ".") continue;
    if (component != "..") kept.push_back(component);
    else if (!kept.empty()) kept.pop_back();
  }
  std::string path = "/";
  for (const std::string& component : kept) path += component + "/";
  return path;
}

}  // namespace platform
