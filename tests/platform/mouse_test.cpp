// The pointer position source and the system cursor's show counter.
#include "oru/platform/mouse_internal.h"

#include <gtest/gtest.h>

#include <vector>

namespace oru {
namespace {

// The counter starts at 0 and each call returns its new value: two hides give -1 and -2, three
// shows give -1, 0 and 1, and a hide gives 0. The cursor counts as shown only while the counter is
// 0 or more, so the first show after two hides leaves it hidden.
TEST(ShowCursor, CounterNeedsAShowForEveryHide) {
  ResetCursorCounterForTesting();
  std::vector<int> counters;
  std::vector<bool> shown;
  for (bool show : {false, false, true, true, true, false}) {
    counters.push_back(ShowCursor(show));
    shown.push_back(IsSystemCursorShown());
  }
  EXPECT_EQ(counters, (std::vector<int>{-1, -2, -1, 0, 1, 0}));
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true, true}));
  // The counter is process-wide, so it is reset here to leave later tests starting from 0.
  ResetCursorCounterForTesting();
  EXPECT_TRUE(IsSystemCursorShown());
}

TEST(CursorPos, ComesFromTheInstalledSourceInClientCoordinates) {
  const CursorPosSource previous = SetCursorPosSource([](Point* p) {
    *p = Point{17, -3};
    return true;
  });
  Point p{0, 0};
  ASSERT_TRUE(GetCursorPos(&p));
  // With no window, ScreenToClient leaves the point as it was, as the checks below show.
  ASSERT_TRUE(ScreenToClient(nullptr, &p));
  EXPECT_EQ(p.x, 17);
  EXPECT_EQ(p.y, -3);
  EXPECT_FALSE(GetCursorPos(nullptr));
  EXPECT_FALSE(ScreenToClient(nullptr, nullptr));
  SetCursorPosSource(previous);
}

}  // namespace
}  // namespace oru
