// Files read and written whole: replaced through a flushed temporary file and a rename, so
// that a write that fails part-way never leaves part of itself under the real name; appends
// in one write; copies; the sweep of temporaries whose writer has gone; DOS text lines.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/dos_text.h"

namespace platform {

int Read_Whole(const std::string& name, std::string& bytes);
// How a whole-file write reaches the disk. Flushed: the bytes are on the disk before the
// rename, so that after a crash of the machine the name holds the old file or the new one.
// Rebuilt: no flush, for a file that the next run writes again from files that were flushed
// (after a crash of the machine it may be found empty; a killed program leaves it whole).
enum class Durability { Flushed, Rebuilt };

// Replaces the file whole: a temporary file beside it, written (and flushed, as durability
// says), then renamed into place. A name that is a symbolic link keeps its link: the file it
// names is replaced.
int Replace_Whole(const std::string& name, std::string_view bytes, Durability durability = Durability::Flushed);
// Whether the file could be replaced whole (or made) now, before anything is changed: its
// temporary is made beside it and removed again, through the calls a replace makes. A DOS
// code, Dos_Ok when it could; one killed meanwhile leaves a temporary any sweep removes.
int Check_Replaceable(const std::string& name);
// As Replace_Whole; but when the disk has no room for the temporary copy and the bytes fit in
// the length the file has now, the file is rewritten in place instead (a run killed during
// that rewrite may leave it torn: a full disk leaves no safer way).
int Replace_Or_Rewrite(const std::string& name, std::string_view bytes);
// Appends the bytes with a single write; creates the file when it is missing. A write that
// fails part-way is cut back, so the file keeps the length it had.
int Append_Whole(const std::string& name, std::string_view bytes);
// What a copy does with a destination that is there already.
enum class Destination {
  kept,      // left untouched: nothing is copied (Dos_File_Exists)
  replaced,  // replaced whole, as Replace_Whole replaces a file
};
// Copies the file byte for byte through a temporary file beside the destination, so that no
// part of a copy ever stands under the destination's name; existing says what becomes of a
// destination that is there already. A DOS code.
int Copy_File(const std::string& source, const std::string& destination, Destination existing);
// Removes the temporary files of whole-file writes in the directory whose writer has gone
// (killed before it could put its file in place); one a live writer is still filling is never
// touched. With targets (DOS wildcards), only the temporaries of files they match. Gives their
// number.
int Remove_Orphan_Temporaries(const std::string& directory, std::span<const char* const> targets = {});

// Text files: CR LF or LF line ends read, at most longest characters of a line kept.
int Read_Text_Lines(const std::string& name, std::vector<std::string>& lines,
                    size_t max_lines = SIZE_MAX, size_t longest = Max_Text);
// A settings file's lines, as Split_Setting_Lines gives them (a byte-order mark skipped, blanks
// around each line dropped).
int Read_Setting_Lines(const std::string& name, std::vector<std::string>& lines, size_t max_lines = SIZE_MAX,
                       size_t longest = Max_Text);
// Each line followed by CR LF.
std::string Dos_Lines(const std::vector<std::string>& lines);

}  // namespace platform
