// The visit's lines of the run log, built from the records the visit start has read.
#include "module/castle/visit_log.h"

#include <string>

#include "data/config.h"
#include "data/player_db.h"
#include "host/node_info.h"
#include "host/player_record.h"
#include "module/castle/visit.h"
#include "platform/process/run_log.h"
#include "platform/terminal/door_kit.h"

namespace castle {

// Runs after Prepare_Visit has made sure the player's record is read and has raised the session's
// time limit where needed.
void Log_Visit_Start() {
  const int minutes = door::Door_Minutes_Left();
  platform::Log_Run_Start("player \"" + host::Player_Record.Varn_Player.Name + "\" (record " +
                          std::to_string(host::Node_Info.Player_Record_No) + "), " +
                          std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes") + " left");
}

// Needs the configuration read and the visit counted first. With a limit of 3, the third visit
// logs as counted, 3 of 3, and the fourth as refused, 4 of 3.
void Log_Visit_Count() {
  const int visits = data::Player_Db.Igm_Player.Visits_Today;
  const int limit = data::Config.Igm_Config.Max_Visits;
  platform::Log_Event(std::string(Over_Daily_Limit() ? "visit refused: " : "visit counted: ") +
                      std::to_string(visits) + " of " + std::to_string(limit) + " allowed today");
}

}  // namespace castle
