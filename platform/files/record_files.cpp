// A record file is opened once for an operation and read and written with positioned calls,
// so that its offset is never shared and a record is one call.
#include "platform/files/record_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/dos_errors.h"
#include "platform/files/file_internal.h"

namespace platform {

int Open_Record_File(const std::string& name, bool writing, Record_File& file) {
  file = Record_File{};
  const Direction direction = writing ? Direction::writing : Direction::reading;
  int code = Open_Name(name, writing ? O_RDWR : O_RDONLY, file.fd, file.native, direction);
  if (code != Dos_Ok) return code;
  struct stat st {};
  if (fstat(file.fd, &st) != 0) {
    code = Dos_Error(errno, file.native, direction);
  } else if (S_ISDIR(st.st_mode)) {
    code = Dos_Access_Denied;
  } else {
    file.size = static_cast<int64_t>(st.st_size);
    return Dos_Ok;
  }
  Close_Fd(file.fd);
  file.fd = -1;
  return code;
}

long Whole_Records(const Record_File& file, size_t record_size) {
  return record_size == 0 ? 0 : static_cast<long>(static_cast<uint64_t>(file.size) / record_size);
}

int Read_Record_At(const Record_File& file, long index, std::span<uint8_t> record) {
  if (index < 0) return Dos_Read_Error;
  const off_t offset = static_cast<off_t>(index) * static_cast<off_t>(record.size());
  size_t done = 0;
  while (done < record.size()) {
    ssize_t n = pread(file.fd, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Dos_Error(errno, file.native, Direction::reading);
    if (n == 0) return Dos_Read_Error;  // past the end, or a record cut short
    done += static_cast<size_t>(n);
  }
  return Dos_Ok;
}

int Read_Whole_File(const Record_File& file, std::string& bytes) {
  const int code = Read_On(file.fd, file.native, bytes, static_cast<size_t>(file.size), true);
  if (code != Dos_Ok) bytes.clear();
  return code;
}

int Write_Record_At(Record_File& file, long index, std::span<const uint8_t> record) {
  if (index < 0) return Dos_Write_Error;
  const off_t offset = static_cast<off_t>(index) * static_cast<off_t>(record.size());
  // A record beyond the one after the last would leave a gap of zero bytes that reads
  // back as records nobody wrote.
  if (record.size() > 0 && index > static_cast<long>(file.size / static_cast<int64_t>(record.size())))
    return Dos_Write_Error;
  if (!Pwrite_All(file.fd, record.data(), record.size(), offset)) {
    const int error = errno;
    Cut_Back(file.fd, static_cast<off_t>(file.size));
    return Dos_Error(error, file.native, Direction::writing);
  }
  file.size = std::max<int64_t>(file.size, static_cast<int64_t>(offset) + static_cast<int64_t>(record.size()));
  return Dos_Ok;
}

int Close_Record_File(Record_File& file) {
  const int fd = file.fd;
  file.fd = -1;
  if (fd < 0) return Dos_Ok;
  return Close_Written(fd, file.native);
}

int Record_Count(const std::string& name, size_t record_size, long& count) {
  count = 0;
  Record_File file;
  const int code = Open_Record_File(name, false, file);
  if (code != Dos_Ok) return code;
  count = Whole_Records(file, record_size);
  Close_Record_File(file);
  return Dos_Ok;
}

int Read_Record(const std::string& name, long index, std::span<uint8_t> record) {
  if (index < 0) return Dos_Read_Error;
  Record_File file;
  int code = Open_Record_File(name, false, file);
  if (code != Dos_Ok) return code;
  code = Read_Record_At(file, index, record);
  Close_Record_File(file);
  return code;
}

int Write_Record(const std::string& name, long index, std::span<const uint8_t> record) {
  if (index < 0) return Dos_Write_Error;
  Record_File file;
  int code = Open_Record_File(name, true, file);
  if (code != Dos_Ok) return code;
  code = Write_Record_At(file, index, record);
  const int closed = Close_Record_File(file);
  return code != Dos_Ok ? code : closed;
}

}  // namespace platform
