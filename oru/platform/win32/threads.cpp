// Thread priorities, and the end of a thread.
#include "oru/platform/threads.h"

#include "oru/platform/thread_data_internal.h"

#include "oru/platform/win32/windows_internal.h"

namespace oru {

bool RaiseThreadPriority() {
  return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

// The system's own libraries free what they keep for a thread as it ends.
void ReleaseThreadData() {}

}  // namespace oru
