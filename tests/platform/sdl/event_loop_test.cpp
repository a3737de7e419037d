// The message loop: translation of SDL events, posted messages, close requests, hooks and the
// canvas show requests. Windows are real SDL windows on the dummy video driver.
#include "oru/platform/event_loop.h"
#include "oru/platform/sdl/sdl_window_internal.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "oru/platform/canvas.h"
#include "oru/platform/keys.h"
#include "oru/platform/keystate.h"
#include "oru/platform/message_queue_internal.h"
#include "oru/platform/native_window.h"
#include "oru/platform/sdl/sdl_events_internal.h"

namespace oru {
namespace {

// A handle used only as an identity: TranslateEvent copies it into each record, so comparing
// against it shows that the window was carried through.
const WindowHandle kFake = reinterpret_cast<WindowHandle>(0x1000);

// Builds a zeroed key event. The mod argument carries flags such as KMOD_NUM, and repeat marks an
// auto-repeat, which sets bit 30 of the key data.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode, std::uint16_t mod = 0, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  return e;
}

// The buttons argument is an SDL button mask. It becomes the WM_MOUSEMOVE wParam, so
// SDL_BUTTON_LMASK gives 1 in the motion case.
SDL_Event MotionEvent(int x, int y, std::uint32_t buttons) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = buttons;
  return e;
}

// Key flags and the message queue keep their state between calls. Clearing both before and after
// each test stops one test's held keys or queued messages from showing up in the next.
class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearKeyState();
    ResetMessageQueueForTesting();
  }
  void TearDown() override {
    ClearKeyState();
    ResetMessageQueueForTesting();
  }
};

TEST_F(EventLoopTest, TranslatesSdlEventsIntoMessages) {
  struct Case {
    const char* name;
    SDL_Event event;
    std::vector<MessageRecord> expected;
  };
  // Key data for a release: bit 31 (up), bit 30 (was down) and a repeat count of 1 in the low
  // bits.
  const LParam up = static_cast<LParam>((LParam{1} << 31) | (LParam{1} << 30) | 1);
  const std::vector<Case> cases = {
      {"letter", KeyEvent(true, SDL_SCANCODE_A), {{kFake, WM_KEYDOWN, 'A', 1}}},
      {"auto-repeat sets the previous-state bit",
       KeyEvent(true, SDL_SCANCODE_A, 0, true),
       {{kFake, WM_KEYDOWN, 'A', (LParam{1} << 30) | 1}}},
      {"key up", KeyEvent(false, SDL_SCANCODE_ESCAPE), {{kFake, WM_KEYUP, VK_ESCAPE, up}}},
      {"either Shift arrives as VK_SHIFT",
       KeyEvent(true, SDL_SCANCODE_RSHIFT),
       {{kFake, WM_KEYDOWN, VK_SHIFT, 1}}},
      {"keypad with Num Lock",
       KeyEvent(true, SDL_SCANCODE_KP_8, KMOD_NUM),
       {{kFake, WM_KEYDOWN, VK_NUMPAD8, 1}}},
      {"keypad without Num Lock",
       KeyEvent(true, SDL_SCANCODE_KP_8),
       {{kFake, WM_KEYDOWN, VK_UP, 1}}},
      {"key without a code", KeyEvent(true, SDL_SCANCODE_CAPSLOCK), {}},
      {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), {{kFake, WM_PAINT, 0, 0}}},
      {"close request", WindowEvent(SDL_WINDOWEVENT_CLOSE), {{kFake, WM_CLOSE, 0, 0}}},
      {"focus gained",
       WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
       {{kFake, WM_ACTIVATE, WA_ACTIVE, 0}}},
      {"focus lost",
       WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
       {{kFake, WM_ACTIVATE, WA_INACTIVE, 0}}},
      {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), {{kFake, WM_ACTIVATE, 0x10000, 0}}},
      {"motion",
       MotionEvent(320, 200, SDL_BUTTON_LMASK),
       {{kFake, WM_SETCURSOR, reinterpret_cast<WParam>(kFake), MakeLParam(1, WM_MOUSEMOVE)},
        {kFake, WM_MOUSEMOVE, 1, MakeLParam(320, 200)}}},
      {"motion outside the client area gives unsigned words",
       MotionEvent(-5, -2, 0),
       {{kFake, WM_SETCURSOR, reinterpret_cast<WParam>(kFake), MakeLParam(1, WM_MOUSEMOVE)},
        {kFake, WM_MOUSEMOVE, 0, MakeLParam(0xFFFB, 0xFFFE)}}},
  };
  // Each case is traced by name, so a failure shows which SDL event gave the wrong records.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Translation reads the held keys, so a key left down by an earlier case could change this
    // case's key data.
    ClearKeyState();
    MessageRecord out[kMaxTranslated];
    // TranslateEvent fills at most kMaxTranslated records and returns how many it wrote. A motion
    // event gives two, WM_SETCURSOR then WM_MOUSEMOVE, and a key with no code, such as Caps Lock,
    // gives none. Coordinates go into 16-bit words, so x = -5 becomes 0xFFFB.
    const int n = TranslateEvent(c.event, kFake, out);
    ASSERT_EQ(n, static_cast<int>(c.expected.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].window, c.expected[i].window);
      EXPECT_EQ(out[i].message, c.expected[i].message);
      EXPECT_EQ(out[i].wParam, c.expected[i].wParam);
      EXPECT_EQ(out[i].lParam, c.expected[i].lParam);
    }
  }
}

// Keys with Alt held (Control not), Alt itself and F10 are system keys, as on Windows, and their
// key data says whether Alt is down (bit 29). One case is a sequence of key events with the
// message each one gives.
TEST_F(EventLoopTest, KeysWithAltAndF10ArriveAsSystemKeys) {
  // One key event and what it should give: the message, the virtual key in wParam, and whether bit
  // 29 (Alt down) is set in the key data.
  struct Step {
    bool down;
    SDL_Scancode scancode;
    unsigned message;
    int vk;
    bool altBit;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // In the right Alt case, X is released after Alt is already up, so its release is an ordinary
  // WM_KEYUP without the Alt bit. Whether a key is a system key follows Alt's state at each event,
  // not at the press.
  const Case cases[] = {
      {"F4",
       {{true, SDL_SCANCODE_F4, WM_KEYDOWN, VK_F4, false},
        {false, SDL_SCANCODE_F4, WM_KEYUP, VK_F4, false}}},
      {"Alt+F4",
       {{true, SDL_SCANCODE_LALT, WM_SYSKEYDOWN, VK_MENU, true},
        {true, SDL_SCANCODE_F4, WM_SYSKEYDOWN, VK_F4, true},
        {false, SDL_SCANCODE_F4, WM_SYSKEYUP, VK_F4, true},
        {false, SDL_SCANCODE_LALT, WM_SYSKEYUP, VK_MENU, false}}},
      {"Alt+X with the right Alt, X let go after Alt",
       {{true, SDL_SCANCODE_RALT, WM_SYSKEYDOWN, VK_MENU, true},
        {true, SDL_SCANCODE_X, WM_SYSKEYDOWN, 'X', true},
        {false, SDL_SCANCODE_RALT, WM_SYSKEYUP, VK_MENU, false},
        {false, SDL_SCANCODE_X, WM_KEYUP, 'X', false}}},
      {"F10",
       {{true, SDL_SCANCODE_F10, WM_SYSKEYDOWN, VK_F10, false},
        {false, SDL_SCANCODE_F10, WM_SYSKEYUP, VK_F10, false}}},
      {"Alt+F10",
       {{true, SDL_SCANCODE_LALT, WM_SYSKEYDOWN, VK_MENU, true},
        {true, SDL_SCANCODE_F10, WM_SYSKEYDOWN, VK_F10, true}}},
      {"plain X",
       {{true, SDL_SCANCODE_X, WM_KEYDOWN, 'X', false},
        {false, SDL_SCANCODE_X, WM_KEYUP, 'X', false}}},
      // Control+Alt is AltGr on many keyboards: it types, so its keys stay ordinary.
      {"Control+Alt+X",
       {{true, SDL_SCANCODE_LCTRL, WM_KEYDOWN, VK_CONTROL, false},
        {true, SDL_SCANCODE_LALT, WM_KEYDOWN, VK_MENU, true},
        {true, SDL_SCANCODE_X, WM_KEYDOWN, 'X', true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Some sequences end with keys still held (Alt+F10, Control+Alt+X), so each case starts from
    // no keys down.
    ClearKeyState();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(SDL_GetScancodeName(step.scancode));
      MessageRecord out[kMaxTranslated];
      // No modifier flags are passed in, so the Alt bit and the system-key choice come from the
      // keys that earlier events put down, not from SDL's mod field.
      ASSERT_EQ(TranslateEvent(KeyEvent(step.down, step.scancode), kFake, out), 1);
      EXPECT_EQ(out[0].message, step.message);
      EXPECT_EQ(out[0].wParam, static_cast<WParam>(step.vk));
      EXPECT_EQ((out[0].lParam & kKeyDataAltDown) != 0, step.altBit);
      // Bit 31 of the key data must be set exactly on releases.
      EXPECT_EQ((out[0].lParam & kKeyDataUp) != 0, !step.down);
    }
  }
}

// Only the first press of F4 as a system key with Alt down asks for a close: not its repeats (a
// held key would ask again and again while the close is under way), not F4 as an ordinary key
// (Control+Alt+F4), not F4 with Alt up.
TEST_F(EventLoopTest, DefaultProcessingPostsOneCloseForAltF4) {
  // The data field is the raw key data handed to DefWindowProc. Only the first row, a first press
  // of a system key with Alt down and no previous-state bit, should queue a close.
  struct Case {
    const char* name;
    unsigned message;
    int vk;
    LParam data;
    bool closes;
  };
  const Case cases[] = {
      {"Alt+F4", WM_SYSKEYDOWN, VK_F4, kKeyDataAltDown | 1, true},
      {"Alt+F4 repeated", WM_SYSKEYDOWN, VK_F4, kKeyDataAltDown | kKeyDataWasDown | 1, false},
      {"Alt+F4 let go", WM_SYSKEYUP, VK_F4, kKeyDataAltDown | kKeyDataWasDown | kKeyDataUp | 1,
       false},
      {"F4 as an ordinary key with Alt down", WM_KEYDOWN, VK_F4, kKeyDataAltDown | 1, false},
      {"F4 as a system key without Alt", WM_SYSKEYDOWN, VK_F4, 1, false},
      {"Alt+F3", WM_SYSKEYDOWN, VK_F3, kKeyDataAltDown | 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty queue, so the PeekMessage below sees only what this call
    // queued.
    ResetMessageQueueForTesting();
    // DefWindowProc returns 0 in every case. The close is queued as a message, not delivered
    // during this call.
    EXPECT_EQ(DefWindowProc(kFake, c.message, static_cast<WParam>(c.vk), c.data), 0);
    MessageRecord m{};
    ASSERT_EQ(PeekMessage(&m), c.closes);
    if (!c.closes) continue;
    EXPECT_EQ(m.window, kFake);
    EXPECT_EQ(m.message, static_cast<unsigned>(WM_CLOSE));
    // Exactly one WM_CLOSE is queued for a single Alt+F4.
    EXPECT_FALSE(PeekMessage(&m));
  }
}

TEST_F(EventLoopTest, KeyAndButtonEventsDriveTheKeyFlags) {
  MessageRecord out[kMaxTranslated];
  // A key press sets its flag in the key state, and GetAsyncKeyState reports it as nonzero while
  // the key is held.
  TranslateEvent(KeyEvent(true, SDL_SCANCODE_LEFT), kFake, out);
  EXPECT_NE(GetAsyncKeyState(VK_LEFT), 0);
  SDL_Event button{};
  // Mouse buttons share the key flags, so a right button press shows up as VK_RBUTTON.
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  TranslateEvent(button, kFake, out);
  EXPECT_NE(GetAsyncKeyState(VK_RBUTTON), 0);
  // Losing the focus releases everything: no key-up events follow.
  TranslateEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), kFake, out);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
  // Keys count even when no window is there to receive the message.
  EXPECT_EQ(TranslateEvent(KeyEvent(true, SDL_SCANCODE_SPACE), nullptr, out), 0);
  EXPECT_NE(GetAsyncKeyState(VK_SPACE), 0);
}

TEST_F(EventLoopTest, KeyDownTranslatesIntoACharacter) {
  struct Case {
    int vk;
    bool shift;
    // The ch field is the expected WM_CHAR wParam. The shift field decides the letter case: 'A'
    // gives 'a' without Shift and 'A' with it. Return gives '\r', and F3 gives no character.
    int ch;  // 0: no WM_CHAR
  };
  const Case cases[] = {
      {'A', false, 'a'},        {'A', true, 'A'},       {'7', false, '7'},
      {VK_NUMPAD3, false, '3'}, {VK_SPACE, false, ' '}, {VK_RETURN, false, '\r'},
      {VK_ESCAPE, false, 27},   {VK_F3, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    // TranslateMessage takes Shift from the key state, not from the message, so it is set here
    // before each case.
    SetKeyState(VK_SHIFT, c.shift);
    // A key-down that maps to a character queues a WM_CHAR for the same window, which PeekMessage
    // then returns.
    TranslateMessage({kFake, WM_KEYDOWN, static_cast<WParam>(c.vk), 1});
    MessageRecord m{};
    if (c.ch == 0) {
      EXPECT_FALSE(PeekMessage(&m));
      continue;
    }
    ASSERT_TRUE(PeekMessage(&m));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, static_cast<WParam>(c.ch));
    EXPECT_EQ(m.window, kFake);
  }
}

TEST_F(EventLoopTest, PostedMessagesKeepTheirOrderAndQuitComesLast) {
  // Messages are posted from another thread. The join comes before any read, so all 100 messages
  // and the quit are queued first. Each lParam is negative so that its sign is checked on the way
  // through.
  std::thread poster([] {
    for (unsigned i = 0; i < 100; ++i) PostMessage(kFake, 0x400 + i, i, -static_cast<LParam>(i));
    PostQuitMessage(3);
  });
  poster.join();
  // Posting to a null window is refused and queues nothing, so the reads below see only the
  // poster's messages.
  EXPECT_FALSE(PostMessage(nullptr, WM_CLOSE, 0, 0));
  MessageRecord m{};
  for (unsigned i = 0; i < 100; ++i) {
    ASSERT_TRUE(GetMessage(&m));
    EXPECT_EQ(m.message, 0x400 + i);
    EXPECT_EQ(m.wParam, i);
    EXPECT_EQ(m.lParam, -static_cast<LParam>(i));
  }
  // GetMessage returns false for WM_QUIT, and the record still holds the quit message with the
  // code given to PostQuitMessage, here 3.
  EXPECT_FALSE(GetMessage(&m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(EventLoopTest, GetMessageWakesForAMessagePostedLater) {
  // GetMessage blocks here until the message posted 20 ms later arrives. The thread is joined
  // afterwards so it does not outlive the test.
  ASSERT_TRUE(StartEvents());
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessage(kFake, WM_CLOSE, 0, 0);
  });
  MessageRecord m{};
  EXPECT_TRUE(GetMessage(&m));
  EXPECT_EQ(m.message, WM_CLOSE);
  poster.join();
}

TEST_F(EventLoopTest, CloseRequestWithoutAWindowEndsTheLoop) {
  // With no window to receive it, a close request becomes WM_QUIT with code 0, which ends the
  // loop.
  RequestClose();
  MessageRecord m{};
  ASSERT_TRUE(PeekMessage(&m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 0u);
}

// The hook is a plain function pointer, so it reports through globals.
int hookCalls = 0;
std::uint32_t hookSawType = 0;
void CountingHook(const SDL_Event& e) {
  ++hookCalls;
  hookSawType = e.type;
}

TEST_F(EventLoopTest, HooksSeeRawEventsOnce) {
  ASSERT_TRUE(StartEvents());
  MessageRecord m{};
  // Drains events already queued, so that only the pushed event reaches the hook.
  while (PeekMessage(&m)) {
  }
  AddEventHook(&CountingHook);
  // The same hook is added twice, yet it runs once per event (hookCalls is 1 below), so a
  // duplicate add has no effect.
  AddEventHook(&CountingHook);
  hookCalls = 0;
  // The type is static so that SDL registers it only once, even if the test is run again in the
  // same process.
  static const std::uint32_t kType = SDL_RegisterEvents(1);
  SDL_Event e{};
  e.type = kType;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  // An event type with no translation yields no message, but the hook still sees it raw.
  EXPECT_FALSE(PeekMessage(&m));
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(hookSawType, kType);
  RemoveEventHook(&CountingHook);
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  // After removal, the hook no longer runs: the count stays at 1.
  EXPECT_FALSE(PeekMessage(&m));
  EXPECT_EQ(hookCalls, 1);
}

// A window on the dummy video driver whose procedure records what it gets.
std::vector<MessageRecord> received;
// Records each message and then defers to the default processing, so closing still destroys the
// window while the test sees every message in order.
MessageResult RecordingProc(WindowHandle w, unsigned message, WParam wParam, LParam lParam) {
  received.push_back({w, message, wParam, lParam});
  return DefWindowProc(w, message, wParam, lParam);
}

class NativeWindowTest : public EventLoopTest {
 protected:
  void SetUp() override {
    EventLoopTest::SetUp();
    // The SDL dummy video driver may be missing, and the whole fixture is skipped in that case.
    if (!StartVideo()) GTEST_SKIP() << "no SDL video driver";
    RegisterWindowClass("TESTCLASS", &RecordingProc);
    received.clear();
  }
};

TEST_F(NativeWindowTest, CloseRequestGoesToTheMainWindowAndDefaultProcessingDestroysIt) {
  // With kUseDefault for every size and position, the client area comes out as 640 by 480.
  const WindowHandle w = CreateNativeWindow("TESTCLASS", "test", WS_OVERLAPPEDWINDOW, kUseDefault,
                                            kUseDefault, kUseDefault, kUseDefault);
  ASSERT_NE(w, nullptr);
  int width = 0, height = 0;
  ASSERT_TRUE(GetClientSize(w, &width, &height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].message, static_cast<unsigned>(WM_GETMINMAXINFO))
      << "size limits are asked first";

  // With a window present, the close request becomes WM_CLOSE addressed to that window instead of
  // WM_QUIT. The loop skips messages that creating the window left queued.
  RequestClose();
  MessageRecord m{};
  while (PeekMessage(&m) && m.message != WM_CLOSE) {
  }
  ASSERT_EQ(m.message, static_cast<unsigned>(WM_CLOSE));
  EXPECT_EQ(m.window, w);
  received.clear();
  // Dispatching runs the window's procedure, and its default processing answers WM_CLOSE by
  // destroying the window. The procedure then gets WM_DESTROY, and the window's canvas goes with
  // it.
  DispatchMessage(m);
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0].message, static_cast<unsigned>(WM_CLOSE));
  EXPECT_EQ(received[1].message, static_cast<unsigned>(WM_DESTROY));
  EXPECT_FALSE(IsNativeWindow(w));
  EXPECT_EQ(CanvasOf(w), nullptr);
  // Messages to a window that has gone are dropped.
  received.clear();
  // SendMessage to a destroyed handle returns 0 and never calls the procedure.
  EXPECT_EQ(SendMessage(w, WM_PAINT, 0, 0), 0);
  EXPECT_TRUE(received.empty());
}

// Alt+F4 that reaches the window (no window manager took it) closes it through the default
// processing, as the close button does: the close is queued behind the key, and the window's
// procedure gets it and decides. F4 alone and other Alt keys do not close.
TEST_F(NativeWindowTest, DefaultProcessingClosesTheWindowOnAltF4) {
  struct Case {
    const char* name;
    std::vector<SDL_Scancode> keys;  // pressed in this order, let go in the reverse
    bool closes;
  };
  const Case cases[] = {
      {"F4", {SDL_SCANCODE_F4}, false},
      {"Alt+F4", {SDL_SCANCODE_LALT, SDL_SCANCODE_F4}, true},
      {"right Alt+F4", {SDL_SCANCODE_RALT, SDL_SCANCODE_F4}, true},
      {"Alt+X", {SDL_SCANCODE_LALT, SDL_SCANCODE_X}, false},
      {"F10", {SDL_SCANCODE_F10}, false},
      {"Control+Alt+F4", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_F4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearKeyState();
    const WindowHandle w = CreateNativeWindow("TESTCLASS", "test", WS_OVERLAPPEDWINDOW, kUseDefault,
                                              kUseDefault, kUseDefault, kUseDefault);
    ASSERT_NE(w, nullptr);
    // Pushed key events carry this SDL window id, so the loop routes them to this window.
    const std::uint32_t id = SDL_GetWindowID(SdlWindowOf(w));
    MessageRecord m{};
    // Drains the messages from window creation, so received holds only what the keys produce.
    while (PeekMessage(&m)) {
    }
    received.clear();
    std::vector<SDL_Event> events;
    // Keys are pressed in order and released in reverse, so in Alt+F4 the F4 press comes while Alt
    // is down.
    for (SDL_Scancode key : c.keys) events.push_back(KeyEvent(true, key));
    for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key)
      events.push_back(KeyEvent(false, *key));
    for (SDL_Event& e : events) {
      e.key.windowID = id;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // The loop translates and dispatches each message as a program's loop would. The close that
    // default processing queues for Alt+F4 is picked up by this same loop.
    while (PeekMessage(&m)) {
      TranslateMessage(m);
      DispatchMessage(m);
    }
    std::vector<unsigned> messages;
    for (const MessageRecord& r : received) messages.push_back(r.message);
    const auto close = std::find(messages.begin(), messages.end(), WM_CLOSE);
    EXPECT_EQ(close != messages.end(), c.closes);
    EXPECT_EQ(IsNativeWindow(w), !c.closes);
    if (c.closes) {
      ASSERT_EQ(std::count(messages.begin(), messages.end(), WM_CLOSE), 1);
      // WM_CLOSE must come right after the WM_SYSKEYDOWN for F4, because it is queued behind that
      // key, and WM_DESTROY must come right after the close.
      ASSERT_NE(close, messages.begin());
      const MessageRecord& before =
          received[static_cast<std::size_t>(close - messages.begin()) - 1];
      EXPECT_EQ(before.message, static_cast<unsigned>(WM_SYSKEYDOWN));
      EXPECT_EQ(before.wParam, static_cast<WParam>(VK_F4));
      ASSERT_NE(close + 1, messages.end());
      EXPECT_EQ(close[1], static_cast<unsigned>(WM_DESTROY));
    } else {
      // Windows that did not close are destroyed here, so each case starts with a fresh window.
      EXPECT_TRUE(DestroyNativeWindow(w));
    }
    while (PeekMessage(&m)) {
    }
  }
}

TEST_F(NativeWindowTest, CanvasShowRequestsCoalesce) {
  const WindowHandle w = CreateNativeWindow("TESTCLASS", "test", 0, kUseDefault, kUseDefault,
                                            kUseDefault, kUseDefault);
  ASSERT_NE(w, nullptr);
  Canvas* canvas = CanvasOf(w);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(CanvasOf(nullptr), nullptr);
  MessageRecord m{};
  while (PeekMessage(&m)) {
  }
  // Fifty show requests before the queue is read must leave a single pending request. A rectangle
  // wholly outside the canvas adds none.
  for (int i = 0; i < 50; ++i) canvas->Show({i, i, i + 10, i + 10});
  canvas->Show({700, 500, 800, 600});  // outside the canvas: nothing to show
  SDL_PumpEvents();
  const auto show = ShowEventType();
  // SDL_PeepEvents with SDL_PEEKEVENT and no buffer counts the queued events of that type without
  // removing them.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, show, show), 1) << "one request in the queue";
  while (PeekMessage(&m)) {
  }
  // Reading the queue handles the pending request, so none remains.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, show, show), 0);
  // Once shown, the next change asks again.
  canvas->Show({0, 0, 1, 1});
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, show, show), 1);
  EXPECT_TRUE(DestroyNativeWindow(w));
  // A second destroy of the same handle fails.
  EXPECT_FALSE(DestroyNativeWindow(w));
  while (PeekMessage(&m)) {
  }
}

TEST_F(NativeWindowTest, WindowBoundsItsSizeThroughTheMinMaxAnswer) {
  struct Limit {
    // Answers the size query by writing a maximum of 320 by 200 into the MinMaxInfo that lParam
    // points to. The default 640 by 480 size is then held to that bound, and SDL's maximum window
    // size is set to it.
    static MessageResult Proc(WindowHandle w, unsigned message, WParam wParam, LParam lParam) {
      if (message == WM_GETMINMAXINFO)
        reinterpret_cast<MinMaxInfo*>(lParam)->maxTrackSize = {320, 200};
      return DefWindowProc(w, message, wParam, lParam);
    }
  };
  RegisterWindowClass("LIMITCLASS", &Limit::Proc);
  const WindowHandle w = CreateNativeWindow("LIMITCLASS", "limit", WS_OVERLAPPEDWINDOW, kUseDefault,
                                            kUseDefault, kUseDefault, kUseDefault);
  ASSERT_NE(w, nullptr);
  int width = 0, height = 0;
  GetClientSize(w, &width, &height);
  EXPECT_LE(width, 320);
  EXPECT_LE(height, 200);
  int maxW = 0, maxH = 0;
  SDL_GetWindowMaximumSize(SdlWindowOf(w), &maxW, &maxH);
  EXPECT_EQ(maxW, 320);
  EXPECT_EQ(maxH, 200);
  DestroyNativeWindow(w);
}

TEST_F(NativeWindowTest, UnknownClassCreatesNothing) {
  // An unknown class name creates nothing. A duplicate or null class name is refused at
  // registration.
  EXPECT_EQ(CreateNativeWindow("NOSUCHCLASS", "x", 0, 0, 0, 10, 10), nullptr);
  EXPECT_FALSE(RegisterWindowClass("TESTCLASS", &RecordingProc)) << "registered already";
  EXPECT_FALSE(RegisterWindowClass(nullptr, &RecordingProc));
}

// What loading before the loop checks: a close request is seen before the loop runs, and stays queued
// for the loop to deliver.
TEST(LoadCancelTest, ClosePendingSeesARequestAndLeavesItQueued) {
  // This test has no fixture, so it resets the queue itself, at both start and end.
  ResetMessageQueueForTesting();
  EXPECT_FALSE(ClosePending());
  RequestClose();
  EXPECT_TRUE(ClosePending());
  // ClosePending only looks: asking twice still gives true. Only PeekMessage takes the request off
  // the queue, after which ClosePending is false.
  EXPECT_TRUE(ClosePending());
  MessageRecord m{};
  ASSERT_TRUE(PeekMessage(&m));  // no window: the request ends the loop
  EXPECT_EQ(m.message, static_cast<unsigned>(WM_QUIT));
  EXPECT_FALSE(ClosePending());
  ResetMessageQueueForTesting();
}

}  // namespace
}  // namespace oru
