// Process start-up values, the signal thread and the end of the shared services' threads.
#include "oru/platform/process.h"

#include <SDL2/SDL_hints.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "oru/platform/audio_device.h"
#include "oru/platform/event_loop.h"
#include "oru/platform/midi_synth.h"
#include "oru/platform/process_internal.h"
#include "oru/platform/thread_data_internal.h"

namespace oru {
namespace {

char moduleMarker;

std::atomic<void (*)()> cleanupAtSignal{nullptr};

void CleanUpAndEnd(int signal) {
  if (auto cleanup = cleanupAtSignal.load()) cleanup();
  // SA_RESETHAND has put the default action back: the signal ends the process once the handler
  // returns, with the status a shell expects (130 for Ctrl+C).
  raise(signal);
}

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The thread that turns SIGINT, SIGTERM and SIGHUP into close requests, and its stop request. Never
// destroyed: a program that does not end it leaves it running through the exit. The lock keeps two
// threads from starting or ending it at once.
std::thread& signalThread = *new std::thread;
std::atomic<bool> signalThreadQuit{false};
std::mutex& signalThreadLock = *new std::mutex;

// How the close signals were before a CloseSignalsScope installed them; one scope at most holds
// them, since a second finds them installed.
sigset_t maskBeforeScope;
struct sigaction actionsBeforeScope[std::size(kCloseSignals)];

// Under signalThreadLock. previous receives the calling thread's mask from before.
bool StartSignalThread(sigset_t* previous) {
  // The signals are ours to handle; SDL must not install handlers of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kCloseSignals) sigaddset(&set, signal);
  if (pthread_sigmask(SIG_BLOCK, &set, previous) != 0) return false;
  signalThreadQuit.store(false, std::memory_order_release);
  try {
    signalThread = std::thread([set] {
      for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0) continue;
        if (signalThreadQuit.load(std::memory_order_acquire)) break;
        RequestClose();
      }
      ReleaseThreadData();
    });
  } catch (const std::system_error&) {
    pthread_sigmask(SIG_SETMASK, previous, nullptr);
    return false;
  }
  return true;
}

// Under signalThreadLock.
void StopSignalThread() {
  if (!signalThread.joinable()) return;
  // Sent to the thread alone, so the wake-up is never left pending for the process.
  signalThreadQuit.store(true, std::memory_order_release);
  pthread_kill(signalThread.native_handle(), SIGTERM);
  signalThread.join();
}

}  // namespace

void* ModuleInstance() { return &moduleMarker; }

// POSIX hands the arguments over as the bytes typed, UTF-8 under a UTF-8 locale.
char** Utf8Arguments(int*, char** argv) { return argv; }

// A program started from a terminal keeps it; one started from the desktop has nowhere to write.
void AttachParentConsole() {}

bool InstallCloseSignals() {
  std::lock_guard lock(signalThreadLock);
  if (signalThread.joinable()) return true;
  sigset_t previous;
  return StartSignalThread(&previous);
}

CloseSignalsScope::CloseSignalsScope() {
  std::lock_guard lock(signalThreadLock);
  if (signalThread.joinable()) return;
  for (std::size_t i = 0; i < std::size(kCloseSignals); ++i)
    sigaction(kCloseSignals[i], nullptr, &actionsBeforeScope[i]);
  installed_ = StartSignalThread(&maskBeforeScope);
}

CloseSignalsScope::~CloseSignalsScope() {
  if (!installed_) return;
  std::lock_guard lock(signalThreadLock);
  StopSignalThread();
  // Handlers first: a signal that came in since the thread ended is delivered at the unblocking,
  // and must find the handler it would have found before.
  sigset_t unblock;
  sigemptyset(&unblock);
  for (std::size_t i = 0; i < std::size(kCloseSignals); ++i) {
    sigaction(kCloseSignals[i], &actionsBeforeScope[i], nullptr);
    if (!sigismember(&maskBeforeScope, kCloseSignals[i])) sigaddset(&unblock, kCloseSignals[i]);
  }
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

// The primary thread's id is the process's.
bool OnPrimaryThread() { return static_cast<long>(getpid()) == syscall(SYS_gettid); }

bool InstallCleanupSignals(void (*cleanup)()) {
  cleanupAtSignal.store(cleanup);
  struct sigaction action {};
  action.sa_handler = &CleanUpAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigfillset(&action.sa_mask);
  bool ok = true;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    ok = sigaction(signal, &action, nullptr) == 0 && ok;
  return ok;
}

void UseHeadlessBackEnd() {
  // SDL's own stand-ins, whoever starts SDL's video or audio later.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

void EndServiceThreads() {
  {
    // The signals stay blocked: one that comes now waits unseen until the process has ended.
    std::lock_guard lock(signalThreadLock);
    StopSignalThread();
  }
  EndSoundAndInputThreads();
}

// SDL's joystick events come to the primary thread: there is no joystick thread to end.
void EndSoundAndInputThreads() {
  SharedMidiSynthLoader().StopThread();
  CloseSharedAudioDevice();
}

}  // namespace oru
