// The process's own ids that are never 0: the library's thread ids (threads.h) and the periodic
// timers' event ids (periodic_timer.h), the same on every system.
#pragma once

#include <atomic>
#include <cstdint>

namespace oru {

// The next id of the sequence last counts, skipping 0 when it wraps. Any thread.
inline std::uint32_t NextNonZeroId(std::atomic<std::uint32_t>& last) {
  std::uint32_t id;
  do {
    id = last.fetch_add(1, std::memory_order_relaxed) + 1;
  } while (id == 0);
  return id;
}

// A new periodic timer event id, unique in the process; every back end's PeriodicTimer::Start
// takes its ids from here. Any thread.
std::uint32_t NextTimerEventId();

}  // namespace oru
