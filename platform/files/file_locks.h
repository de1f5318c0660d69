// Cooperative lock files, the nodes' only coordination through the disk: the data file's
// name with its last character replaced by X, taken by one atomic create-if-absent and
// deleted only by the program that took it. A holder keeps an advisory lock on its lock
// file and names itself inside, so that a lock whose holder died is broken at once, one
// whose holder lives is never broken, and one that cannot be judged is broken once it has
// stood for the stale time; what happened is kept for the run log and the tests.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace platform {

constexpr int Stale_Lock_Ms = 3022;  // 55 ticks of the 18.2 Hz timer

std::string Lock_Name_Of(const std::string& name);
// Returns holding the lock of the data file name. A lock this program holds already is
// taken again at once, and given back when each take has been given back.
void Lock_File(const std::string& name);
void Unlock_File(const std::string& name);
// The same take for a file whose lock is not worth ending the program over (the run log):
// false when the lock could not be had within give_up_ms, or its file could not be made.
bool Try_Lock_File(const std::string& name, int give_up_ms);
// A give back that never ends the program.
void Unlock_File_Quietly(const std::string& name);
// Deletes the given lock files of the directory (which ends in its separator) that no live
// holder keeps: those whose holder on this machine is gone, and those that cannot be judged
// and have stood for the stale time by the disk's own clock; gives their number.
int Clear_Stale_Locks(const std::string& directory, std::span<const char* const> lock_names);
// How many of the given lock files of the directory this run has broken so far (a take that
// found one left over breaks it itself, before any clearing).
int Locks_Broken_In(const std::string& directory, std::span<const char* const> lock_names);
// Gives back every lock this program still holds (exit steps).
void Release_Held_Locks();

enum class Break_Reason {
  holder_gone,  // its holder on this machine has ended
  stale_time,   // its holder could not be judged and it stood for the stale time while we waited
  old_on_disk,  // its holder could not be judged and by the disk's clock it was older than that
  given_back,   // its holder had given it back to a waiter that never took it
};
struct Broken_Lock {
  std::string lock;     // the lock file's name as the program knows it
  int64_t age_ms = -1;  // how long the file had stood, on the disk's clock; -1 unknown
  Break_Reason reason = Break_Reason::stale_time;
  std::string holder;  // whom the file named ("host pid N"); empty when it named nobody
};
struct Lock_Wait {
  std::string lock;
  uint64_t ms = 0;
};

// A lock this program holds: the lock file's native name, kept from the take for the give
// back, and the open descriptor that carries the advisory lock (and tells by its link count
// whether the name still stands for our file).
struct Held_Lock {
  std::string native;
  int fd = -1;
  bool advisory = false;  // the disk took the advisory lock: peers can judge us
  int depth = 1;          // takes not given back yet; the last give back gives it back
};
// Where a lock file lies, resolved once for the run.
struct Lock_Place {
  std::string native;
  std::string directory;   // native, with its trailing "/"
  bool local_disk = false;  // advisory locks of other nodes reach us at once (not NFS)
  bool whole_create = true;  // the disk makes unnamed files that a link names
  bool contended = false;    // the last take had to wait
  bool handed_off = false;   // the last give back left it to the nodes waiting for it
};
struct File_Locks_State {
  std::map<std::string, Held_Lock> Held;  // by lock file name as given
  std::map<std::string, Lock_Place> Places;
  Lock_Wait Longest_Wait;  // the longest wait of the run
  std::vector<Broken_Lock> Broken_Locks;
};
extern File_Locks_State File_Locks;

}  // namespace platform
