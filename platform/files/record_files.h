// Typed record files: record n of size k is one positioned read or write, and a file kept
// open for one operation under its lock reads and writes its records in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

int Record_Count(const std::string& name, size_t record_size, long& count);  // whole records only
int Read_Record(const std::string& name, long index, std::span<uint8_t> record);
int Write_Record(const std::string& name, long index, std::span<const uint8_t> record);

// A record file kept open for one operation under its lock: opened once (for reading and
// writing, or for reading), its records read and written in place, closed at the end.
struct Record_File {
  int fd = -1;
  std::string native;
  int64_t size = 0;  // bytes: as found when opened, grown by its writes
};
int Open_Record_File(const std::string& name, bool writing, Record_File& file);
long Whole_Records(const Record_File& file, size_t record_size);
int Read_Record_At(const Record_File& file, long index, std::span<uint8_t> record);
// The whole file, in one read.
int Read_Whole_File(const Record_File& file, std::string& bytes);
// Past the record after the last it is a write error: a gap would read back as records
// nobody wrote.
int Write_Record_At(Record_File& file, long index, std::span<const uint8_t> record);
// A failed close of a file written to is a write error.
int Close_Record_File(Record_File& file);

}  // namespace platform
