// The switch is read with the other settings; without it every point is one comparison.
#include "platform/fault_points.h"

#include <signal.h>
#include <unistd.h>

#include "platform/dos_text.h"
#include "platform/settings.h"

namespace platform {

void Fault_Point(const char* point, const std::string& native_path) {
  const std::string& fault = Settings.Fault_Setting;
  if (fault.empty()) return;
  const std::string prefix = std::string(point) + ":";
  if (fault.compare(0, prefix.size(), prefix) != 0) return;
  const size_t slash = native_path.find_last_of('/');
  const std::string base = slash == std::string::npos ? native_path : native_path.substr(slash + 1);
  if (!Same_Ignoring_Case(base, std::string_view(fault).substr(prefix.size()))) return;
  kill(getpid(), SIGKILL);
}

}  // namespace platform
