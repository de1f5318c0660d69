// VARN's 236-byte player record: decoded and encoded through its one field table with every
// other byte kept, read and written under PLAYER.DAX, and the spouse look-up (a player or one of
// VARN's two characters through MARRAGE.DAT and MARBARD.DAT).
#include "host/player_record.h"

#include <span>
#include <vector>

#include "host/node_info.h"
#include "host/paths.h"
#include "platform/files/dos_errors.h"
#include "platform/files/file_locks.h"
#include "platform/files/file_ops.h"
#include "platform/files/record_bytes.h"
#include "platform/files/record_fields.h"
#include "platform/files/record_files.h"
#include "platform/files/whole_files.h"

namespace host {

Player_Record_State Player_Record;

namespace {

using Bytes = std::array<uint8_t, Varn_Record_Size>;

using platform::Field_Kind;
using platform::Get_Text;
using R = Varn_Player_Rec;

// The fields the module interprets; the texts are only read.
constexpr platform::Record_Field<R> Varn_Fields[] = {
    {0, Field_Kind::Read_Only_Text, &R::Name, 20},
    {21, Field_Kind::Read_Only_Text, &R::Real_Name, 50},
    {72, Field_Kind::Int16, &R::Hit_Points},
    {78, Field_Kind::Int16, &R::Hit_Max},
    {80, Field_Kind::Int16, &R::Weapon_Num},
    {82, Field_Kind::Read_Only_Text, &R::Weapon_Name, 22},
    {105, Field_Kind::Int16, &R::Forest_Fights},
    {107, Field_Kind::Int16, &R::Player_Fights},
    {109, Field_Kind::Int32, &R::Gold},
    {113, Field_Kind::Int32, &R::Bank},
    {117, Field_Kind::Int16, &R::Defense},
    {119, Field_Kind::Int16, &R::Strength},
    {121, Field_Kind::Int16, &R::Charm},
    {127, Field_Kind::Int16, &R::Level},
    {131, Field_Kind::Read_Only_Text, &R::Armour_Name, 20},
    {152, Field_Kind::Int16, &R::Armour_Num},
    {154, Field_Kind::Byte, &R::Dead},
    {156, Field_Kind::Int16, &R::Gems},
    {158, Field_Kind::Int32, &R::Experience},
    {162, Field_Kind::Byte, &R::Sex},
    {166, Field_Kind::Int16, &R::Lays},
    {170, Field_Kind::Byte, &R::On_Now},
    {179, Field_Kind::Byte, &R::Skill_Class},
    {180, Field_Kind::Int16, &R::Horse},
    {210, Field_Kind::Int16, &R::Kids},
    {212, Field_Kind::Int16, &R::Games_Won},
    {214, Field_Kind::Signed_Byte, &R::Skill_Death_Knight},
    {215, Field_Kind::Signed_Byte, &R::Skill_Mystical},
    {216, Field_Kind::Signed_Byte, &R::Skill_Thieving},
    {217, Field_Kind::Signed_Byte, &R::Uses_Death_Knight},
    {218, Field_Kind::Signed_Byte, &R::Uses_Mystical},
    {219, Field_Kind::Signed_Byte, &R::Uses_Thieving},
    {221, Field_Kind::Int16, &R::Married_To},
    {227, Field_Kind::Int16, &R::Player_Kills},
};
static_assert(platform::Layout_Is_Sound(Varn_Fields, Varn_Record_Size));

// One record of PLAYER.DAT under its lock; a record past the end is a read error.
int Read_Varn_Record(long index, Bytes& bytes) {
  const std::string& path = Player_File();
  platform::Lock_File(path);
  platform::Record_File file;
  int rc = platform::Open_Record_File(path, false, file);
  if (rc == platform::Dos_Ok) {
    if (index < 0 || index >= platform::Whole_Records(file, Varn_Record_Size)) rc = platform::Dos_Read_Error;
    else rc = platform::Read_Record_At(file, index, bytes);
    platform::Close_Record_File(file);
  }
  platform::Unlock_File(path);
  return rc;
}

// The first number of a text line, as a text-file integer read takes it.
bool First_Integer(const std::string& line, long& value) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  size_t first_digit = i;
  long v = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && v < 1000000) v = v * 10 + (line[i++] - '0');
  if (i == first_digit) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace

Varn_Player_Rec Decode_Varn_Player(const Bytes& bytes) {
  Varn_Player_Rec r;
  r.raw = bytes;
  platform::Decode_Fields(Varn_Fields, bytes, r);
  return r;
}

Bytes Encode_Varn_Player(const Varn_Player_Rec& r) {
  Bytes b = r.raw;
  platform::Encode_Fields(Varn_Fields, r, b);
  return b;
}

void Read_Host_Player() {
  Bytes bytes{};
  int rc = Read_Varn_Record(Node_Info.Player_Record_No, bytes);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", Player_File());
  Player_Record.Varn_Player = Decode_Varn_Player(bytes);
  Player_Record.Host_Record_Read = true;
  Player_Record.Stored = bytes;
}

void Write_Host_Player() {
  // A record never read would overwrite the player's stored one with blanks.
  if (!Player_Record.Host_Record_Read) return;
  const Bytes bytes = Encode_Varn_Player(Player_Record.Varn_Player);
  // Unchanged since this run read or wrote it: the file holds it already.
  if (Player_Record.Stored == bytes) return;
  const std::string& path = Player_File();
  platform::Lock_File(path);
  int rc = platform::Write_Record(path, Node_Info.Player_Record_No, bytes);
  platform::Unlock_File(path);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "write", path);
  Player_Record.Stored = bytes;
}

void Save_Host_Player() {
  if (!Player_Record.Host_Record_Read) Read_Host_Player();
  Player_Record.Varn_Player.On_Now = 1;
  Write_Host_Player();
}

void Find_Spouse_Name() {
  Player_Record.Spouse_Name = " ";
  if (Player_Record.Varn_Player.Married_To >= 0) {
    Bytes spouse{};
    int rc = Read_Varn_Record(Player_Record.Varn_Player.Married_To, spouse);
    // A spouse number past the end of the file names nobody.
    if (rc == platform::Dos_Read_Error) return;
    if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", Player_File());
    Player_Record.Spouse_Name = Get_Text(spouse, 0, 20);
    return;
  }

  std::string file, character;
  if (Player_Record.Varn_Player.Sex == Sex_Male) {
    file = "MARRAGE.DAT";
    character = "Violet";
  } else if (Player_Record.Varn_Player.Sex == Sex_Female) {
    file = "MARBARD.DAT";
    character = "Orin Vell";
  } else {
    return;
  }
  const std::string path = Paths.Varn_Dir + file;
  if (!platform::File_Exists(path)) return;
  std::vector<std::string> lines;
  platform::Lock_File(path);
  int rc = platform::Read_Text_Lines(path, lines, 1);
  platform::Unlock_File(path);
  if (rc != platform::Dos_Ok) platform::Fail_File(rc, "read", path);
  long married = 0;
  if (!lines.empty() && First_Integer(lines[0], married) && married == Node_Info.Player_Record_No)
    Player_Record.Spouse_Name = character;
}

}  // namespace host
