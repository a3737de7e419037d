// MouseCursor: following the pointer, the show-cursor rule at the area's edges, click latches.
#include "oru/input/mouse_cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "oru/platform/keys.h"
#include "oru/platform/keystate.h"
#include "oru/platform/mouse_internal.h"

namespace oru {
namespace {

Point pointer{0, 0};

class MouseCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetKeyState(VK_LBUTTON, false);
    SetKeyState(VK_RBUTTON, false);
    ResetCursorCounterForTesting();
    previousSource = SetCursorPosSource([](Point* p) {
      *p = pointer;
      return true;
    });
  }
  void TearDown() override {
    SetCursorPosSource(previousSource);
    SetKeyState(VK_LBUTTON, false);
    SetKeyState(VK_RBUTTON, false);
    ResetCursorCounterForTesting();
  }

  void MoveTo(int x, int y) {
    pointer = Point{x, y};
    cursor.Update();
  }

  CursorPosSource previousSource = nullptr;
  MouseCursor cursor;
};

// With no SetVisible call, the cursor's own surface is hidden, so moving the pointer must leave
// the system cursor on screen.
TEST_F(MouseCursorTest, StartsHiddenWithTheSystemCursorShown) {
  EXPECT_EQ(cursor.IsVisible(), 0);
  EXPECT_EQ(cursor.SystemCursorShown(), 1);
  MoveTo(100, 100);
  EXPECT_TRUE(IsSystemCursorShown()) << "a hidden cursor surface never replaces the system one";
}

TEST_F(MouseCursorTest, FollowsThePointerLessTheHotSpot) {
  // Worked example: pointer (50, 60) less hot spot (4, 7) puts the cursor at (46, 53).
  cursor.SetHotSpot(4, 7);
  MoveTo(50, 60);
  EXPECT_EQ(cursor.X(), 46);
  EXPECT_EQ(cursor.Y(), 53);
}

TEST_F(MouseCursorTest, VisibleCursorHidesTheSystemOneStrictlyInsideTheArea) {
  cursor.SetVisible(1);
  struct Case {
    int x, y;
    bool inside;
  };
  // These points put the edges outside the area: x or y of 0, x of 640, y of 480 and negatives
  // show the system cursor, while (1, 1), (639, 479) and the centre hide it.
  const Case cases[] = {
      {1, 1, true},     {0, 100, false},  {100, 0, false}, {639, 479, true},
      {640, 10, false}, {10, 480, false}, {-5, -5, false}, {320, 240, true},
  };
  for (const Case& c : cases) {
    MoveTo(c.x, c.y);
    EXPECT_EQ(cursor.SystemCursorShown(), c.inside ? 0 : 1) << c.x << "," << c.y;
    // The cursor's own count and the platform's system-cursor state must agree at each point.
    EXPECT_EQ(IsSystemCursorShown(), !c.inside) << c.x << "," << c.y;
  }
  // Repeated moves inside hide only once, so one move out brings the cursor back.
  MoveTo(10, 10);
  MoveTo(20, 20);
  MoveTo(0, 0);
  EXPECT_TRUE(IsSystemCursorShown());
}

TEST_F(MouseCursorTest, DestructionGivesBackAHiddenSystemCursor) {
  {
    // A second cursor in its own scope, so its destructor runs before the check after the braces.
    MouseCursor other;
    other.SetVisible(1);
    pointer = Point{10, 10};
    other.Update();
    ASSERT_FALSE(IsSystemCursorShown());
  }
  EXPECT_TRUE(IsSystemCursorShown());
}

TEST_F(MouseCursorTest, ButtonsHeldAtStartDoNotClick) {
  // The left button is already down when this cursor is built; it reads 0 until an Update has seen
  // the button up, and then the next press reads 1.
  SetKeyState(VK_LBUTTON, true);
  MouseCursor held;
  EXPECT_EQ(held.LeftClicked(), 0);
  SetKeyState(VK_LBUTTON, false);
  held.Update();
  SetKeyState(VK_LBUTTON, true);
  EXPECT_EQ(held.LeftClicked(), 1);
}

TEST_F(MouseCursorTest, EachPressClicksOnce) {
  for (int vk : {VK_LBUTTON, VK_RBUTTON}) {
    auto clicked = [&] { return vk == VK_LBUTTON ? cursor.LeftClicked() : cursor.RightClicked(); };
    cursor.Update();  // both buttons up: latches clear
    std::vector<int> results;
    SetKeyState(vk, true);
    // Only the first query after a press returns 1; later queries while the button stays down
    // return 0.
    for (int i = 0; i < 3; ++i) results.push_back(clicked());
    SetKeyState(vk, false);
    // This query sees the release and clears the latch, so the next press counts again.
    results.push_back(clicked());
    SetKeyState(vk, true);
    results.push_back(clicked());
    results.push_back(clicked());
    SetKeyState(vk, false);
    EXPECT_EQ(results, (std::vector<int>{1, 0, 0, 0, 1, 0})) << "button " << vk;
  }
  // The two buttons latch independently; a release counts once Update or a query has seen it.
  cursor.Update();
  SetKeyState(VK_LBUTTON, true);
  SetKeyState(VK_RBUTTON, true);
  EXPECT_EQ(cursor.LeftClicked(), 1);
  EXPECT_EQ(cursor.RightClicked(), 1);
}

}  // namespace
}  // namespace oru
