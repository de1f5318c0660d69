// The system clock, a monotonic tick count and plain waits. Tests replace the
// sources through Clock so that dates, ticks and waits are theirs.
#pragma once
#include <cstdint>
#include <functional>

namespace platform {

struct Date_Time {
  int year = 0, month = 0, day = 0;
  int day_of_week = 0;  // 0 Sunday .. 6 Saturday
  int hour = 0, minute = 0, second = 0;
};

struct Clock_Sources {
  std::function<Date_Time()> now;
  std::function<uint64_t()> monotonic_ms;
  std::function<void(int ms)> sleep_ms;  // unscaled; may return early on a signal
};
extern Clock_Sources Clock;  // the system's by default

Date_Time Now();
uint64_t Monotonic_Ms();
// The system's own monotonic tick count, which tests never replace: for waits on the
// terminal and for the file layer's test switch, which must keep real time.
uint64_t System_Monotonic_Ms();
// A plain wait, multiplied by Delay_Scale. A wait that really waits runs the registry's
// before-wait hooks first (the local screen and the door kit flush their output there; before
// a wait scaled to nothing the output stays gathered for the next write); every wait runs the
// after-wait hooks afterwards (they look for a hang-up or a stop).
void Delay_Ms(int ms);
// A wait that is not a plain wait (lock polling): never scaled.
void Sleep_Unscaled_Ms(int ms);

}  // namespace platform
