// The caller's keys: bytes from the line turned into keys (line ends folded into Enter,
// telnet commands removed on a socket), the key wait that the caller's limits bound, and the
// kit's plain waits, which a hang-up cuts short.
#include "platform/process/clock.h"
#include "platform/process/dos_text.h"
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
  detail::Key_Wait wait = detail::Begin_Key_Wait();
  for (;;) {
    detail::Refresh_Status_Line();
    Door_Flush();
    if (k.hung_up) detail::End_After_Hang_Up();
    const int wait_ms = detail::Next_Read_Wait(wait);
    Door_Flush();
    const int byte = Current_Line.receive(wait_ms);
    if (byte == platform::Read_Hang_Up) detail::End_After_Hang_Up();
    if (!k.test_run && platform::Hang_Up_Seen()) detail::End_After_Hang_Up();
    if (byte < 0) continue;
    const int key = Decode(byte);
    if (key >= 0 && detail::Key_Answers(wait)) return static_cast<char>(key);
  }
}

void Door_Delay(int ms) {
  if (detail::kit.hung_up) return;
  platform::Delay_Ms(ms);
}

}  // namespace door
