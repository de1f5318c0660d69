// The scratch installation lives under the system's temporary directory; the player
// database is written whole with the program's own record codec, so the files are the
// ones a day of visits leaves.
#include "bench/bench_support.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "data/igm_record.h"
#include "data/player_db.h"
#include "display/colour_text.h"
#include "host/news.h"
#include "host/node_info.h"
#include "host/paths.h"
#include "host/player_record.h"
#include "platform/process/settings.h"
#include "platform/terminal/door_kit.h"

namespace bench {

namespace {

// Empty means no scratch installation exists. It is set only once the directory has been made, so
// removal never touches a path this code did not create.
std::string scratch_root;
// Never set back, not even when a new door run starts, so a benchmark must take the difference of
// two readings.
uint64_t line_sends = 0;

// These names go both into the last record on disk and into the current player in memory; the two
// must agree for a search by name to end at that record.
constexpr const char* Player_Real_Name = "Tomas Brenner";
constexpr const char* Player_Varn_Name = "Aldric";

// Today's date as DREVTIME.DAT holds it: year, month and day, 16 bits each.
std::string Today_Bytes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  const int values[3] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  std::string bytes;
  for (int v : values) {
    // Low byte first: the year 2024 is 0x07E8 and becomes E8 07.
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  return bytes;
}

}  // namespace

void Report_Calls(benchmark::State& state, const Call_Counts& calls, int runs_per_iteration) {
  auto per_iteration = [runs_per_iteration](uint64_t n) {
    // Divides twice: here by the runs in an iteration, then by the iterations through
    // kAvgIterations. 6000 opens in 3 iterations of 1000 runs give 6, reported as 2.
    return benchmark::Counter(static_cast<double>(n) / runs_per_iteration, benchmark::Counter::kAvgIterations);
  };
  state.counters["opens"] = per_iteration(calls.opens);
  state.counters["reads"] = per_iteration(calls.reads);
  state.counters["writes"] = per_iteration(calls.writes);
  state.counters["stats"] = per_iteration(calls.stats);
  state.counters["fs_calls"] = per_iteration(calls.total);
  state.counters["database_reads"] = per_iteration(calls.database_reads);
  state.counters["database_writes"] = per_iteration(calls.database_writes);
}

Moment Now() {
  timespec wall{}, cpu{};
  clock_gettime(CLOCK_MONOTONIC, &wall);
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return {static_cast<int64_t>(wall.tv_sec) * 1000000000 + wall.tv_nsec,
          static_cast<int64_t>(cpu.tv_sec) * 1000000000 + cpu.tv_nsec};
}

void Make_Scratch_Install() {
  namespace fs = std::filesystem;
  // Must come before scratch_root is overwritten, or an earlier directory would be left behind
  // with nothing naming it.
  Remove_Scratch_Install();
  std::string pattern = (fs::temp_directory_path() / "drev-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards pattern holds the real directory name.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("drev-bench: scratch directory");
    std::exit(1);
  }
  scratch_root = pattern;
  fs::create_directories(scratch_root + "/module");
  fs::create_directories(scratch_root + "/varn");
  // The closing slash is needed because file names are appended to these directories as plain
  // text.
  host::Paths.Igm_Dir = scratch_root + "/module/";
  host::Paths.Varn_Dir = scratch_root + "/varn/";
  host::Set_Varn_File_Paths();
  host::Paths.Node_Info_Path = host::Paths.Varn_Dir + "INFO.1";
}

void Remove_Scratch_Install() {
  if (scratch_root.empty()) return;
  // With an error code given, a failed removal does not throw, and the run goes on.
  std::error_code ignored;
  std::filesystem::remove_all(scratch_root, ignored);
  scratch_root.clear();
}

std::string Module_File(const std::string& name) { return host::Paths.Igm_Dir + name; }

void Start_Quiet_Door() {
  platform::Settings.Delay_Scale = 0;
  door::Door_Reset_For_Test();
  display::Reset_Display();
  display::Colour_Text.Colour_Codes_On = true;
  door::Current_Line.send = [](const platform::Terminal_Output&) {
    ++line_sends;
    return true;
  };
  door::Current_Line.receive = [](int) { return -1; };
  door::Current_Line.is_socket = [] { return false; };
  door::Door_Start_For_Test(false);
}

uint64_t Line_Sends() { return line_sends; }

void Fill_Player_Database(int records) {
  std::string bytes;
  for (int i = 0; i < records; ++i) {
    data::Igm_Player_Rec rec;
    // The count must be at least 1; with one record, the current player's is the only one.
    const bool current = i == records - 1;
    rec.Real_Name = current ? Player_Real_Name : "Caller Number " + std::to_string(i);
    rec.Varn_Name = current ? Player_Varn_Name : "Knight " + std::to_string(i);
    // The others cycle through 1 to 250, which fits a byte and never meets the current player's 0:
    // i = 249 gives 250, i = 250 gives 1 again.
    rec.Player_Num = static_cast<uint8_t>(current ? 0 : i % 250 + 1);
    rec.Visits_Today = 1;
    rec.Gold_Today = 1000 * i;
    const auto encoded = data::Encode_Igm_Player(rec);
    bytes.append(encoded.begin(), encoded.end());
  }
  Write_Bytes(Module_File("DREVPLAY.DAT"), bytes);
  Write_Bytes(Module_File("DREVTIME.DAT"), Today_Bytes());
  // A backup that does not exist makes this call fail, which is harmless here.
  std::remove(Module_File("DREVBACK.DAT").c_str());

  host::Player_Record.Varn_Player = host::Varn_Player_Rec{};
  host::Player_Record.Varn_Player.Real_Name = Player_Real_Name;
  host::Player_Record.Varn_Player.Name = Player_Varn_Name;
  host::Node_Info.Player_Record_No = 0;
  data::Player_Db.Igm_Player = data::Igm_Player_Rec{};
  data::Player_Db.Igm_Player.Real_Name = Player_Real_Name;
  data::Player_Db.Igm_Player.Varn_Name = Player_Varn_Name;
  // Record numbers count from 0, so 64 records put the player at 63.
  data::Player_Db.Igm_Record_No = records - 1;
  data::Player_Db.Database_Current = true;
}

void Write_Bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A failed open also ends up here, since writing to a stream that did not open leaves it in a
  // failed state.
  if (!out) {
    std::fprintf(stderr, "drev-bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace bench
