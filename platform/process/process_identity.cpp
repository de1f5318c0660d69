// The process's identity from uname, the kernel's boot id and /proc/self/stat, kept for the
// run: the C library asks the kernel again on every getpid(), and a fork hook forgets the
// kept identity, since the child is another process. Another process is judged from
// /proc/<pid>/stat, or by kill(pid, 0) where /proc cannot tell.
#include "platform/process/process_identity.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/process/dos_text.h"

namespace platform {

namespace {

constexpr unsigned long Flag_Exiting = 0x4;  // PF_EXITING: the process has begun to end

// A small file of /proc, whole; nullopt when it cannot be opened (errno tells why).
std::optional<std::string> Read_Proc_File(const std::string& path) {
  int fd;
  do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) c = '?';
  return text.empty() ? "?" : text;
}

struct Stat_Fields {
  char state = '?';
  unsigned long flags = 0;
  uint64_t start = 0;
};

// Fields 3 (state), 9 (flags) and 22 (start time) of a /proc/<pid>/stat line; the
// command name in field 2 may hold blanks and parentheses, so counting starts after its
// last ')'.
std::optional<Stat_Fields> Parse_Stat(const std::string& line) {
  size_t close_paren = line.rfind(')');
  if (close_paren == std::string::npos) return std::nullopt;
  Stat_Fields fields;
  int field = 2;
  size_t pos = close_paren + 1;
  while (pos < line.size() && field < 22) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    ++field;
    const std::string value = line.substr(pos, end - pos);
    if (field == 3 && !value.empty()) fields.state = value[0];
    if (field == 9) fields.flags = static_cast<unsigned long>(Decimal_Value(value, 19).value_or(0));
    if (field == 22) fields.start = Decimal_Value(value, 19).value_or(0);
    pos = end;
  }
  if (field < 22) return std::nullopt;
  return fields;
}

Process_Identity Work_Out_Identity() {
  Process_Identity who;
  struct utsname names {};
  who.host = Printable(uname(&names) == 0 ? names.nodename : "");
  auto boot = Read_Proc_File("/proc/sys/kernel/random/boot_id");
  std::string id = boot ? *boot : "";
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  who.boot = Printable(id);
  who.pid = getpid();
  if (auto line = Read_Proc_File("/proc/self/stat"))
    if (auto fields = Parse_Stat(*line)) who.start = fields->start;
  return who;
}

Process_Identity& Cached_Identity() {
  static Process_Identity who;
  return who;
}

}  // namespace

const Process_Identity& This_Process() {
  // Without the hook a child could not tell that it is another process: the identity is
  // then worked out each time.
  static const bool hooked = pthread_atfork(nullptr, nullptr, [] { Cached_Identity().pid = 0; }) == 0;
  Process_Identity& who = Cached_Identity();
  if (who.pid == 0 || !hooked) who = Work_Out_Identity();
  return who;
}

pid_t Process_Id() { return static_cast<pid_t>(This_Process().pid); }

bool On_This_Machine(const Process_Identity& who) {
  const Process_Identity& me = This_Process();
  return who.host == me.host && who.boot == me.boot && me.boot != "?";
}

Process_State State_Of(const Process_Identity& who) {
  if (who.pid <= 0) return Process_State::running;  // names nobody we could look at
  auto line = Read_Proc_File("/proc/" + std::to_string(who.pid) + "/stat");
  if (line) {
    auto fields = Parse_Stat(*line);
    if (!fields) return Process_State::running;
    if (fields->state == 'Z' || fields->state == 'X' || (fields->flags & Flag_Exiting) != 0)
      return Process_State::gone;
    if (who.start != 0 && fields->start != who.start) return Process_State::gone;  // id reused
    return Process_State::running;
  }
  // No /proc entry: either no such process, or no /proc to look in.
  if (kill(static_cast<pid_t>(who.pid), 0) != 0 && errno == ESRCH) return Process_State::gone;
  return Process_State::running;
}

std::string Program_Path() {
  char buffer[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

std::string Program_Directory() {
  const std::string path = Program_Path();
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
