// Thread priorities through the system's scheduler (and SDL's RealtimeKit call), and what SDL
// keeps for a thread; the threads themselves are the default registry's (defaults/).
#include "oru/platform/threads.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>

#include "oru/platform/thread_data_internal.h"

namespace oru {

bool RaiseThreadPriority() {
  const pthread_t self = pthread_self();
  int policy = SCHED_OTHER;
  sched_param param{};
  if (pthread_getschedparam(self, &policy, &param) == 0 &&
      (policy == SCHED_RR || policy == SCHED_FIFO))
    return true;
  // Directly first: granted to privileged processes and to users with a real-time allowance
  // (RLIMIT_RTPRIO), and only a system call. A low real-time priority is plenty to run ahead of
  // every ordinary thread. The policy is not inherited by threads this one starts.
  param.sched_priority = std::min(10, sched_get_priority_max(SCHED_RR));
  if (pthread_setschedparam(self, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) return true;
  // Then through SDL, which asks RealtimeKit over D-Bus. Time-critical is only a nice level
  // unless SDL is told to make it real time.
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) == 0;
}

void ReleaseThreadData() { SDL_TLSCleanup(); }

}  // namespace oru
