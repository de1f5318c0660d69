// The door kit's input side: bytes from the caller's line turned into keys (line ends
// folded into Enter, telnet commands removed on a socket), key waits bounded by the
// caller's time limit and the inactivity limit, and plain waits that respect a hang-up.
#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "platform/door_kit.h"
#include "platform/door_kit_internal.h"
#include "platform/dos_text.h"
#include "platform/terminal.h"

namespace door {

namespace {

constexpr int Telnet_Iac = 255;
constexpr int Telnet_Se = 240;
constexpr int Telnet_Sb = 250;
constexpr int Telnet_Will = 251;  // WILL, WONT, DO and DONT are 251 to 254
constexpr int64_t Minute_Ms = 60000;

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
[[noreturn]] void End_With_Notice(const char* notice) {
  if (Door_Where_X() != 1) Door_New_Line();
  Door_Write_Line(notice);
  Door_End(0);
}

int64_t Time_Limit_Deadline() {
  return static_cast<int64_t>(detail::kit.start_ms) +
         static_cast<int64_t>(Session.Door_Time_Limit) * Minute_Ms;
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
  const int64_t wait_start = static_cast<int64_t>(platform::Monotonic_Ms());
  for (;;) {
    detail::Refresh_Status_Line();
    Door_Flush();
    if (k.hung_up) detail::End_After_Hang_Up();
    const int64_t now = static_cast<int64_t>(platform::Monotonic_Ms());
    const int64_t time_deadline = Time_Limit_Deadline();
    const int64_t idle_deadline =
        Session.Door_Idle_Limit > 0
            ? wait_start + static_cast<int64_t>(Session.Door_Idle_Limit) * Minute_Ms
            : INT64_MAX;
    if (now >= time_deadline) End_With_Notice("Sorry, you have run out of time for today.");
    if (now >= idle_deadline) End_With_Notice("Inactivity timeout - returning you to the game.");
    int64_t wait = std::min(time_deadline, idle_deadline) - now;
    if (k.status_line) {
      // Wake at the next whole minute so the minutes left on the status line stay true.
      int64_t into_minute = (now - static_cast<int64_t>(k.start_ms)) % Minute_Ms;
      wait = std::min(wait, Minute_Ms - into_minute);
    }
    wait = std::clamp<int64_t>(wait, 1, Minute_Ms);
    int byte = Current_Line.receive(static_cast<int>(wait));
    if (byte == platform::Read_Hang_Up) detail::End_After_Hang_Up();
    if (!k.test_run && platform::Hang_Up_Seen()) detail::End_After_Hang_Up();
    if (byte < 0) continue;
    int key = Decode(byte);
    if (key >= 0) return static_cast<char>(key);
  }
}

void Door_Delay(int ms) {
  if (detail::kit.hung_up) return;
  platform::Delay_Ms(ms);
}

}  // namespace door
