// Lock files shared by every node: taken with one atomic create-if-absent, waited for by
// polling, broken when the same lock file has stood for the stale time, and deleted only
// by the program that took them.
#include "platform/file_locks.h"

#include <map>
#include <optional>

#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/run_log.h"

namespace platform {

namespace {

constexpr int Poll_Ms = 25;

// Lock files this program created, with the identity they had then: a lock broken as
// stale and re-taken by another node must not be deleted by us.
std::map<std::string, std::optional<Entry_Identity>> Held;

// Deletes the lock file if it is still the one we took (or we could not tell it).
void Delete_If_Ours(const std::string& lock, const std::optional<Entry_Identity>& taken,
                    bool fail_on_error) {
  auto now = Identity_Of(lock);
  if (!now) return;
  if (taken && *now != *taken) return;
  int rc = Delete_File(lock);
  if (rc != Dos_Ok && rc != Dos_File_Not_Found && fail_on_error)
    Fail_File(rc, "delete", lock);
}

}  // namespace

std::string Lock_Name_Of(const std::string& name) {
  std::string lock = name;
  if (!lock.empty()) lock.back() = 'X';
  return lock;
}

void Lock_File(const std::string& name) {
  const std::string lock = Lock_Name_Of(name);
  // The lock file we are waiting on and when we first saw it; another lock file under
  // the same name (released and taken again meanwhile) starts a new count.
  std::optional<Entry_Identity> waiting_on;
  uint64_t wait_began = Monotonic_Ms();
  const uint64_t first_try = wait_began;
  for (;;) {
    int rc = Create_Exclusive(lock);
    if (rc == Dos_Ok) {
      Held[lock] = Identity_Of(lock);
      Log_Lock_Wait(lock, Monotonic_Ms() - first_try);
      return;
    }
    if (rc != Dos_File_Exists) Fail_File(rc, "create lock", lock);

    auto seen = Identity_Of(lock);
    if (!seen) continue;  // released between our two looks: try again at once
    uint64_t now = Monotonic_Ms();
    if (!waiting_on || *waiting_on != *seen) {
      if (waiting_on) wait_began = now;
      waiting_on = seen;
    } else if (now - wait_began >= static_cast<uint64_t>(Stale_Lock_Ms)) {
      // Its holder stopped half-way (or keeps it far too long): break it, but only if
      // it is still the very file we have been watching.
      if (Identity_Of(lock) == seen) {
        Log_Lock_Broken(lock, Age_Ms(lock), "it stood unchanged for the stale time while this node waited");
        int del = Delete_File(lock);
        if (del != Dos_Ok && del != Dos_File_Not_Found)
          Fail_File(del, "delete", lock);
      }
      waiting_on.reset();
      wait_began = Monotonic_Ms();
      continue;
    }
    Sleep_Unscaled_Ms(Poll_Ms);
  }
}

void Unlock_File(const std::string& name) {
  const std::string lock = Lock_Name_Of(name);
  auto it = Held.find(lock);
  if (it == Held.end()) return;
  auto taken = it->second;
  Held.erase(it);
  Delete_If_Ours(lock, taken, true);
}

int Clear_Stale_Locks(const std::string& directory, std::span<const char* const> lock_names) {
  int count = 0;
  for (const char* name : lock_names) {
    const std::string lock = directory + name;
    if (Held.count(lock)) continue;
    // A lock younger than the stale time may belong to a node that is using it now.
    auto age = Age_Ms(lock);
    if (!age || *age < Stale_Lock_Ms) continue;
    int rc = Delete_File(lock);
    if (rc == Dos_Ok) {
      Log_Lock_Broken(lock, age, "left over: older than the stale time when the run began");
      ++count;
    } else if (rc != Dos_File_Not_Found) {
      Fail_File(rc, "delete", lock);
    }
  }
  return count;
}

void Release_Held_Locks() {
  auto held = std::move(Held);
  Held.clear();
  for (const auto& [lock, taken] : held) Delete_If_Ours(lock, taken, false);
}

}  // namespace platform
