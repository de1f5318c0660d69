// Cooperative lock files: the data file's name with its last character replaced by X,
// taken by one atomic create-if-absent, broken when stale, deleted only by their holder.
#pragma once
#include <string>

namespace data {

constexpr int Stale_Lock_Ms = 3022;  // 55 ticks of the 18.2 Hz timer

std::string Lock_Name_Of(const std::string& name);
bool File_Exists(const std::string& name);
void Delete_If_Exists(const std::string& name);
void Lock_File(const std::string& name);
void Unlock_File(const std::string& name);
// Deletes the module's left-over lock files in Igm_Dir (those older than the stale
// time) and gives their number.
int Clear_Stale_Locks();
// Deletes every lock this program still holds (exit steps).
void Release_Held_Locks();

}  // namespace data
