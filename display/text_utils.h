// Number and text conversions, fixed-width fields, the time and date texts and the screen
// mode restore; shared by both programs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace display {

std::string Int_To_Str(int32_t value);
std::string Int_To_Comma_Str(int32_t value);
int32_t Str_To_Int(std::string_view text);
std::string Upper_Str(std::string text);
std::string Lower_Str(std::string text);
std::string Pad_Left(const std::string& text, int width, char fill);
std::string Time_Text();
std::string Date_Text();
// Adds a separator unless the path is empty or already ends in "\", "/" or ":"; the
// separator is "\" for a DOS-style path and "/" for a native one.
std::string Add_Backslash(const std::string& path);
// A path as the sysop programs write it: a native path (it starts with "/") keeps its letter
// case; a DOS-style one is upper-cased.
std::string Path_Case(const std::string& path);
// A directory as the programs store it (an answer to INSTALL or to the editor's first
// question, a directory a visit's repair writes into DREVMOOR.DAT), blanks around it dropped:
// one with a drive letter in DOS form, upper-cased, with backslashes only, the drive's root
// after the letter and a backslash at the end ("c:/varn" and "C:VARN" are "C:\VARN\"; a drive
// alone, "C:", stays as it is); a native one starting with "/" as given, with its "/" added;
// any other (relative, or empty: the current directory) as its full native path.
std::string Stored_Directory(const std::string& given);
void Restore_Screen_Mode();

}  // namespace display
