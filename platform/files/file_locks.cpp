// How the lock files work. Three things live on one lock file, all through open file
// description (OFD) locks, which the kernel drops when the last descriptor closes, so a
// killed process gives them up at once:
//   - byte 0, the hold byte: write-locked by the holder for as long as it holds the lock;
//     a peer that judges or breaks the file takes it too, for a moment, so that breakers
//     of one file go one at a time and none of them meets a half-made lock;
//   - byte 1, the waiting byte: read-locked by every node waiting on this file, so that
//     the holder knows it is wanted;
//   - the note, one line that names the holder (host, boot, process id, start time) after
//     a mark: H held, F given back to the waiters.
// A holder makes its file whole (hold byte and note on an unnamed file) before one link
// gives it the name, so nobody ever finds one of its files half made.
// A holder with waiters does not delete its file: it marks it given back and closes; the
// kernel hands the hold byte to the waiter that has waited longest, which takes the lock
// in place. Nodes that only test whether the file exists see it exist from one holder to
// the next, which is true. Without waiters the holder deletes the file while it still
// holds the hold byte, so nobody can break or take the file in between.
// A file whose hold byte nobody holds and whose note names a process of this machine that
// has ended is broken at once; one that names nobody (an older program's empty file, one
// being made on a disk without unnamed files), another machine, or a process that still runs
// waits out the stale time, counted while the same file stands unchanged, unless the disk's
// clock shows it older than the stale time already: then it goes at once too. Nobody ever
// breaks a file whose hold byte is held.
// Nobody renames a lock file, so an open lock file that still has a link is the one its name
// stands for: its own link count (fstat) is the check before a delete.
#include "platform/files/file_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/files/disk_clock.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_names.h"
#include "platform/files/fault_injection.h"
#include "platform/files/file_internal.h"
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/process_identity.h"
#include "platform/process/run_log.h"

namespace platform {

File_Locks_State File_Locks;

namespace {

constexpr int Poll_Ms = 25;  // between looks at a file that cannot be waited on
constexpr off_t Hold_Byte = 0;
constexpr off_t Waiting_Byte = 1;
// How many times, and how far apart, a node that gave its lock to a waiter finds it still
// untaken and leaves it to that waiter, before it takes it itself (5 ms in all). The waiter
// the kernel wakes comes within some tens of microseconds as a rule; a round much shorter
// than that only costs the node another sleep, a much longer one keeps it out of the queue
// after the lock has passed on, which two nodes taking turns feel as a slower hand-off.
constexpr int Leave_To_Waiter_Rounds = 25;
constexpr long Leave_To_Waiter_Us = 200;

// ---- The note

constexpr char Held_Mark = 'H';
constexpr char Given_Back_Mark = 'F';
constexpr size_t Host_Width = 64, Boot_Width = 36, Pid_Width = 10, Start_Width = 20;
constexpr std::string_view Host_Label = " host=", Boot_Label = " boot=", Pid_Label = " pid=",
                           Start_Label = " start=";
constexpr size_t Note_Size = 1 + Host_Label.size() + Host_Width + Boot_Label.size() + Boot_Width +
                             Pid_Label.size() + Pid_Width + Start_Label.size() + Start_Width + 1;

// A field of the note without the blanks that pad it to its width.
std::string Unpadded(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The note at a fixed width, so that a waiter taking a lock in place overwrites it whole.
std::string Note_Of(const Process_Identity& who) {
  std::string note(1, Held_Mark);
  note.append(Host_Label).append(Padded(who.host, Host_Width));
  note.append(Boot_Label).append(Padded(who.boot, Boot_Width));
  note.append(Pid_Label).append(Padded(std::to_string(who.pid), Pid_Width));
  note.append(Start_Label).append(Padded(std::to_string(who.start), Start_Width));
  note += '\n';
  return note;
}

struct Note {
  char mark = 0;
  Process_Identity holder;
};

// A whole note, or nothing (an empty file, one being written, another program's).
std::optional<Note> Parse_Note(std::string_view text) {
  if (text.size() != Note_Size || text.back() != '\n') return std::nullopt;
  Note note;
  note.mark = text[0];
  if (note.mark != Held_Mark && note.mark != Given_Back_Mark) return std::nullopt;
  size_t pos = 1;
  auto field = [&](std::string_view label, size_t width, std::string& value) {
    if (text.substr(pos, label.size()) != label) return false;
    value = Unpadded(text.substr(pos + label.size(), width));
    pos += label.size() + width;
    return !value.empty();
  };
  std::string pid, start;
  if (!field(Host_Label, Host_Width, note.holder.host) || !field(Boot_Label, Boot_Width, note.holder.boot) ||
      !field(Pid_Label, Pid_Width, pid) || !field(Start_Label, Start_Width, start))
    return std::nullopt;
  const std::optional<uint64_t> pid_value = Decimal_Value(pid, 19), start_value = Decimal_Value(start, 19);
  if (!pid_value || !start_value) return std::nullopt;
  note.holder.pid = static_cast<int64_t>(*pid_value);
  note.holder.start = *start_value;
  return note;
}

std::string Holder_Text(const Process_Identity& who) {
  return who.pid == 0 ? std::string() : who.host + " pid " + std::to_string(who.pid);
}

bool Write_Note(int fd) {
  const std::string note = Note_Of(This_Process());
  ssize_t n;
  do n = Sys_Pwrite(fd, note.data(), note.size(), 0);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(note.size());
}

// The note of an open lock file read without its hold byte: a look that may meet a note
// half written, which then names nobody or another holder. Only a hint: a taker reads the
// note again under the hold byte before it acts on it.
std::optional<Note> Peek_Note(int fd) {
  char text[Note_Size + 1];
  ssize_t n;
  do n = pread(fd, text, sizeof text, 0);
  while (n < 0 && errno == EINTR);
  return n > 0 ? Parse_Note(std::string_view(text, static_cast<size_t>(n))) : std::nullopt;
}

// ---- Advisory locks on one byte

enum class Byte_Lock { taken, busy, unsupported };

Byte_Lock Lock_Byte(int fd, short type, off_t byte, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0) return Byte_Lock::taken;
    if (errno == EINTR) continue;  // a signal (a hang-up) does not end the wait
    if (errno == EAGAIN || errno == EACCES) return Byte_Lock::busy;
    return Byte_Lock::unsupported;  // a disk without these locks, or not open for writing
  }
}

void Unlock_Byte(int fd, off_t byte) {
  struct flock range {};
  range.l_type = F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  fcntl(fd, F_OFD_SETLK, &range);
}

// True when another descriptor locks the byte (asked without taking it, which a descriptor
// open only for reading may do too).
bool Byte_Held(int fd, off_t byte) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = byte;
  range.l_len = 1;
  return fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

// True when another descriptor read-locks the waiting byte: a node waits for this file.
bool Someone_Waits(int fd) { return Byte_Held(fd, Waiting_Byte); }

// ---- Names and files

// Disks whose advisory locks every process sees at once because they all run on this
// machine; on the others (NFS and the like) a wait looks again now and then.
bool Is_Local_Disk(const std::string& directory) {
  struct statfs fs {};
  if (statfs(directory.empty() ? "." : directory.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlayfs
    case 0xF2F52010:  // f2fs
    case 0x2FC12FC1:  // zfs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
      return true;
    default:
      return false;
  }
}

// Where the lock file lies, resolved once for the run; native: its native name when the
// caller has resolved it already.
Lock_Place& Place_Of(const std::string& lock, const std::string* native = nullptr) {
  auto it = File_Locks.Places.find(lock);
  if (it != File_Locks.Places.end()) return it->second;
  Lock_Place place;
  if (native != nullptr) {
    place.native = *native;
  } else {
    // Its letter case from the run's listing of its directory, taken once for the run.
    const Split_Name split = Split_Native(Given_Form(lock));
    const char* const name[] = {split.last.c_str()};
    place.native = Native_Paths_In(split.directory, name, nullptr, UINT64_MAX)[0];
  }
  place.directory = Split_Native(place.native).directory;
  place.local_disk = Is_Local_Disk(place.directory);
  return File_Locks.Places.emplace(lock, std::move(place)).first->second;
}

// ---- Taking

enum class Create_Result { taken, exists, failed };

Create_Result Made(const Lock_Place& place, int fd, bool advisory, Held_Lock& held) {
  held = Held_Lock{place.native, fd, advisory};
  return Create_Result::taken;
}

// A short pause of real time between two looks that expect a change within microseconds.
void Pause_Us(long us) {
  struct timespec pause {0, us * 1000};
  nanosleep(&pause, nullptr);  // a signal only ends it early
}

// Makes the lock file whole before it has a name: an unnamed file of the directory gets
// the hold byte and the note, then one link gives it the name if nobody has the name (a
// link, like an exclusive create, fails on an existing name). No peer can ever find our
// file half made, and a holder killed at any moment leaves either nothing or a file that
// names it. Nothing when this disk cannot do it.
std::optional<Create_Result> Create_Whole(const Lock_Place& place, Held_Lock& held, int& code) {
  int fd;
  do fd = Sys_Open(place.directory.empty() ? "." : place.directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
    code = Dos_Error(errno, place.native, Direction::writing);
    return Create_Result::failed;
  }
  const bool advisory = Lock_Byte(fd, F_WRLCK, Hold_Byte, false) == Byte_Lock::taken;
  Write_Note(fd);  // on a full disk the lock still holds; peers then cannot judge it
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (Sys_Linkat(AT_FDCWD, self.c_str(), AT_FDCWD, place.native.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return Made(place, fd, advisory, held);
  const int error = errno;
  close(fd);
  if (error == EEXIST) return Create_Result::exists;
  return std::nullopt;  // no /proc, a disk without links, a directory gone: the plain way says which
}

// The plain way: an exclusive create, then the hold byte and the note. A peer may look in
// between and find the file empty, which it cannot judge; it holds the hold byte only for
// a moment.
Create_Result Create_Then_Fill(const Lock_Place& place, Held_Lock& held, int& code) {
  int fd;
  do fd = Sys_Open(place.native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) return Create_Result::exists;
    code = Dos_Error(errno, place.native, Direction::writing);
    return Create_Result::failed;
  }
  const uint64_t created = Monotonic_Ms();
  Byte_Lock hold = Lock_Byte(fd, F_WRLCK, Hold_Byte, false);
  if (hold == Byte_Lock::busy) hold = Lock_Byte(fd, F_WRLCK, Hold_Byte, true);
  Made(place, fd, hold == Byte_Lock::taken, held);
  // Only a file that stood unheld for the stale time can have been broken meanwhile.
  if (Monotonic_Ms() - created >= static_cast<uint64_t>(Stale_Lock_Ms) / 2 && !Still_Linked(fd)) {
    close(fd);
    return Create_Result::exists;
  }
  Write_Note(fd);
  return Create_Result::taken;
}

Create_Result Create_Lock(Lock_Place& place, Held_Lock& held, int& code) {
  if (place.whole_create) {
    if (auto result = Create_Whole(place, held, code)) return *result;
    place.whole_create = false;
  }
  return Create_Then_Fill(place, held, code);
}

Create_Result Create_Lock_For(const std::string& lock, Held_Lock& held, int& code) {
  Create_Result result = Create_Lock(Place_Of(lock), held, code);
  if (result == Create_Result::failed && (code == Dos_File_Not_Found || code == Dos_Path_Not_Found)) {
    // The directory may have been made or renamed since the name was resolved.
    Forget_Listing(Place_Of(lock).directory);
    File_Locks.Places.erase(lock);
    result = Create_Lock(Place_Of(lock), held, code);
  }
  return result;
}

// The lock file a waiter or a clean-up looks at, kept open so that its identity cannot
// pass to another file while we look.
struct Watch {
  bool active = false;  // it watches a file
  int fd = -1;          // -1: the file could not be opened; it is known by its lstat identity
  bool writable = false;
  bool hold = false;  // we hold its hold byte right now
  uint64_t device = 0, inode = 0;
  int64_t modified_ns = 0;
  uint64_t since_ms = 0;  // when we first saw it as it is now
  bool aged = false;      // its age by the disk's clock was asked for as it is now
  std::optional<int64_t> age_ms;  // that age; nothing when the disk's clock cannot be read
};

void Let_Go(Watch& w) {
  if (w.hold && w.fd >= 0) Unlock_Byte(w.fd, Hold_Byte);
  w.hold = false;
}

void Close_Watch(Watch& w) {
  if (w.fd >= 0) close(w.fd);
  w = Watch{};
}

// Points the watch at the file the name refers to now; false when there is none. A new or
// changed file starts a new stale count. A waiter marks the file as waited for.
bool Follow(Watch& w, const Lock_Place& place, bool waiting) {
  if (w.active) {
    struct stat now {};
    if (lstat(place.native.c_str(), &now) != 0) {
      Close_Watch(w);
      return false;
    }
    if (static_cast<uint64_t>(now.st_dev) == w.device && static_cast<uint64_t>(now.st_ino) == w.inode) {
      if (Modified_Ns(now) != w.modified_ns) {
        w.modified_ns = Modified_Ns(now);
        w.since_ms = Monotonic_Ms();
        w.aged = false;
      }
      return true;
    }
    Close_Watch(w);
  }
  // A file not watched yet: opened at once, which is the common case.
  w.active = true;
  w.since_ms = Monotonic_Ms();
  int fd;
  do fd = open(place.native.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  w.writable = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = open(place.native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    w = Watch{};
    return false;
  }
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    fd = -1;
  }
  if (fd < 0) {
    // Not a file we can open (a link, a directory, no right to read it): known by the
    // identity of what the name refers to.
    if (lstat(place.native.c_str(), &st) != 0) {
      w = Watch{};
      return false;
    }
    w.writable = false;
  }
  w.fd = fd;
  w.device = static_cast<uint64_t>(st.st_dev);
  w.inode = static_cast<uint64_t>(st.st_ino);
  w.modified_ns = Modified_Ns(st);
  if (waiting && fd >= 0) Lock_Byte(fd, F_RDLCK, Waiting_Byte, false);
  return true;
}

enum class Verdict {
  live,         // its holder holds the hold byte
  given_back,   // given back to waiters: free to take
  holder_gone,  // its holder on this machine has ended
  unjudged,     // nobody to ask: the stale time decides
  changed,      // the name no longer refers to the file
};

// Takes the watched file's hold byte (waiting for it when wait) and reads what the note
// says; holder is whom it names. With any verdict but live the caller may hold the hold
// byte (w.hold).
Verdict Judge(Watch& w, bool wait, Process_Identity& holder) {
  holder = Process_Identity{};
  if (w.fd < 0) return Verdict::unjudged;
  // A file we may only read: its hold byte can still be asked about, never taken.
  if (!w.writable) return Byte_Held(w.fd, Hold_Byte) ? Verdict::live : Verdict::unjudged;
  switch (Lock_Byte(w.fd, F_WRLCK, Hold_Byte, wait)) {
    case Byte_Lock::busy: return Verdict::live;
    case Byte_Lock::unsupported: return Verdict::unjudged;
    case Byte_Lock::taken: break;
  }
  w.hold = true;
  if (!Still_Linked(w.fd)) return Verdict::changed;
  const std::optional<Note> note = Peek_Note(w.fd);  // read under the hold byte: whole
  if (!note) return Verdict::unjudged;
  holder = note->holder;
  if (note->mark == Given_Back_Mark) return Verdict::given_back;
  if (On_This_Machine(note->holder) && State_Of(note->holder) == Process_State::gone)
    return Verdict::holder_gone;
  return Verdict::unjudged;
}

// Deletes the watched file: with its hold byte held, nobody else can delete or take it
// meanwhile; without (a file we cannot lock), only if the name still refers to it.
// A take that must not end the program (quiet) only gives up when it cannot delete.
bool Remove_Watched(const std::string& lock, const Lock_Place& place, const Watch& w, bool quiet) {
  if (!w.hold && !Names_File(place.native, w.device, w.inode)) return false;
  if (Sys_Unlink(place.native.c_str()) == 0) return true;
  if (errno == ENOENT || quiet) return false;
  Fail_File(Dos_Error(errno, place.native, Direction::writing), "delete", lock);
}

// The watched file's age by the disk's clock, asked for once for the file as it is now.
const std::optional<int64_t>& Disk_Age_Of(const Lock_Place& place, Watch& w) {
  if (!w.aged) {
    w.age_ms = Disk_Age_Ms(place.directory, w.modified_ns);
    w.aged = true;
  }
  return w.age_ms;
}

// A file nobody can judge that has stood for the stale time already by the disk's clock (the
// nodes' own clocks may disagree with it and with each other).
bool Old_On_Disk(const Lock_Place& place, Watch& w) {
  const std::optional<int64_t>& age = Disk_Age_Of(place, w);
  return age && *age >= Stale_Lock_Ms;
}

// Why the run log says the lock was broken.
std::string Why_Broken(const Broken_Lock& broken) {
  switch (broken.reason) {
    case Break_Reason::holder_gone:
      return "its holder (" + broken.holder + ") had ended";
    case Break_Reason::given_back:
      return "its holder had given it back to a node that never took it";
    case Break_Reason::old_on_disk:
      return "its holder could not be judged and by the disk's clock it was older than the stale time";
    case Break_Reason::stale_time:
      break;
  }
  return "it stood unchanged for the stale time while this node waited";
}

// Called once the file is closed again: the run log's line takes a lock of its own.
void Record_Break(const std::string& lock, const Lock_Place& place, std::optional<int64_t> age_ms,
                  Break_Reason reason, const Process_Identity& holder) {
  Broken_Lock broken{lock, age_ms.value_or(-1), reason, Holder_Text(holder)};
  File_Locks.Broken_Locks.push_back(broken);
  Log_Lock_Broken(Full_Native_Path(place.native, Name_Form::native), age_ms, Why_Broken(broken));
}

// Deletes the watched file, closes the watch and keeps a note of the break.
void Break_Watched(const std::string& lock, const Lock_Place& place, Watch& w, Break_Reason reason,
                   const Process_Identity& holder, int* count = nullptr, bool quiet = false) {
  const bool removed = Remove_Watched(lock, place, w, quiet);
  // Its age when it was broken: asked again after a stale time waited out.
  if (reason != Break_Reason::old_on_disk) w.aged = false;
  const std::optional<int64_t> age_ms = removed ? Disk_Age_Of(place, w) : std::nullopt;
  Close_Watch(w);
  if (!removed) return;
  Record_Break(lock, place, age_ms, reason, holder);
  if (count != nullptr) ++*count;
}

// The take is done: whether it waited decides how the next take of this lock begins.
void Record_Wait(const std::string& lock, uint64_t began, bool waited) {
  Place_Of(lock).contended = waited;
  if (!waited) return;
  Lock_Wait wait{lock, Monotonic_Ms() - began};
  if (wait.ms >= File_Locks.Longest_Wait.ms) File_Locks.Longest_Wait = wait;
  if (wait.ms > static_cast<uint64_t>(Long_Lock_Wait_Ms))
    Log_Lock_Wait(Full_Native_Path(Place_Of(lock).native, Name_Form::native), wait.ms);
}

// How long a take may wait, and whether a failure ends the program: a take of the run log's
// lock gives up and never ends the run over the log.
struct Take_Limits {
  int64_t give_up_ms = -1;  // -1: wait for as long as it takes
  bool quiet = false;       // a lock file that cannot be made or deleted: give up
};

// Makes our lock file under a name nothing has, and holds it. A file that cannot be made ends
// the program, or only this take when it is quiet (failed).
Create_Result Create_And_Hold(const std::string& lock, const Take_Limits& limits) {
  Held_Lock held;
  int code = 0;
  const Create_Result result = Create_Lock_For(lock, held, code);
  if (result == Create_Result::taken) File_Locks.Held[lock] = held;
  if (result == Create_Result::failed && !limits.quiet) Fail_File(code, "create lock", lock);
  return result;
}

// We gave the watched file to the nodes waiting for it a moment ago. Whether the waiter the
// kernel woke has it yet is read from the note without taking the hold byte (which would
// only wake the waiters once more, and which every waiter's call on the file contends for):
// until the note is no longer our given-back one (the taker writes its own at once), or the
// rounds are used up.
void Leave_To_Waiter(const Watch& w, int& rounds) {
  if (w.fd < 0 || !w.writable) return;
  while (rounds < Leave_To_Waiter_Rounds) {
    const std::optional<Note> note = Peek_Note(w.fd);
    if (!note || note->mark != Given_Back_Mark || !(note->holder == This_Process())) return;
    ++rounds;
    Pause_Us(Leave_To_Waiter_Us);
  }
}

// taken_now: the lock was found taken already (else it may turn out free at the first look);
// handed_off: our last give back of it left it to the nodes waiting for it. False only for a
// limited take that gave up.
bool Wait_For_Lock(const std::string& lock, bool taken_now, const Take_Limits& limits, bool handed_off) {
  const uint64_t began = Monotonic_Ms();
  bool waited = taken_now;
  Watch w;
  Process_Identity holder;
  int left_to_waiter = 0;
  const bool bounded = limits.give_up_ms >= 0;
  for (;;) {
    if (bounded && Monotonic_Ms() - began >= static_cast<uint64_t>(limits.give_up_ms)) {
      Close_Watch(w);
      return false;
    }
    const bool there = Follow(w, Place_Of(lock), true);
    waited = waited || there;
    if (!there) {
      // Nothing under the name: make ours (a failed try costs a whole file, so we look first).
      switch (Create_And_Hold(lock, limits)) {
        case Create_Result::taken:
          Record_Wait(lock, began, waited);
          return true;
        case Create_Result::failed:
          return false;
        case Create_Result::exists:
          continue;
      }
    }
    const Lock_Place& place = Place_Of(lock);
    if (std::exchange(handed_off, false)) {
      // Taken again right after we left it to a waiter: that waiter goes first.
      Leave_To_Waiter(w, left_to_waiter);
    }
    // A bounded take cannot sleep in the kernel's queue: it looks again after a poll.
    switch (Judge(w, place.local_disk && !bounded, holder)) {
      case Verdict::given_back:
        if (holder == This_Process() && left_to_waiter < Leave_To_Waiter_Rounds) {
          // We gave it to a waiter a moment ago, which has not come for it yet.
          Let_Go(w);
          ++left_to_waiter;
          Pause_Us(Leave_To_Waiter_Us);
          Leave_To_Waiter(w, left_to_waiter);
          continue;
        }
        // Ours from here: the hold byte is held and the name refers to the file.
        Write_Note(w.fd);
        File_Locks.Held[lock] = Held_Lock{place.native, w.fd, true};
        w.fd = -1;
        Record_Wait(lock, began, true);
        return true;
      case Verdict::holder_gone:
        Break_Watched(lock, place, w, Break_Reason::holder_gone, holder, nullptr, limits.quiet);
        continue;
      case Verdict::changed:
        Close_Watch(w);
        continue;
      case Verdict::unjudged: {
        if (Old_On_Disk(place, w)) {
          // Left over long ago: nothing to wait for.
          Break_Watched(lock, place, w, Break_Reason::old_on_disk, holder, nullptr, limits.quiet);
          continue;
        }
        const uint64_t stood = Monotonic_Ms() - w.since_ms;
        if (stood >= static_cast<uint64_t>(Stale_Lock_Ms)) {
          // Its holder stopped half-way (or keeps it far too long).
          Break_Watched(lock, place, w, Break_Reason::stale_time, holder, nullptr, limits.quiet);
          continue;
        }
        Let_Go(w);
        Sleep_Unscaled_Ms(static_cast<int>(std::min<uint64_t>(Poll_Ms, Stale_Lock_Ms - stood)));
        continue;
      }
      case Verdict::live:
        // Only where the hold byte could not be waited for, or a bounded take.
        Let_Go(w);
        Sleep_Unscaled_Ms(Poll_Ms);
        continue;
    }
  }
}

// Gives a held lock back: to the nodes waiting for it when there are any, else by deleting
// the file, while the hold byte still keeps everyone else off it.
void Give_Back(const std::string& lock, Held_Lock& held, bool fail_on_error) {
  if (held.advisory && Someone_Waits(held.fd)) {
    ssize_t n;
    do n = Sys_Pwrite(held.fd, &Given_Back_Mark, 1, 0);
    while (n < 0 && errno == EINTR);
    if (n == 1) {
      close(held.fd);
      auto place = File_Locks.Places.find(lock);
      if (place != File_Locks.Places.end()) place->second.handed_off = true;
      return;
    }
  }
  int error = 0;
  // Another program may have deleted it and taken the name: that file is not ours.
  if (Still_Linked(held.fd) && Sys_Unlink(held.native.c_str()) != 0 && errno != ENOENT) error = errno;
  close(held.fd);
  if (error != 0 && fail_on_error) Fail_File(Dos_Error(error, held.native, Direction::writing), "delete", lock);
}

}  // namespace

std::string Lock_Name_Of(const std::string& name) {
  std::string lock = name;
  if (!lock.empty()) lock.back() = 'X';
  return lock;
}

namespace {

bool Take(const std::string& lock, const Take_Limits& limits) {
  auto held_already = File_Locks.Held.find(lock);
  if (held_already != File_Locks.Held.end()) {
    ++held_already->second.depth;  // taken again inside its own hold
    return true;
  }
  Lock_Place& place = Place_Of(lock);
  const bool handed_off = std::exchange(place.handed_off, false);
  // A lock we had to wait for last time is likely taken now too, and a failed try at
  // making our file costs a whole file: look first.
  if (place.contended) return Wait_For_Lock(lock, false, limits, handed_off);
  switch (Create_And_Hold(lock, limits)) {
    case Create_Result::taken:
      return true;
    case Create_Result::failed:
      return false;
    case Create_Result::exists:
      break;
  }
  return Wait_For_Lock(lock, true, limits, handed_off);
}

void Give_Back_Lock(const std::string& name, bool fail_on_error) {
  const std::string lock = Lock_Name_Of(name);
  auto it = File_Locks.Held.find(lock);
  if (it == File_Locks.Held.end()) return;
  if (--it->second.depth > 0) return;
  Held_Lock held = it->second;
  File_Locks.Held.erase(it);
  Give_Back(lock, held, fail_on_error);
}

}  // namespace

void Lock_File(const std::string& name) { Take(Lock_Name_Of(name), Take_Limits{}); }

void Unlock_File(const std::string& name) { Give_Back_Lock(name, true); }

bool Try_Lock_File(const std::string& name, int give_up_ms) {
  return Take(Lock_Name_Of(name), Take_Limits{std::max(0, give_up_ms), true});
}

void Unlock_File_Quietly(const std::string& name) { Give_Back_Lock(name, false); }

int Clear_Stale_Locks(const std::string& directory, std::span<const char* const> lock_names) {
  int count = 0;
  // Every name resolved from one look at the directory. A lock that look did not find was
  // not there to be left over; one made since is a live node's.
  std::vector<bool> present;
  const std::vector<std::string> natives = Native_Paths_In(directory, lock_names, &present, Sweep_Listing_Age_Ms);
  for (size_t i = 0; i < lock_names.size(); ++i) {
    const std::string lock = directory + lock_names[i];
    if (!present[i] || File_Locks.Held.count(lock)) continue;
    const Lock_Place& place = Place_Of(lock, &natives[i]);
    Watch w;
    if (!Follow(w, place, false)) continue;
    Process_Identity holder;
    std::optional<Break_Reason> reason;
    switch (Judge(w, false, holder)) {
      case Verdict::live:
      case Verdict::changed:
        break;
      case Verdict::given_back:
        // Given to a node that waits for it, which is taking it now: not left over.
        if (!Someone_Waits(w.fd)) reason = Break_Reason::given_back;
        break;
      case Verdict::holder_gone:
        reason = Break_Reason::holder_gone;
        break;
      case Verdict::unjudged:
        // A holder we cannot ask may be using it now: only one that has stood for the
        // stale time is left over.
        if (Old_On_Disk(place, w)) reason = Break_Reason::old_on_disk;
        break;
    }
    if (reason)
      Break_Watched(lock, place, w, *reason, holder, &count);
    else
      Close_Watch(w);
  }
  return count;
}

int Locks_Broken_In(const std::string& directory, std::span<const char* const> lock_names) {
  int count = 0;
  for (const Broken_Lock& broken : File_Locks.Broken_Locks)
    for (const char* name : lock_names)
      if (broken.lock == directory + name) ++count;
  return count;
}

void Release_Held_Locks() {
  auto held = std::move(File_Locks.Held);
  File_Locks.Held.clear();
  for (auto& [lock, lock_held] : held) Give_Back(lock, lock_held, false);
}

}  // namespace platform
