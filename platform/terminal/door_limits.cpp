// The caller's limits: the minutes left of the time limit, the inactivity limit of a key wait,
// the notices before them (the caller's last 5 and 1 minutes, the warning a minute before the
// inactivity limit, with a bell) in place of the prompt's row, and the end each limit brings.
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/process/clock.h"
#include "platform/process/run_log.h"
#include "platform/terminal/ansi.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/door_kit_internal.h"

namespace door {

namespace {

using detail::kit;

constexpr int64_t Minute_Ms = 60000;
constexpr int64_t Never = INT64_MAX;

// The kit's notices: the word in light red, the text in yellow, as the program's own notices.
constexpr int Notice_Word_Colour = 12;
constexpr int Notice_Text_Colour = 14;
constexpr int Five_Minutes = 5;
constexpr int One_Minute = 1;
// The inactivity warning comes this long before the limit, for limits longer than that.
constexpr int64_t Idle_Warning_Ms = Minute_Ms;
constexpr char Idle_Warning[] = "Still there?  Press a key within 1 minute to stay in the game.";

int64_t Now() { return static_cast<int64_t>(platform::Monotonic_Ms()); }

// The visit ends with a notice to the caller.
[[noreturn]] void End_With_Notice(const char* notice, platform::Run_End reason) {
  platform::Note_Run_End(reason);
  detail::Refresh_Status_Line();  // the minutes shown agree with the notice
  if (Door_Where_X() != 1) Door_New_Line();
  Door_Write_Line(notice);
  Door_End(0);
}

int64_t Time_Limit_Deadline() {
  return static_cast<int64_t>(kit.start_ms) + static_cast<int64_t>(Session.Door_Time_Limit) * Minute_Ms;
}

// When the minutes left come down to the given number.
int64_t Minutes_Left_At(int minutes) {
  return static_cast<int64_t>(kit.start_ms) + static_cast<int64_t>(Session.Door_Time_Limit - minutes) * Minute_Ms;
}

int64_t Next_Time_Notice_At() {
  if (!kit.five_minute_notice) return Minutes_Left_At(Five_Minutes);
  if (!kit.one_minute_notice) return Minutes_Left_At(One_Minute);
  return Never;
}

void Put_Cursor_Back(const detail::Cursor_Place& place) {
  kit.column = place.column;
  kit.wrap_pending = place.wrap_pending;
}

// A notice of the kit in place of the cursor's row, the cursor after it.
void Show_Notice(std::string_view text, bool bell) {
  detail::Refresh_Status_Line();  // the minutes shown agree with the notice
  platform::Terminal_Output bytes = detail::Erase_Row_Bytes();
  if (bell) bytes += "\a";
  bytes += platform::Door_Foreground(Notice_Word_Colour);
  bytes += "  NOTICE:  ";
  bytes += platform::Door_Foreground(Notice_Text_Colour);
  bytes += text;
  bytes += platform::Sgr_Reset;
  detail::Emit(bytes);
  kit.column = static_cast<int>(std::min<size_t>(text.size() + 12, platform::Screen_Columns));
  kit.wrap_pending = false;
}

void Show_Idle_Warning() { Show_Notice(Idle_Warning, true); }

// The caller's minutes left, when they first come down to 5 and then to 1: the notice
// stays on the screen, and the row it replaced (the prompt, as a rule) is drawn again
// under it, or the inactivity warning if that stands there now.
void Give_Time_Notice_If_Due(const detail::Key_Wait& wait) {
  const int left = Door_Minutes_Left();
  if (left <= One_Minute && !kit.one_minute_notice) {
    kit.one_minute_notice = kit.five_minute_notice = true;
  } else if (left <= Five_Minutes && !kit.five_minute_notice) {
    kit.five_minute_notice = true;
  } else {
    return;
  }
  Show_Notice("You have " + std::to_string(left) + (left == 1 ? " minute" : " minutes") + " left today.", false);
  detail::Emit("\r\n");
  if (kit.row < detail::Bottom_Row()) ++kit.row;
  if (wait.warning_shown) {
    Show_Idle_Warning();
  } else {
    detail::Emit(detail::Row_Again_Bytes());
    Put_Cursor_Back(wait.prompt);
  }
}

}  // namespace

int Door_Minutes_Left() {
  if (!kit.started) return std::max(0, Session.Door_Time_Limit);
  const uint64_t now = platform::Monotonic_Ms();
  const int64_t elapsed = now > kit.start_ms ? static_cast<int64_t>((now - kit.start_ms) / 60000) : 0;
  const int64_t left = static_cast<int64_t>(Session.Door_Time_Limit) - elapsed;
  return left > 0 ? static_cast<int>(left) : 0;
}

namespace detail {

Key_Wait Begin_Key_Wait() { return Key_Wait{Now(), Cursor_Place{kit.column, kit.wrap_pending}, false}; }

int Next_Read_Wait(Key_Wait& wait) {
  const int64_t now = Now();
  const int64_t time_deadline = Time_Limit_Deadline();
  const int64_t idle_limit = static_cast<int64_t>(Session.Door_Idle_Limit) * Minute_Ms;
  const int64_t idle_deadline = Session.Door_Idle_Limit > 0 ? wait.started + idle_limit : Never;
  const int64_t warning_at = idle_limit > Idle_Warning_Ms ? idle_deadline - Idle_Warning_Ms : Never;
  if (now >= time_deadline)
    End_With_Notice("Sorry, you have run out of time for today.", platform::Run_End::Time_Limit);
  if (now >= idle_deadline)
    End_With_Notice("Inactivity timeout - returning you to the game.", platform::Run_End::Idle_Limit);
  Give_Time_Notice_If_Due(wait);
  if (!wait.warning_shown && now >= warning_at) {
    Show_Idle_Warning();
    wait.warning_shown = true;
  }
  int64_t left = std::min({time_deadline, idle_deadline, Next_Time_Notice_At(),
                           wait.warning_shown ? Never : warning_at}) - now;
  if (kit.status_line) {
    // Wake at the next whole minute so the minutes left on the status line stay true.
    const int64_t into_minute = (now - static_cast<int64_t>(kit.start_ms)) % Minute_Ms;
    left = std::min(left, Minute_Ms - into_minute);
  }
  return static_cast<int>(std::clamp<int64_t>(left, 1, Minute_Ms));
}

bool Key_Answers(Key_Wait& wait) {
  if (!wait.warning_shown) return true;
  // The key only tells that the caller is there: the prompt comes back, and the wait for its
  // answer begins again.
  Emit(Row_Again_Bytes());
  Put_Cursor_Back(wait.prompt);
  wait.warning_shown = false;
  wait.started = Now();
  return false;
}

}  // namespace detail

}  // namespace door
