// A player seated in the scratch installation for the death, forest and punishment
// tests: the two records in memory and on disk (PLAYER.DAT record 1, DREVPLAY.DAT
// record 1, each after another player's record), INFO.1, and the host's exit step that
// writes INFO.1 back, so that a test can read back what every file says afterwards.
#pragma once
#include <cstdint>
#include <string>

#include "data/igm_record.h"
#include "host/player_record.h"

namespace death_world {

struct Seat {
  int level = 3;
  int hit_points = 50;
  int hit_max = 80;
  bool female = false;
  bool fairy = false;
  bool angel_used = false;
  bool fairy_used = false;
  bool fairy_granted = false;
  int skill_class = 1;
  int32_t experience = 1000;
  int32_t exp_today = 0;
  int forest_fights = 20;
  int defense = 100;
  int strength = 100;
  uint8_t dead = 0;
};

// Puts the player in memory and in the files; "Brenna" (or "Torvald" for a male player).
void Seat_Player(const Seat& seat);

struct Stored {
  host::Varn_Player_Rec varn;  // PLAYER.DAT record 1
  host::Varn_Player_Rec other_varn;  // record 0, another player's
  data::Igm_Player_Rec igm;    // DREVPLAY.DAT record 1
  std::string info;            // INFO.1 as written back
  std::string news;            // LOGNOW.TXT
  bool usage_report = false;   // DREV-USE.TXT exists
};
Stored Read_Back();

// Line 4 of INFO.1 ("FAIRY YES" / "FAIRY NO").
std::string Fairy_Line(const std::string& info);
int Count(const std::string& text, const std::string& part);
// What the caller saw, without the terminal sequences.
std::string Seen();
// The number of news entries (by their closing rule) in LOGNOW.TXT.
int News_Entries(const std::string& news);

}  // namespace death_world
