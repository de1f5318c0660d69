// The system clock, the monotonic tick count and plain waits. Every source goes
// through Clock so that tests can put their own dates, ticks and waits in place.
#include "platform/process/clock.h"

#include <cerrno>
#include <ctime>

#include "platform/process/hooks.h"
#include "platform/process/settings.h"
#include "platform/process/signals.h"

namespace platform {

namespace {

Date_Time System_Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local {};
  time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  Date_Time dt;
  dt.year = local.tm_year + 1900;
  dt.month = local.tm_mon + 1;
  dt.day = local.tm_mday;
  dt.day_of_week = local.tm_wday;
  dt.hour = local.tm_hour;
  dt.minute = local.tm_min;
  dt.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as :59
  return dt;
}

// Sleeps the whole time unless a hang-up arrives; other signals only interrupt.
void System_Sleep_Ms(int ms) {
  if (ms <= 0) return;
  struct timespec left {};
  left.tv_sec = ms / 1000;
  left.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&left, &left) != 0) {
    if (errno != EINTR || Hang_Up_Seen()) return;
  }
}

}  // namespace

uint64_t System_Monotonic_Ms() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

Clock_Sources Clock{System_Now, System_Monotonic_Ms, System_Sleep_Ms};

Date_Time Now() { return Clock.now ? Clock.now() : System_Now(); }

uint64_t Monotonic_Ms() { return Clock.monotonic_ms ? Clock.monotonic_ms() : System_Monotonic_Ms(); }

namespace {
void Sleep_Raw(int ms) {
  if (ms <= 0) return;
  if (Clock.sleep_ms)
    Clock.sleep_ms(ms);
  else
    System_Sleep_Ms(ms);
}
}  // namespace

void Delay_Ms(int ms) {
  // A wait is there for the caller to read; after a hang-up nobody is left to read.
  const double scaled = ms > 0 && !Hang_Up_Seen() ? static_cast<double>(ms) * Settings.Delay_Scale : 0;
  // A wait of more than a day is a mistake in a setting; cap it rather than overflow.
  const double longest = 24.0 * 3600 * 1000;
  const int wait = scaled > 0 ? static_cast<int>(scaled < longest ? scaled + 0.5 : longest) : 0;
  // Only a wait that really waits shows what was written first: one scaled to nothing
  // leaves the output gathered for the next write.
  if (wait > 0) {
    Run_Before_Wait();  // what the screen shows must be there during the wait
    Sleep_Raw(wait);
  }
  Run_After_Wait();
}

void Sleep_Unscaled_Ms(int ms) { Sleep_Raw(ms); }

}  // namespace platform
