// The 100-byte player record of DREVPLAY.DAT and DREVBACK.DAT, decoded and encoded through
// its one field table; the raw bytes are kept so that the reserved byte and the characters
// past each text's length go back to the file unchanged.
#include "data/igm_record.h"

#include <algorithm>

#include "platform/files/dos_errors.h"
#include "platform/files/record_fields.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"

namespace data {
namespace {

using platform::Field_Kind;
using R = Igm_Player_Rec;

// Byte 86 is reserved: no field covers it.
constexpr platform::Record_Field<R> Igm_Fields[] = {
    {0, Field_Kind::Text, &R::Real_Name, 50},
    {51, Field_Kind::Text, &R::Varn_Name, 20},
    {72, Field_Kind::Byte, &R::Player_Num},
    {73, Field_Kind::Byte, &R::Visits_Today},
    {74, Field_Kind::Int16, &R::HitMax_Today},
    {76, Field_Kind::Int16, &R::Strength_Today},
    {78, Field_Kind::Int16, &R::Defense_Today},
    {80, Field_Kind::Int16, &R::Charm_Today},
    {82, Field_Kind::Int16, &R::Forest_Today},
    {84, Field_Kind::Int16, &R::Gems_Today},
    {87, Field_Kind::Byte, &R::Adoptions_Today},
    {88, Field_Kind::Int32, &R::Gold_Today},
    {92, Field_Kind::Int32, &R::Exp_Today},
    // Any non-zero byte counts as true, as a Pascal boolean test would take it.
    {96, Field_Kind::Flag, &R::Fairy_Rescue_Today},
    {97, Field_Kind::Flag, &R::Angel_Rescue_Today},
    {98, Field_Kind::Flag, &R::Killed_Today},
    {99, Field_Kind::Flag, &R::Fairy_Granted_Today},
};
static_assert(platform::Layout_Is_Sound(Igm_Fields, Igm_Record_Size));

// The real name's field, which the look-up by name reads in place.
constexpr const platform::Record_Field<R>* Real_Name_Field = platform::Field_Of(Igm_Fields, &R::Real_Name);
static_assert(Real_Name_Field->kind == Field_Kind::Text);  // no field: not a constant, no build

}  // namespace

Igm_Player_Rec Decode_Igm_Player(const std::array<uint8_t, Igm_Record_Size>& bytes) {
  Igm_Player_Rec r;
  r.raw = bytes;
  platform::Decode_Fields(Igm_Fields, bytes, r);
  return r;
}

std::array<uint8_t, Igm_Record_Size> Encode_Igm_Player(const Igm_Player_Rec& rec) {
  std::array<uint8_t, Igm_Record_Size> b = rec.raw;
  platform::Encode_Fields(Igm_Fields, rec, b);
  return b;
}

uint8_t Stored_Flag_Byte(const Igm_Player_Rec& rec, bool Igm_Player_Rec::*flag) {
  const auto* field = platform::Field_Of(Igm_Fields, flag);
  return field != nullptr ? rec.raw[field->offset] : 0;
}

long Igm_Record_Count(const std::string& path) {
  long count = 0;
  const int rc = platform::Record_Count(path, Igm_Record_Size, count);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "open", path);
  return count;
}

Igm_Player_Rec Read_Igm_Record(const std::string& path, long index) {
  std::array<uint8_t, Igm_Record_Size> bytes{};
  const int rc = platform::Read_Record(path, index, bytes);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  return Decode_Igm_Player(bytes);
}

void Write_Igm_Record(const std::string& path, long index, const Igm_Player_Rec& rec) {
  const auto bytes = Encode_Igm_Player(rec);
  const int rc = platform::Write_Record(path, index, bytes);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
}

namespace {

std::span<const uint8_t> Record_Bytes(std::string_view bytes, size_t index) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()) + index * Igm_Record_Size, Igm_Record_Size};
}

}  // namespace

std::optional<long> Find_Igm_Record(std::string_view bytes, std::string_view real_name) {
  const auto& field = *Real_Name_Field;
  const size_t count = bytes.size() / Igm_Record_Size;
  for (size_t i = 0; i < count; ++i)
    if (platform::Text_View(Record_Bytes(bytes, i), field.offset, field.capacity) == real_name)
      return static_cast<long>(i);
  return std::nullopt;
}

Igm_Player_Rec Igm_Record_In(std::string_view bytes, long index) {
  std::array<uint8_t, Igm_Record_Size> record{};
  const auto from = Record_Bytes(bytes, static_cast<size_t>(index));
  std::copy(from.begin(), from.end(), record.begin());
  return Decode_Igm_Player(record);
}

std::vector<Igm_Player_Rec> Decode_Igm_Records(std::string_view bytes) {
  std::vector<Igm_Player_Rec> records;
  records.reserve(bytes.size() / Igm_Record_Size);
  for (size_t i = 0; i < bytes.size() / Igm_Record_Size; ++i)
    records.push_back(Igm_Record_In(bytes, static_cast<long>(i)));
  return records;
}

std::vector<Igm_Player_Rec> Read_Igm_File(const std::string& path) {
  std::string bytes;
  const int rc = platform::Read_Whole(path, bytes);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  return Decode_Igm_Records(bytes);
}

}  // namespace data
