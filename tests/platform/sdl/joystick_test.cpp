// Joystick queries over the published snapshots, and the mapping of device readings.
#include "oru/platform/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "oru/platform/event_loop.h"
#include "oru/platform/joystick_store_internal.h"

namespace oru {
namespace {

// The snapshot table is shared by every query, so it is reset around each test.
class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetJoysticksForTesting(); }
  void TearDown() override { ResetJoysticksForTesting(); }
};

TEST_F(JoystickTest, AxesSpanTheWholeRange) {
  // The mapping adds 32768 to SDL's signed reading: -32768 gives 0, -1 gives 32767, 0 gives 32768
  // and 32767 gives 65535.
  EXPECT_EQ(AxisToPosition(-32768), 0);
  EXPECT_EQ(AxisToPosition(-1), 32767);
  EXPECT_EQ(AxisToPosition(0), 32768);
  EXPECT_EQ(AxisToPosition(32767), 65535);
}

TEST_F(JoystickTest, DirectionPadOverridesTheStickWhileOneSideIsDown) {
  struct Case {
    bool low, high;
    std::uint16_t result;
  };
  // With the stick at 40000, the low side alone gives 0 and the high side alone gives 65535.
  // Neither side or both sides leave the stick's value.
  const Case cases[] = {
      {false, false, 40000}, {true, false, 0}, {false, true, 65535}, {true, true, 40000}};
  for (const Case& c : cases)
    EXPECT_EQ(DirectionOverride(40000, c.low, c.high), c.result) << c.low << c.high;
}

TEST_F(JoystickTest, UnpluggedAndBadRequestsFail) {
  JoyCaps caps{};
  JoyInfo info{};
  EXPECT_EQ(JoyGetDevCaps(0, &caps, sizeof caps), kJoyUnplugged);
  EXPECT_EQ(JoyGetPos(0, &info), kJoyUnplugged);
  // The snapshot's fields are connected, x, y and the button mask, in that order, as the query
  // test below shows.
  SetJoystickSnapshot(0, {true, 1, 2, 3});
  // A size smaller than JoyCaps is refused, as are null outputs and ids at kJoystickSlots or
  // above.
  EXPECT_EQ(JoyGetDevCaps(0, &caps, sizeof caps - 4), kJoyBadParameter);
  EXPECT_EQ(JoyGetDevCaps(0, nullptr, sizeof caps), kJoyBadParameter);
  EXPECT_EQ(JoyGetPos(0, nullptr), kJoyBadParameter);
  EXPECT_EQ(JoyGetDevCaps(kJoystickSlots, &caps, sizeof caps), kJoyBadParameter);
  EXPECT_EQ(JoyGetPos(kJoystickSlots, &info), kJoyBadParameter);
  SetJoystickSnapshot(kJoystickSlots, {true, 1, 2, 3});  // ignored, no write past the table
  // Reading an out-of-range slot gives a snapshot that is not connected.
  EXPECT_FALSE(GetJoystickSnapshot(kJoystickSlots).connected);
}

TEST_F(JoystickTest, QueriesReportThePublishedSnapshot) {
  SetJoystickSnapshot(1, {true, 65535, 0, 0b1001});
  JoyInfo info{};
  ASSERT_EQ(JoyGetPos(1, &info), kJoyNoError);
  EXPECT_EQ(info.xPos, 65535u);
  EXPECT_EQ(info.yPos, 0u);
  EXPECT_EQ(info.buttons, 0b1001u);
  EXPECT_EQ(JoyGetPos(0, &info), kJoyUnplugged) << "ids are independent";

  JoyCaps caps{};
  ASSERT_EQ(JoyGetDevCaps(1, &caps, sizeof caps), kJoyNoError);
  EXPECT_EQ(caps.xMin, 0u);
  EXPECT_EQ(caps.xMax, 65535u);
  EXPECT_EQ(caps.yMax, 65535u);
  // The range starts at 0 to 65535 and the caps report four buttons. SetJoystickRange replaces
  // only the range reported for that id.
  EXPECT_EQ(caps.numButtons, 4u);

  SetJoystickRange(1, 10, 600, 20, 700);
  ASSERT_EQ(JoyGetDevCaps(1, &caps, sizeof caps), kJoyNoError);
  EXPECT_EQ(caps.xMin, 10u);
  EXPECT_EQ(caps.xMax, 600u);
  EXPECT_EQ(caps.yMin, 20u);
  EXPECT_EQ(caps.yMax, 700u);
}

TEST_F(JoystickTest, StartsUpWithoutAnyDevice) {
  // Headless machines have no pads; starting the service must be harmless there, and a second
  // start does nothing.
  const bool started = JoystickStartUp();
  // A second start returns the same result as the first.
  EXPECT_EQ(JoystickStartUp(), started);
  JoyInfo info{};
  const unsigned result = JoyGetPos(0, &info);
  // The result depends on the machine: slot 0 may hold a real pad or nothing.
  EXPECT_TRUE(result == kJoyNoError || result == kJoyUnplugged);
}

// Pads plugged in and out while the loop runs, through SDL's virtual joysticks: the same events
// and device calls as real hardware.
class VirtualPadTest : public JoystickTest {
 protected:
  void SetUp() override {
    JoystickTest::SetUp();
    // Snapshots change only as the loop handles device events, so SetUp pumps here to take in pads
    // already present.
    if (!JoystickStartUp()) GTEST_SKIP() << "no joystick service";
    Pump();
  }
  void TearDown() override {
    if (device) SDL_JoystickClose(device);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    Pump();
    JoystickTest::TearDown();
  }

  static void Pump() {
    MessageRecord m;
    while (PeekMessage(&m)) {
    }
  }

  // Attaches a virtual device and opens our own handle to drive it. Returns its joystick id.
  int Attach(SDL_JoystickType type, int axes, int buttons, int hats) {
    // Records which slots are connected before the attach, so the slot that changes is taken to be
    // the new device.
    bool before[kJoystickSlots];
    for (unsigned id = 0; id < kJoystickSlots; ++id) before[id] = GetJoystickSnapshot(id).connected;
    index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
    if (index < 0) return -1;
    device = SDL_JoystickOpen(index);
    Pump();
    // The id that turned up (a real pad on the machine may hold another).
    for (unsigned id = 0; id < kJoystickSlots; ++id)
      if (!before[id] && GetJoystickSnapshot(id).connected) return static_cast<int>(id);
    return -1;
  }

  // Moves the device, pumps the loop so the change is published, and reads the slot's snapshot.
  JoystickSnapshot After(void (*drive)(SDL_Joystick*), unsigned id) {
    drive(device);
    Pump();
    return GetJoystickSnapshot(id);
  }

  int index = -1;
  SDL_Joystick* device = nullptr;
};

TEST_F(VirtualPadTest, GameControllerReportsLeftStickDpadAndFaceButtons) {
  // A controller-type virtual device with every controller axis and button, so it is mapped
  // through SDL's game controller layout.
  const int id = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(id, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  const auto slot = static_cast<unsigned>(id);
  JoyCaps caps{};
  EXPECT_EQ(JoyGetDevCaps(slot, &caps, sizeof caps), kJoyNoError);
  EXPECT_EQ(caps.xMax, 65535u);

  JoystickSnapshot s = After(
      [](SDL_Joystick* j) {
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, -32768);
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_Y, 1);
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, 1);
      },
      slot);
  EXPECT_EQ(s.x, 65535);
  EXPECT_EQ(s.y, 0);
  // A sets bit 0 and Y sets bit 3, so the mask is 0b1001. Start is not among the reported buttons.
  EXPECT_EQ(s.buttons, 0b1001);

  s = After(
      [](SDL_Joystick* j) {
        // The pad overrides the stick: left gives x = 0 and down gives y = 65535, although the
        // stick still reads 65535 and 0. Releasing A leaves only Y, which is 0b1000.
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
        SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
      },
      slot);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 65535);
  EXPECT_EQ(s.buttons, 0b1000);

  // The device is closed and detached here, and the handles are cleared so that TearDown does not
  // release them again. After the pump, the slot reads as unplugged.
  SDL_JoystickClose(device);
  device = nullptr;
  SDL_JoystickDetachVirtual(index);
  index = -1;
  Pump();
  JoyInfo info{};
  EXPECT_EQ(JoyGetPos(slot, &info), kJoyUnplugged);
}

TEST_F(VirtualPadTest, PlainJoystickReportsAxesHatAndFirstFourButtons) {
  // An arcade stick is not a game controller, so it is read as raw axes, a hat and buttons. Button
  // 5 lies outside the first four and is dropped, while button 1 sets bit 1 (0b0010).
  const int id = Attach(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 6, 1);
  ASSERT_GE(id, 0) << SDL_GetError();
  ASSERT_FALSE(SDL_IsGameController(index));
  const auto slot = static_cast<unsigned>(id);

  JoystickSnapshot s = After(
      [](SDL_Joystick* j) {
        SDL_JoystickSetVirtualAxis(j, 0, -32768);
        SDL_JoystickSetVirtualAxis(j, 1, 0);
        SDL_JoystickSetVirtualButton(j, 1, 1);
        SDL_JoystickSetVirtualButton(j, 5, 1);
      },
      slot);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 32768);
  EXPECT_EQ(s.buttons, 0b0010);

  // A hat pushed right and up overrides both axes, the same way the pad does, giving x = 65535 and
  // y = 0.
  s = After([](SDL_Joystick* j) { SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTUP); }, slot);
  EXPECT_EQ(s.x, 65535);
  EXPECT_EQ(s.y, 0);
}

}  // namespace
}  // namespace oru
