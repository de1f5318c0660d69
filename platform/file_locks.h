// Cooperative lock files, the nodes' only coordination through the disk: the data file's
// name with its last character replaced by X, taken by one atomic create-if-absent, broken
// when it has stood for the stale time, deleted only by the program that took it.
#pragma once
#include <span>
#include <string>

namespace platform {

constexpr int Stale_Lock_Ms = 3022;  // 55 ticks of the 18.2 Hz timer

std::string Lock_Name_Of(const std::string& name);
void Lock_File(const std::string& name);
void Unlock_File(const std::string& name);
// Deletes the given lock files of the directory (which ends in its separator) that are
// older than the stale time and not held by this program; gives their number.
int Clear_Stale_Locks(const std::string& directory, std::span<const char* const> lock_names);
// Deletes every lock this program still holds (exit steps).
void Release_Held_Locks();

}  // namespace platform
