// The millisecond clock over the multimedia timer's timeGetTime, and sleeps, at the system's
// 1 ms resolution.
#include <cstdint>

#include "oru/platform/backend_internal.h"

#include "oru/platform/win32/windows_internal.h"

namespace oru {
namespace {

// Asks for the system's 1 ms timer resolution for the whole run, so that timeGetTime and Sleep
// are exact to the millisecond the game's frame pacing counts in.
struct FineResolution {
  FineResolution() { timeBeginPeriod(1); }
  ~FineResolution() { timeEndPeriod(1); }
};

void EnsureFineResolution() { static FineResolution resolution; }

}  // namespace

std::uint32_t SystemTimeMs() {
  EnsureFineResolution();
  return timeGetTime();
}

void SystemSleepMs(std::uint32_t ms) {
  EnsureFineResolution();
  Sleep(ms);
}

}  // namespace oru
