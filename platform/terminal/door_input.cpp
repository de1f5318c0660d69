// The door kit's input side: bytes from the caller's line turned into keys (line ends
// folded into Enter, telnet commands removed on a socket), key waits bounded by the
// caller's time limit and the inactivity limit with their notices before the end, and
// plain waits that respect a hang-up.
#include <algorithm>
#include <cstdint>

#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
#include "platform/process/run_log.h"
#include "platform/process/signals.h"
#include "platform/terminal/door_kit.h"
#include "platform/terminal/door_kit_internal.h"
#include "platform/terminal/terminal.h"

namespace door {

namespace {

constexpr int Telnet_Iac = 255;
constexpr int Telnet_Se = 240;
constexpr int Telnet_Sb = 250;
constexpr int Telnet_Will = 251;  // WILL, WONT, DO and DONT are 251 to 254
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

// One received byte through the decoder; the key it completes, or -1 for none.
int Decode(int byte) {
  auto& k = detail::kit;
  if (Current_Line.is_socket && Current_Line.is_socket()) {
    switch (k.telnet) {
      case detail::Telnet_Data:
        if (byte == Telnet_Iac) {
          k.telnet = detail::Telnet_Iac;
          return -1;
        }
        break;
      case detail::Telnet_Iac:
        if (byte == Telnet_Iac) {
          k.telnet = detail::Telnet_Data;
          k.after_cr = false;
          return Telnet_Iac;  // an escaped data byte 255
        }
        if (byte >= Telnet_Will && byte <= Telnet_Will + 3) k.telnet = detail::Telnet_Option;
        else if (byte == Telnet_Sb) k.telnet = detail::Telnet_Sub;
        else k.telnet = detail::Telnet_Data;
        return -1;
      case detail::Telnet_Option:
        k.telnet = detail::Telnet_Data;
        return -1;
      case detail::Telnet_Sub:
        if (byte == Telnet_Iac) k.telnet = detail::Telnet_Sub_Iac;
        return -1;
      case detail::Telnet_Sub_Iac:
        k.telnet = byte == Telnet_Se ? detail::Telnet_Data : detail::Telnet_Sub;
        return -1;
    }
  }
  // A telnet line sends CR NUL for Enter; a NUL alone is no key either.
  const int key = platform::Fold_Line_End(k.after_cr, byte, true);
  return key == 0 ? platform::Line_End_Completed : key;
}

char Take_Key() {
  auto& k = detail::kit;
  unsigned char key = k.keys.front();
  k.keys.pop_front();
  return static_cast<char>(key);
}

// The visit ends with a notice to the caller.
[[noreturn]] void End_With_Notice(const char* notice, platform::Run_End reason) {
  platform::Note_Run_End(reason);
  detail::Refresh_Status_Line();  // the minutes shown agree with the notice
  if (Door_Where_X() != 1) Door_New_Line();
  Door_Write_Line(notice);
  Door_End(0);
}

int64_t Time_Limit_Deadline() {
  return static_cast<int64_t>(detail::kit.start_ms) +
         static_cast<int64_t>(Session.Door_Time_Limit) * Minute_Ms;
}

// When the minutes left come down to the given number.
int64_t Minutes_Left_At(int minutes) {
  return static_cast<int64_t>(detail::kit.start_ms) +
         static_cast<int64_t>(Session.Door_Time_Limit - minutes) * Minute_Ms;
}

int64_t Next_Time_Notice_At() {
  const auto& k = detail::kit;
  if (!k.five_minute_notice) return Minutes_Left_At(Five_Minutes);
  if (!k.one_minute_notice) return Minutes_Left_At(One_Minute);
  return Never;
}

// Where the cursor stood in the row a notice takes the place of.
struct Cursor_Place {
  int column = 1;
  bool wrap_pending = false;
};

Cursor_Place Cursor_Now() { return {detail::kit.column, detail::kit.wrap_pending}; }

void Put_Cursor_Back(const Cursor_Place& place) {
  detail::kit.column = place.column;
  detail::kit.wrap_pending = place.wrap_pending;
}

// A notice of the kit in place of the cursor's row, the cursor after it.
void Show_Notice(std::string_view text, bool bell) {
  detail::Refresh_Status_Line();  // the minutes shown agree with the notice
  std::string bytes = detail::Erase_Row;
  if (bell) bytes += '\a';
  bytes += detail::Foreground_Bytes(Notice_Word_Colour);
  bytes += "  NOTICE:  ";
  bytes += detail::Foreground_Bytes(Notice_Text_Colour);
  bytes += text;
  bytes += "\x1b[0m";
  detail::Emit(bytes);
  detail::kit.column = static_cast<int>(std::min<size_t>(text.size() + 12, detail::Screen_Columns));
  detail::kit.wrap_pending = false;
}

void Show_Idle_Warning() { Show_Notice(Idle_Warning, true); }

// The caller's minutes left, when they first come down to 5 and then to 1: the notice
// stays on the screen, and the row it replaced (the prompt, as a rule) is drawn again
// under it, or the inactivity warning if that stands there now.
void Give_Time_Notice_If_Due(bool warning_shown, const Cursor_Place& prompt_place) {
  auto& k = detail::kit;
  const int left = Door_Minutes_Left();
  if (left <= One_Minute && !k.one_minute_notice) {
    k.one_minute_notice = k.five_minute_notice = true;
  } else if (left <= Five_Minutes && !k.five_minute_notice) {
    k.five_minute_notice = true;
  } else {
    return;
  }
  Show_Notice("You have " + std::to_string(left) + (left == 1 ? " minute" : " minutes") +
                  " left today.",
              false);
  detail::Emit("\r\n");
  if (k.row < detail::Bottom_Row()) ++k.row;
  if (warning_shown) {
    Show_Idle_Warning();
  } else {
    detail::Emit(detail::Row_Again_Bytes());
    Put_Cursor_Back(prompt_place);
  }
}

}  // namespace

bool Door_Key_Waiting() {
  auto& k = detail::kit;
  if (!k.keys.empty()) return true;
  if (k.hung_up || !Current_Line.receive) return false;
  for (;;) {
    int byte = Current_Line.receive(0);
    if (byte == platform::Read_Hang_Up) detail::End_After_Hang_Up();
    if (byte < 0) return false;
    int key = Decode(byte);
    if (key >= 0) {
      k.keys.push_back(static_cast<unsigned char>(key));
      return true;
    }
  }
}

char Door_Read_Key() {
  auto& k = detail::kit;
  if (k.hung_up || !Current_Line.receive) detail::End_After_Hang_Up();
  if (!k.keys.empty()) return Take_Key();
  Door_Flush();
  int64_t wait_start = static_cast<int64_t>(platform::Monotonic_Ms());
  const Cursor_Place prompt_place = Cursor_Now();
  bool warning_shown = false;  // the inactivity warning stands in place of the prompt
  for (;;) {
    detail::Refresh_Status_Line();
    Door_Flush();
    if (k.hung_up) detail::End_After_Hang_Up();
    const int64_t now = static_cast<int64_t>(platform::Monotonic_Ms());
    const int64_t time_deadline = Time_Limit_Deadline();
    const int64_t idle_limit = static_cast<int64_t>(Session.Door_Idle_Limit) * Minute_Ms;
    const int64_t idle_deadline = Session.Door_Idle_Limit > 0 ? wait_start + idle_limit : Never;
    const int64_t warning_at = idle_limit > Idle_Warning_Ms ? idle_deadline - Idle_Warning_Ms : Never;
    if (now >= time_deadline)
      End_With_Notice("Sorry, you have run out of time for today.", platform::Run_End::Time_Limit);
    if (now >= idle_deadline)
      End_With_Notice("Inactivity timeout - returning you to the game.", platform::Run_End::Idle_Limit);
    Give_Time_Notice_If_Due(warning_shown, prompt_place);
    if (!warning_shown && now >= warning_at) {
      Show_Idle_Warning();
      warning_shown = true;
    }
    int64_t wait = std::min({time_deadline, idle_deadline, Next_Time_Notice_At(),
                             warning_shown ? Never : warning_at}) - now;
    if (k.status_line) {
      // Wake at the next whole minute so the minutes left on the status line stay true.
      int64_t into_minute = (now - static_cast<int64_t>(k.start_ms)) % Minute_Ms;
      wait = std::min(wait, Minute_Ms - into_minute);
    }
    wait = std::clamp<int64_t>(wait, 1, Minute_Ms);
    Door_Flush();
    int byte = Current_Line.receive(static_cast<int>(wait));
    if (byte == platform::Read_Hang_Up) detail::End_After_Hang_Up();
    if (!k.test_run && platform::Hang_Up_Seen()) detail::End_After_Hang_Up();
    if (byte < 0) continue;
    int key = Decode(byte);
    if (key < 0) continue;
    if (!warning_shown) return static_cast<char>(key);
    // The key only tells that the caller is there: the prompt comes back, and the wait
    // for its answer begins again.
    detail::Emit(detail::Row_Again_Bytes());
    Put_Cursor_Back(prompt_place);
    warning_shown = false;
    wait_start = static_cast<int64_t>(platform::Monotonic_Ms());
  }
}

void Door_Delay(int ms) {
  if (detail::kit.hung_up) return;
  platform::Delay_Ms(ms);
}

}  // namespace door
