// Local date and time as the traces and logs print them. Tests replace the source
// of time to get repeatable lines.
#pragma once

#include <functional>
#include <string>

namespace ketu {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalTime local_now();
void set_clock_for_tests(std::function<LocalTime()> clock);  // empty function: real clock

// Milliseconds of a coarse monotonic clock, cheap enough to read on every call (no
// system call). Tests move it forward instead of waiting.
long long monotonic_ms();
void advance_monotonic_for_tests(long long ms);

std::string date_mmddyy(const LocalTime& t);  // "12/22/26"
std::string time_hhmmss(const LocalTime& t);  // "14:05:09"

}  // namespace ketu
