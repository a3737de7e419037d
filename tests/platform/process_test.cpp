// The process's helpers: which thread is the primary one, and close signals taken for a stretch
// of the program (a game loop) inside those taken already.
#include "oru/platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "oru/platform/message_queue_internal.h"
#include "oru/platform/threads.h"
#include "tests/support/test_system.h"

namespace oru {
namespace {

TEST(ProcessTest, OnlyTheThreadThatRunsMainIsThePrimaryThread) {
  EXPECT_TRUE(OnPrimaryThread());
  bool standard = true;
  std::thread([&] { standard = OnPrimaryThread(); }).join();
  EXPECT_FALSE(standard);
  static bool ours = true;
  const std::uint32_t id = CreateThread(
      [](void*) -> std::uint32_t {
        ours = OnPrimaryThread();
        return 0;
      },
      nullptr);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitForThread(id, kWaitForever));
  EXPECT_FALSE(ours);
}

// A scope inside another finds the signals taken: it leaves them so, and the outer one gives
// them back as they were before it.
TEST(ProcessTest, ACloseSignalsScopeGivesBackOnlyWhatItTook) {
  std::vector<test::SignalState> before;
  for (const int signal : test::CloseSignals()) before.push_back(test::SignalStateOf(signal));
  {
    CloseSignalsScope outer;
    EXPECT_TRUE(outer.Installed());
    { EXPECT_FALSE(CloseSignalsScope().Installed()); }
    // Still the outer scope's: a signal sent to the process becomes a close request.
    if (test::HasPosixSignals()) {
      ASSERT_TRUE(test::SignalThisProcess(test::CloseSignals().front()));
      bool pending = false;
      for (int i = 0; i < 10000 && !(pending = ClosePending()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_TRUE(pending);
      ResetMessageQueueForTesting();
    }
  }
  std::vector<test::SignalState> after;
  for (const int signal : test::CloseSignals()) after.push_back(test::SignalStateOf(signal));
  EXPECT_EQ(after, before);
  // Given back, they can be taken again.
  CloseSignalsScope again;
  EXPECT_TRUE(again.Installed());
}

}  // namespace
}  // namespace oru
