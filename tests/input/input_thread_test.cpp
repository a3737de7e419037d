// InputThread: the flat key table, calibration, priorities of opposite directions, the latch.
#include "oru/input/input_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "oru/platform/joystick.h"
#include "oru/platform/joystick_store_internal.h"
#include "oru/platform/keys.h"
#include "oru/platform/keystate.h"
#include "tests/support/wait_for.h"

namespace oru {
namespace {

// Puts all 256 virtual keys up, so keys pressed by one test never show in another's polls.
void ReleaseAllKeys() {
  for (int vk = 0; vk < 256; ++vk) SetKeyState(vk, false);
}

// Collects a group's keys up to its first 0, which ends the group; a group of all keys stops at
// its size.
std::vector<int> GroupKeys(const InputKeyGroups& groups, int group) {
  std::vector<int> keys;
  for (int key : groups[static_cast<unsigned>(group)]) {
    if (key == 0) break;
    keys.push_back(key);
  }
  return keys;
}

// Group 8 starts with 0, so the default table fills eight groups and leaves the rest empty.
TEST(InputKeyTable, DefaultTableLoadsEightGroups) {
  InputKeyGroups groups{};
  EXPECT_EQ(LoadInputKeyTable(kDefaultInputKeys, groups), 8);
  EXPECT_EQ(GroupKeys(groups, 0), (std::vector<int>{VK_UP, VK_NUMPAD8}));
  EXPECT_EQ(GroupKeys(groups, 2), (std::vector<int>{VK_RIGHT, VK_NUMPAD6}));
  EXPECT_EQ(GroupKeys(groups, 4), (std::vector<int>{'Z', VK_CONTROL, VK_SPACE, VK_RETURN}));
  EXPECT_EQ(GroupKeys(groups, 7), (std::vector<int>{'V'}));
  EXPECT_EQ(groups[8][0], 0);
}

TEST(InputKeyTable, NineKeysFitAndTheTenthEntryEndsTheGroup) {
  InputKeyGroups groups{};
  // Every slot starts at -7, so any slot the loader writes, even with 0, is told apart from one it
  // left alone.
  for (auto& g : groups) g.fill(-7);
  const std::vector<int> codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 11, 0, 0};
  EXPECT_EQ(LoadInputKeyTable(codes, groups), 2);
  EXPECT_EQ(GroupKeys(groups, 0), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The tenth slot of a group holds the closing 0, so nine keys is the most a group keeps.
  EXPECT_EQ(groups[0][9], 0);
  EXPECT_EQ(GroupKeys(groups, 1), (std::vector<int>{11}));
  EXPECT_EQ(groups[2][0], -7) << "groups past the table are left alone";
}

TEST(InputKeyTable, OversizedInputStaysInsideTheGroups) {
  InputKeyGroups groups{};
  // A group of twelve keys keeps its first nine; the next group still starts after its 0.
  std::vector<int> codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 21, 0, 0};
  EXPECT_EQ(LoadInputKeyTable(codes, groups), 2);
  EXPECT_EQ(GroupKeys(groups, 0), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(GroupKeys(groups, 1), (std::vector<int>{21}));

  // More groups than there are lists: the first 32 are loaded.
  codes.clear();
  for (int g = 0; g < 40; ++g) codes.insert(codes.end(), {g + 1, 0});
  codes.push_back(0);
  groups = InputKeyGroups{};
  // With 40 one-key groups only kInputKeyGroups are loaded, and the last loaded group holds key
  // 32.
  EXPECT_EQ(LoadInputKeyTable(codes, groups), kInputKeyGroups);
  EXPECT_EQ(GroupKeys(groups, 31), (std::vector<int>{32}));

  // A table that ends without its closing zeros ends where it runs out.
  groups = InputKeyGroups{};
  const std::vector<int> cut = {5, 6, 0, 7};
  EXPECT_EQ(LoadInputKeyTable(cut, groups), 2);
  EXPECT_EQ(GroupKeys(groups, 1), (std::vector<int>{7}));
  // An empty table loads no group.
  EXPECT_EQ(LoadInputKeyTable(std::span<const int>{}, groups), 0);
}

TEST(InputCalibration, DeadZoneIsTheMiddleTwoThirds) {
  struct Case {
    std::uint32_t min, max;
    std::int32_t centre, low, high;
  };
  // For the 0..600 range the centre is 300 and the thresholds are -200 and +200 from it; the full
  // 32-bit range still gives values that fit a signed 32-bit int.
  const Case cases[] = {
      {0, 600, 300, -200, 200},
      {0, 65535, 32767, -21844, 21845},
      {100, 700, 400, -200, 200},
      {0, 0xFFFFFFFFu, 0x7FFFFFFF, -1431655764, 1431655765},
  };
  for (const Case& c : cases) {
    // X and y get the same range, so both axes must give the same three values.
    const InputCalibration cal = CalibrationFor(c.min, c.max, c.min, c.max);
    EXPECT_EQ(cal.xCentre, c.centre) << c.max;
    EXPECT_EQ(cal.xLow, c.low) << c.max;
    EXPECT_EQ(cal.xHigh, c.high) << c.max;
    EXPECT_EQ(cal.yCentre, c.centre) << c.max;
    EXPECT_EQ(cal.yLow, c.low) << c.max;
    EXPECT_EQ(cal.yHigh, c.high) << c.max;
  }
}

// The thread is stopped so each test drives the polls itself.
class InputThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleaseAllKeys();
    ResetJoysticksForTesting();
    // With the thread stopped, only the test's own Poll calls change the state.
    input.Stop();
  }
  void TearDown() override {
    ReleaseAllKeys();
    ResetJoysticksForTesting();
  }

  // Keys are released after the poll, yet State keeps what that poll saw until the next one.
  std::uint32_t PollWith(std::initializer_list<int> keys) {
    for (int key : keys) SetKeyState(key, true);
    input.Poll();
    for (int key : keys) SetKeyState(key, false);
    return input.State();
  }

  InputThread input;
};

TEST_F(InputThreadTest, StartsWithTheDefaultsAndNoJoystick) {
  EXPECT_EQ(input.IntervalMs(), 20u);
  EXPECT_EQ(input.JoystickId(), 0u);
  EXPECT_EQ(input.State(), 0u);
  EXPECT_EQ(input.Latch(), 0u);
}

TEST_F(InputThreadTest, KeysSetTheirBitsAndOppositeDirectionsGiveWay) {
  struct Case {
    std::initializer_list<int> keys;
    std::uint32_t state;
  };
  // Opposite directions held together give way to up or left; VK_NUMPAD0 and 'T' are in no default
  // group and set nothing.
  const Case cases[] = {
      {{VK_UP}, InputUp},
      {{VK_NUMPAD2}, InputDown},
      {{VK_NUMPAD6}, InputRight},
      {{VK_LEFT}, InputLeft},
      {{VK_UP, VK_DOWN}, InputUp},
      {{VK_NUMPAD8, VK_NUMPAD2}, InputUp},
      {{VK_LEFT, VK_RIGHT}, InputLeft},
      {{VK_NUMPAD4, VK_NUMPAD6}, InputLeft},
      {{VK_DOWN, VK_RIGHT}, InputDown | InputRight},
      {{VK_CONTROL}, InputButton1},
      {{VK_RETURN}, InputButton1},
      {{VK_SHIFT}, InputButton2},
      {{VK_ESCAPE}, InputButton3},
      {{'V'}, InputButton4},
      {{'Z', 'X', 'C', 'V'}, InputButton1 | InputButton2 | InputButton3 | InputButton4},
      {{VK_NUMPAD0, 'T'}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PollWith(c.keys), c.state) << "first key " << *c.keys.begin();
}

TEST_F(InputThreadTest, JoystickThresholdsAroundTheCalibratedCentre) {
  SetJoystickRange(0, 0, 600, 0, 600);
  SetJoystickSnapshot(0, {true, 300, 300, 0});
  ASSERT_EQ(input.Calibrate(0), 1);
  struct Case {
    std::uint16_t x, y, buttons;
    std::uint32_t state;
  };
  // Offsets are taken from the centre 300: 99 is 201 below and reads as left, while 100 is exactly
  // 200 below and reads as nothing, so a direction needs to pass the threshold. Button bits 0..3
  // map to buttons 1..4 and 0x5 gives buttons 1 and 3.
  const Case cases[] = {
      {300, 300, 0, 0},
      {99, 300, 0, InputLeft},
      {100, 300, 0, 0},
      {501, 300, 0, InputRight},
      {500, 300, 0, 0},
      {300, 99, 0, InputUp},
      {300, 100, 0, 0},
      {300, 501, 0, InputDown},
      {300, 500, 0, 0},
      {0, 600, 0, InputLeft | InputDown},
      {300, 300, 0x1F, InputButton1 | InputButton2 | InputButton3 | InputButton4},
      {300, 300, 0x5, InputButton1 | InputButton3},
  };
  for (const Case& c : cases) {
    SetJoystickSnapshot(0, {true, c.x, c.y, c.buttons});
    input.Poll();
    EXPECT_EQ(input.State(), c.state) << "x " << c.x << " y " << c.y << " buttons " << c.buttons;
  }
  // Keys and joystick add up.
  SetJoystickSnapshot(0, {true, 501, 300, 0});
  // The joystick's right and the key's up are ORed into one state.
  EXPECT_EQ(PollWith({VK_UP}), InputUp | InputRight);
}

TEST_F(InputThreadTest, FailedCalibrationKeepsTheThresholds) {
  SetJoystickRange(0, 0, 600, 0, 600);
  SetJoystickSnapshot(0, {true, 300, 300, 0});
  ASSERT_EQ(input.Calibrate(0), 1);
  SetJoystickSnapshot(0, {false, 0, 0, 0});
  // A reading from an unplugged stick fails calibration and leaves the earlier centre and
  // thresholds in place.
  EXPECT_EQ(input.Calibrate(0), 0);
  const InputCalibration cal = input.Calibration();
  EXPECT_EQ(cal.xCentre, 300);
  EXPECT_EQ(cal.xLow, -200);
  EXPECT_EQ(cal.yHigh, 200);
  // An id past the joystick slots is refused too.
  EXPECT_EQ(input.Calibrate(kJoystickSlots + 3), 0);
}

// With no calibration from construction, the first reading of 32768 is taken as the centre, so
// only the later 65535 counts as right.
TEST_F(InputThreadTest, PadPluggedInLaterIsCalibratedAtItsFirstReading) {
  // Construction found no joystick; a pad at rest must not read as a direction.
  SetJoystickSnapshot(0, {true, 32768, 32768, 0});
  input.Poll();
  EXPECT_EQ(input.State(), 0u);
  SetJoystickSnapshot(0, {true, 65535, 32768, 0});
  input.Poll();
  EXPECT_EQ(input.State(), InputRight);
}

TEST_F(InputThreadTest, LatchHoldsWhileTheKeyIsDownAndClearsAfterRelease) {
  SetKeyState('X', true);
  SetKeyState(VK_UP, true);
  input.Poll();
  // The latch holds only bits whose keys are down; each bit clears at the first poll after its key
  // is released.
  input.SetLatch(InputButton2 | InputUp);
  input.Poll();
  input.Poll();
  EXPECT_EQ(input.Latch(), InputButton2 | InputUp);
  SetKeyState('X', false);
  input.Poll();
  EXPECT_EQ(input.Latch(), InputUp);
  SetKeyState(VK_UP, false);
  input.Poll();
  EXPECT_EQ(input.Latch(), 0u);
}

TEST_F(InputThreadTest, TakePressedReportsEachPressOnce) {
  SetKeyState(VK_SPACE, true);
  input.Poll();
  // A held key is reported once; it is reported again only after a poll sees it up and another
  // sees it down.
  EXPECT_EQ(input.TakePressed(InputButton1 | InputButton2), InputButton1);
  input.Poll();
  EXPECT_EQ(input.TakePressed(InputButton1 | InputButton2), 0u);
  EXPECT_EQ(input.State(), InputButton1) << "taking a press leaves the state alone";
  SetKeyState(VK_SPACE, false);
  input.Poll();
  SetKeyState(VK_SPACE, true);
  input.Poll();
  EXPECT_EQ(input.TakePressed(InputButton1), InputButton1);
}

TEST_F(InputThreadTest, SetKeyTableReplacesTheGroups) {
  const std::vector<int> codes = {'W', 0, 'S', 0, 'D', 0, 'A', 0, 'J', 0, 0};
  input.SetKeyTable(codes);
  // Stop is repeated before polling so the state changes only through the test's polls.
  input.Stop();
  EXPECT_EQ(PollWith({'W', 'D'}), InputUp | InputRight);
  EXPECT_EQ(PollWith({'J'}), InputButton1);
  // The default up and fire keys are gone once the table is replaced.
  EXPECT_EQ(PollWith({VK_UP, VK_SPACE}), 0u);
}

TEST(InputThreadRunning, PollsOnItsOwnUntilDestroyed) {
  ReleaseAllKeys();
  ResetJoysticksForTesting();
  {
    InputThread input;
    SetKeyState('C', true);
    // Without any Poll from the test, the running thread must see 'C', which the default table
    // maps to button 3, within ten seconds.
    EXPECT_TRUE(WaitFor([&] { return input.State() == InputButton3; }, std::chrono::seconds(10)));
    SetKeyState('C', false);
  }
  ReleaseAllKeys();
}

}  // namespace
}  // namespace oru
