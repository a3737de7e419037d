// A program that includes <windows.h> before the library: every installed header still compiles
// (the system's macros do not rewrite the library's declarations), and the calls whose names
// <windows.h> turns into their ...A forms still reach the library.
#include <windows.h>

#include <gtest/gtest.h>

#include <type_traits>

// Every header `cmake --install` installs, listed by the build.
#include "oru_public_headers.inc"
#include "oru/platform/message_queue_internal.h"

namespace {

constexpr std::uint8_t kBytes[] = {1, 2, 3};

TEST(WindowsFirstTest, RenamedCallsReachTheLibrary) {
  oru::ResetMessageQueueForTesting();
  // Without a window there is nobody to send to, post to or process for: each says so.
  EXPECT_EQ(oru::SendMessage(nullptr, WM_USER, 1, 2), 0);
  EXPECT_EQ(oru::DefWindowProc(nullptr, WM_NULL, 0, 0), 0);
  EXPECT_FALSE(oru::PostMessage(nullptr, WM_USER, 0, 0));
  oru::MessageRecord record{};
  EXPECT_EQ(oru::DispatchMessage(record), 0);
  oru::PostQuitMessage(5);
  EXPECT_FALSE(oru::GetMessage(&record));
  EXPECT_EQ(record.message, static_cast<unsigned>(WM_QUIT));
  EXPECT_EQ(record.wParam, 5u);
  EXPECT_FALSE(oru::PeekMessage(&record));

  ASSERT_TRUE(oru::RegisterResource("WINDOWS_FIRST", "TEST", kBytes, sizeof kBytes));
  const oru::Resource* found = oru::FindResource("WINDOWS_FIRST", "TEST");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->size, sizeof kBytes);
  EXPECT_TRUE(oru::UnregisterResource("WINDOWS_FIRST", "TEST"));
  char text[8] = "x";
  EXPECT_EQ(oru::LoadString(0xFFFF, text, sizeof text), 0);
  oru::ResetMessageQueueForTesting();
}

// The members by the same names, in other libraries than this suite links: they need only
// compile.
static_assert(std::is_same_v<decltype(std::declval<oru::WaveSound&>().LoadImage(kBytes, 3)), bool>);
static_assert(
    std::is_same_v<decltype(std::declval<oru::MidiSequencer&>().LoadImage({kBytes, 3})), bool>);
static_assert(std::is_same_v<
              decltype(std::declval<oru::SurfaceRegistry&>().LoadBitmap("a", "b", nullptr)), int>);
static_assert(std::is_same_v<decltype(oru::LoadBitmap(std::declval<oru::Image&>(), "a")), int>);
static_assert(
    std::is_same_v<decltype(std::declval<oru::DrawContext&>().TextOut(0, 0, "a", 1)), bool>);
static_assert(
    std::is_same_v<decltype(std::declval<oru::DrawContext&>().DrawText("a", 1, oru::Rect{})), int>);

}  // namespace
