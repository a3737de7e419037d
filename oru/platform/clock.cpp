// The clock's and the sleep's test seams; the back end reads the system's clock and sleeps
// (SystemTimeMs, SystemSleepMs in backend_internal.h).
#include "oru/platform/clock.h"

#include <atomic>

#include "oru/platform/backend_internal.h"

namespace oru {
namespace {

std::atomic<ClockSource> clockSource{nullptr};
std::atomic<SleepFunction> sleepFunction{nullptr};

}  // namespace

std::uint32_t TimeGetTime() {
  ClockSource source = clockSource.load(std::memory_order_acquire);
  return source ? source() : SystemTimeMs();
}

ClockSource SetClockSource(ClockSource source) {
  return clockSource.exchange(source, std::memory_order_acq_rel);
}

void SleepMs(std::uint32_t ms) {
  if (SleepFunction sleep = sleepFunction.load(std::memory_order_acquire)) {
    sleep(ms);
    return;
  }
  SystemSleepMs(ms);
}

SleepFunction SetSleepFunction(SleepFunction sleep) {
  return sleepFunction.exchange(sleep, std::memory_order_acq_rel);
}

}  // namespace oru
