// A program that includes the library before <windows.h>, with the wide calls (UNICODE): the
// system's macros, defined after the library's declarations, turn the calls below into their
// ...W forms, which the library provides too.
#include <gtest/gtest.h>

// Every header `cmake --install` installs, listed by the build.
#include "oru_public_headers.inc"
#include "oru/platform/message_queue_internal.h"

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

namespace {

TEST(WindowsAfterTest, RenamedCallsReachTheLibrary) {
  oru::ResetMessageQueueForTesting();
  EXPECT_EQ(oru::SendMessage(nullptr, WM_USER, 1, 2), 0);
  EXPECT_EQ(oru::DefWindowProc(nullptr, WM_NULL, 0, 0), 0);
  EXPECT_FALSE(oru::PostMessage(nullptr, WM_USER, 0, 0));
  oru::MessageRecord record{};
  oru::PostQuitMessage(6);
  EXPECT_FALSE(oru::GetMessage(&record));
  EXPECT_EQ(record.wParam, 6u);
  EXPECT_FALSE(oru::PeekMessage(&record));
  EXPECT_EQ(oru::FindResource("WINDOWS_AFTER", "NONE"), nullptr);
  // The library's constants and the system's macros carry the same numbers.
  EXPECT_EQ(WM_KEYDOWN, 0x0100);
  EXPECT_EQ(VK_F3, 0x72);
  oru::ResetMessageQueueForTesting();
}

}  // namespace
