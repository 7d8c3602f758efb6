/*
 * Reads local wall-clock time and a coarse millisecond counter, and formats the former as text. A
 * replacement clock, guarded by a mutex, takes over local_now when set. The counter ignores it and
 * is shifted by an atomic offset instead.
 */
#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <mutex>

#include "platform/text.h"

namespace ketu {
namespace {
std::mutex clock_lock;
std::function<LocalTime()> test_clock;
std::atomic<long long> monotonic_offset{0};
}  // namespace

long long monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  // For example, 5 s and 250000000 ns give 5250 ms before the offset.
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 +
         monotonic_offset.load(std::memory_order_relaxed);
}

void advance_monotonic_for_tests(long long ms) {
  monotonic_offset.fetch_add(ms, std::memory_order_relaxed);
}

LocalTime local_now() {
  {
    std::lock_guard guard(clock_lock);
    // The replacement runs with the lock held, so it must not call local_now or
    // set_clock_for_tests itself: the mutex is not recursive.
    if (test_clock) return test_clock();
  }
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm parts{};
  localtime_r(&tv.tv_sec, &parts);
  // tm counts years from 1900 and months from 0.
  return LocalTime{parts.tm_year + 1900,
                   parts.tm_mon + 1,
                   parts.tm_mday,
                   parts.tm_hour,
                   parts.tm_min,
                   parts.tm_sec,
                   static_cast<int>(tv.tv_usec / 1000)};
}

void set_clock_for_tests(std::function<LocalTime()> clock) {
  std::lock_guard guard(clock_lock);
  test_clock = std::move(clock);
}

std::string date_mmddyy(const LocalTime& t) {
  return strprintf("%02d/%02d/%02d", t.month, t.day, t.year % 100);
}

std::string time_hhmmss(const LocalTime& t) {
  return strprintf("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

}  // namespace ketu
