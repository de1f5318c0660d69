// A typed record's layout as one table of fields (offset, kind, member) that drives both
// its decoding and its encoding, checked at compile time: every kind matches its member's
// type, and the fields lie inside the record without overlapping.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "platform/files/record_bytes.h"

namespace platform {

enum class Field_Kind {
  Byte,         // uint8_t
  Signed_Byte,  // int8_t
  Int16,        // int16_t
  Int32,        // int32_t
  // A bool in one byte: any non-zero byte reads as true, and a flag that is still set
  // keeps the non-zero byte it was stored with.
  Flag,
  Text,            // a length byte and `capacity` characters
  Read_Only_Text,  // the same, decoded only: encoding leaves its bytes as they were
};

template <class Record>
using Field_Member = std::variant<uint8_t Record::*, int8_t Record::*, int16_t Record::*,
                                  int32_t Record::*, bool Record::*, std::string Record::*>;

template <class Record>
struct Record_Field {
  size_t offset;
  Field_Kind kind;
  Field_Member<Record> member;
  size_t capacity = 0;  // texts only
};

namespace detail {

template <class Value, class Record>
constexpr bool Holds(const Record_Field<Record>& field) {
  return std::holds_alternative<Value Record::*>(field.member);
}

// The member of type Value a field names (Layout_Is_Sound makes sure the types agree).
template <class Value, class Record>
Value& Member_Of(Record& record, const Record_Field<Record>& field) {
  return record.*(*std::get_if<Value Record::*>(&field.member));
}

template <class Value, class Record>
const Value& Member_Of(const Record& record, const Record_Field<Record>& field) {
  return record.*(*std::get_if<Value Record::*>(&field.member));
}

template <class Record>
constexpr bool Kind_Fits(const Record_Field<Record>& f) {
  switch (f.kind) {
    case Field_Kind::Byte: return Holds<uint8_t>(f);
    case Field_Kind::Signed_Byte: return Holds<int8_t>(f);
    case Field_Kind::Int16: return Holds<int16_t>(f);
    case Field_Kind::Int32: return Holds<int32_t>(f);
    case Field_Kind::Flag: return Holds<bool>(f);
    case Field_Kind::Text:
    case Field_Kind::Read_Only_Text:
      return Holds<std::string>(f) && f.capacity > 0 && f.capacity <= 255;
  }
  return false;
}

}  // namespace detail

// Bytes the field takes in the record.
constexpr size_t Field_Width(Field_Kind kind, size_t capacity) {
  switch (kind) {
    case Field_Kind::Int16: return 2;
    case Field_Kind::Int32: return 4;
    case Field_Kind::Text:
    case Field_Kind::Read_Only_Text: return capacity + 1;
    default: return 1;
  }
}

// True when every field's kind matches its member and the fields, in ascending order, lie
// inside a record of record_size bytes without overlapping.
template <class Record, size_t N>
constexpr bool Layout_Is_Sound(const Record_Field<Record> (&fields)[N], size_t record_size) {
  size_t free_from = 0;
  for (const auto& f : fields) {
    if (!detail::Kind_Fits(f) || f.offset < free_from) return false;
    free_from = f.offset + Field_Width(f.kind, f.capacity);
    if (free_from > record_size) return false;
  }
  return true;
}

// The field of the table that names the member; nullptr when none does.
template <class Value, class Record, size_t N>
constexpr const Record_Field<Record>* Field_Of(const Record_Field<Record> (&fields)[N],
                                               Value Record::*member) {
  for (const auto& f : fields)
    if (const auto* named = std::get_if<Value Record::*>(&f.member); named != nullptr && *named == member)
      return &f;
  return nullptr;
}

// Every field from the record's bytes into its member; bytes no field covers are not read.
template <class Record, size_t N>
void Decode_Fields(const Record_Field<Record> (&fields)[N], std::span<const uint8_t> b, Record& r) {
  using detail::Member_Of;
  for (const auto& f : fields) {
    const size_t at = f.offset;
    switch (f.kind) {
      case Field_Kind::Byte: Member_Of<uint8_t>(r, f) = b[at]; break;
      case Field_Kind::Signed_Byte: Member_Of<int8_t>(r, f) = static_cast<int8_t>(b[at]); break;
      case Field_Kind::Int16: Member_Of<int16_t>(r, f) = Get_16(b, at); break;
      case Field_Kind::Int32: Member_Of<int32_t>(r, f) = Get_32(b, at); break;
      case Field_Kind::Flag: Member_Of<bool>(r, f) = b[at] != 0; break;
      case Field_Kind::Text:
      case Field_Kind::Read_Only_Text:
        Member_Of<std::string>(r, f) = Get_Text(b, at, f.capacity);
        break;
    }
  }
}

// Every field but the read-only texts from its member into the record's bytes; every other
// byte keeps what it held.
template <class Record, size_t N>
void Encode_Fields(const Record_Field<Record> (&fields)[N], const Record& r, std::span<uint8_t> b) {
  using detail::Member_Of;
  for (const auto& f : fields) {
    const size_t at = f.offset;
    switch (f.kind) {
      case Field_Kind::Byte: b[at] = Member_Of<uint8_t>(r, f); break;
      case Field_Kind::Signed_Byte: b[at] = static_cast<uint8_t>(Member_Of<int8_t>(r, f)); break;
      case Field_Kind::Int16: Put_16(b, at, Member_Of<int16_t>(r, f)); break;
      case Field_Kind::Int32: Put_32(b, at, Member_Of<int32_t>(r, f)); break;
      case Field_Kind::Flag:
        if (!Member_Of<bool>(r, f)) b[at] = 0;
        else if (b[at] == 0) b[at] = 1;
        break;
      case Field_Kind::Text: Put_Text(b, at, f.capacity, Member_Of<std::string>(r, f)); break;
      case Field_Kind::Read_Only_Text: break;
    }
  }
}

}  // namespace platform
