// The default millisecond clock and sleep, over the standard library's steady clock and
// sleep_for; a back end with a finer system clock replaces this file.
#include <chrono>
#include <cstdint>
#include <thread>

#include "oru/platform/backend_internal.h"

namespace oru {

std::uint32_t SystemTimeMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemSleepMs(std::uint32_t ms) {
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace oru
