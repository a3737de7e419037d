// RunGame: the order of Load, Frame, Paint and Close, the frame limit, the ways a run ends
// (Quit, Escape, the close button, a close signal), headless runs, and the threads each step
// runs on.
#include "oru/game_loop/game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "oru/graphics/colour_conversion.h"
#include "oru/graphics/keyed_sprite.h"
#include "oru/platform/event_loop.h"
#include "oru/platform/keys.h"
#include "oru/platform/threads.h"
#include "tests/support/test_system.h"

namespace oru {
namespace {

// What a game throws from one of its steps.
struct Thrown {
  const char* step = "";  // "Load", "Frame", "Paint" or "Close"; "" throws nothing
  bool standard = true;   // a std::runtime_error, else an int
};

// Records what RunGame asked of it; what it does in a frame is up to each test.
class RecordingGame : public Game {
 public:
  bool Load(GameContext& context) override {
    steps.push_back("load");
    loadThread = CurrentThreadId();
    loadWindow = context.Window();
    if (onLoad) onLoad(context);
    MaybeThrow("Load");
    return loads;
  }
  void Frame(GameContext& context) override {
    frameNumbers.push_back(context.FrameNumber());
    frameThread = CurrentThreadId();
    if (onFrame) onFrame(context);
    if (context.FrameNumber() == 1) MaybeThrow("Frame");
  }
  // A late frame is not painted, so the first Paint throws, whichever frame it is.
  void Paint(GameContext& context) override {
    ++paints;
    Game::Paint(context);
    MaybeThrow("Paint");
  }
  void Close(GameContext& context) override {
    steps.push_back("close");
    closeThread = CurrentThreadId();
    if (onClose) onClose(context);
    MaybeThrow("Close");
  }

  bool loads = true;
  Thrown thrown;
  std::function<void(GameContext&)> onLoad, onFrame, onClose;
  std::vector<std::string> steps;
  std::vector<std::uint64_t> frameNumbers;
  int paints = 0;
  std::uint32_t loadThread = 0, frameThread = 0, closeThread = 0;
  WindowHandle loadWindow = nullptr;

 private:
  void MaybeThrow(std::string_view step) const {
    if (step != thrown.step) return;
    if (thrown.standard) throw std::runtime_error("the bridge fell\nfake line");
    throw 42;
  }
};

GameSettings Headless(std::uint64_t frames) {
  GameSettings settings;
  settings.caption = "run-game-test";
  settings.headless = true;
  settings.frames = frames;
  return settings;
}

GameSettings Windowed(std::uint64_t frames) {
  GameSettings settings = Headless(frames);
  settings.headless = false;
  settings.frameMs = 1;
  return settings;
}

TEST(RunGameTest, HeadlessRunsTheFramesInOrderOnTheCallingThread) {
  RecordingGame game;
  EXPECT_EQ(RunGame(Headless(5), game), 0);
  EXPECT_EQ(game.steps, (std::vector<std::string>{"load", "close"}));
  EXPECT_EQ(game.frameNumbers, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(game.paints, 5);  // no pacing, so no frame is late
  EXPECT_EQ(game.loadWindow, nullptr);
  EXPECT_EQ(game.frameThread, CurrentThreadId());
  EXPECT_EQ(game.closeThread, CurrentThreadId());
}

TEST(RunGameTest, QuitEndsTheRunAfterThatFrameWithItsCode) {
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    RecordingGame game;
    game.onFrame = [](GameContext& g) {
      if (g.FrameNumber() == 2) g.Quit(7);
    };
    EXPECT_EQ(RunGame(headless ? Headless(1000) : Windowed(1000), game), 7);
    EXPECT_EQ(game.frameNumbers.size(), 3u);
    EXPECT_EQ(game.steps, (std::vector<std::string>{"load", "close"}));
  }
}

TEST(RunGameTest, AFailedLoadRunsNoFrameButStillCloses) {
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    RecordingGame game;
    game.loads = false;
    EXPECT_EQ(RunGame(headless ? Headless(10) : Windowed(10), game), 1);
    EXPECT_TRUE(game.frameNumbers.empty());
    EXPECT_EQ(game.steps, (std::vector<std::string>{"load", "close"}));
  }
}

// Windowed, the frames run on a thread of their own; Load and Close on the caller's, with the
// window there.
TEST(RunGameTest, WindowedFramesRunOnTheGameThreadUpToTheLimit) {
  RecordingGame game;
  EXPECT_EQ(RunGame(Windowed(4), game), 0);
  EXPECT_EQ(game.frameNumbers, (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_NE(game.loadWindow, nullptr);
  EXPECT_EQ(game.loadThread, CurrentThreadId());
  EXPECT_EQ(game.closeThread, CurrentThreadId());
  EXPECT_NE(game.frameThread, CurrentThreadId());
  EXPECT_NE(game.frameThread, 0u);
}

// Each way a player or the system ends a windowed run, sent from inside a frame; the limit is
// only a backstop, far beyond where the run should have ended.
TEST(RunGameTest, EscapeTheCloseButtonAndCloseRequestsEndAWindowedRun) {
  constexpr std::uint64_t kBackstop = 3000;
  struct Case {
    const char* name;
    bool escapeQuits;
    void (*send)(WindowHandle window);
    bool ends;
  };
  const Case cases[] = {
      {"Escape", true, [](WindowHandle w) { PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 0); }, true},
      {"Escape switched off", false,
       [](WindowHandle w) { PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 0); }, false},
      {"close button", true, [](WindowHandle w) { PostMessage(w, WM_CLOSE, 0, 0); }, true},
      {"close request (Ctrl+C)", true, [](WindowHandle) { RequestClose(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingGame game;
    game.onFrame = [&c](GameContext& g) {
      if (g.FrameNumber() == 1) c.send(g.Window());
    };
    GameSettings settings = Windowed(kBackstop);
    settings.escapeQuits = c.escapeQuits;
    EXPECT_EQ(RunGame(settings, game), 0);
    EXPECT_EQ(game.steps, (std::vector<std::string>{"load", "close"}));
    if (c.ends) {
      EXPECT_LT(game.frameNumbers.size(), kBackstop);
    } else {
      EXPECT_EQ(game.frameNumbers.size(), kBackstop);
    }
  }
}

// SIGTERM and SIGINT sent to the process become a close request: the run ends in order instead
// of the process ending.
TEST(RunGameTest, ACloseSignalEndsAHeadlessRunInOrder) {
  if (!test::HasPosixSignals()) GTEST_SKIP() << "no POSIX signals on this system";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    RecordingGame game;
    bool sent = false;
    game.onFrame = [&](GameContext&) {
      if (!sent) sent = test::SignalThisProcess(signal);
      // The signal thread turns it into a close request; give it time without busy-spinning.
      std::this_thread::yield();
    };
    // No frame limit that could end the run instead: only the close request can.
    EXPECT_EQ(RunGame(Headless(0), game), 0);
    EXPECT_TRUE(sent);
    EXPECT_EQ(game.steps, (std::vector<std::string>{"load", "close"}));
  }
}

// The default Paint composes the backdrop and the scene into the screen.
TEST(RunGameTest, TheDefaultPaintComposesBackdropAndScene) {
  class Painter : public Game {
   public:
    bool Load(GameContext& g) override {
      g.backdrop.Fill(0);
      sprite.Create(8, 8);
      sprite.Fill(kConvertedTransparentIndex);
      sprite.FillRectIndex(Rect{2, 2, 6, 6}, 40);
      PrepareSprite(sprite);
      sprite.SetPosition(100, 50);
      g.scene.AddChild(&sprite);
      return true;
    }
    void Frame(GameContext& g) override {
      if (g.FrameNumber() == 2) {
        seen[0] = g.screen.PixelAt(100, 50);  // a keyed corner: the backdrop shows
        seen[1] = g.screen.PixelAt(103, 53);
      }
    }
    Surface sprite;
    int seen[2] = {-2, -2};
  } game;
  EXPECT_EQ(RunGame(Headless(3), game), 0);
  EXPECT_EQ(game.seen[0], 0);
  EXPECT_EQ(game.seen[1], game.sprite.PixelAt(3, 3));
  EXPECT_NE(game.seen[1], 0);
}

// The lines of text that name the run (its caption), as RunGame's messages do.
std::vector<std::string> RunLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (text.compare(start, 14, "run-game-test:") == 0)
      lines.push_back(text.substr(start, end - start));
  return lines;
}

// An exception from any of the game's steps ends the run with kGameThrew and one line naming it,
// with or without a window, and Close still runs exactly once, also when it is what threw.
TEST(RunGameTest, AGameExceptionEndsTheRunWithOneLineAndStillCloses) {
  // Each run but Close's is ended by its exception; the frame limit is only a backstop there.
  struct Case {
    Thrown thrown;
    std::uint64_t limit;
    std::size_t frames;  // frames begun before the run ended; 0: not checked
  };
  const Case cases[] = {
      {{"Load", true}, 3000, 0},   {{"Load", false}, 3000, 0}, {{"Frame", true}, 3000, 2},
      {{"Frame", false}, 3000, 2}, {{"Paint", true}, 3000, 0}, {{"Paint", false}, 3000, 0},
      {{"Close", true}, 5, 5},     {{"Close", false}, 5, 5},
  };
  for (const bool headless : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(headless ? "headless, " : "windowed, ") + c.thrown.step +
                   (c.thrown.standard ? " throws a std::exception" : " throws an int"));
      RecordingGame game;
      game.thrown = c.thrown;
      testing::internal::CaptureStderr();
      const int code = RunGame(headless ? Headless(c.limit) : Windowed(c.limit), game);
      const std::vector<std::string> lines = RunLines(testing::internal::GetCapturedStderr());
      EXPECT_EQ(code, kGameThrew);
      EXPECT_EQ(game.steps, (std::vector<std::string>{"load", "close"}));
      if (c.thrown.step == std::string_view("Load")) {
        EXPECT_TRUE(game.frameNumbers.empty());
      } else if (c.frames != 0) {
        EXPECT_EQ(game.frameNumbers.size(), c.frames);
      } else {
        EXPECT_LT(game.frameNumbers.size(), c.limit);
      }
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.thrown.step), std::string::npos) << lines[0];
      // The message's own newline is escaped: one line, whatever what() holds.
      EXPECT_NE(
          lines[0].find(c.thrown.standard ? "the bridge fell\\nfake line" : "unknown exception"),
          std::string::npos)
          << lines[0];
    }
  }
}

// Quit in Load ends the run with its code before any frame runs.
TEST(RunGameTest, QuitInLoadEndsTheRunBeforeAnyFrame) {
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    RecordingGame game;
    game.onLoad = [](GameContext& g) { g.Quit(7); };
    EXPECT_EQ(RunGame(headless ? Headless(1000) : Windowed(1000), game), 7);
    EXPECT_TRUE(game.frameNumbers.empty());
    EXPECT_EQ(game.steps, (std::vector<std::string>{"load", "close"}));
  }
}

// Set off from inside a run's frame: the signals' handler records what arrived.
volatile std::sig_atomic_t lastSignal = 0;
void RecordSignal(int signal) { lastSignal = signal; }

// The close signals are the run's only while it lasts: afterwards each has the handler and the
// blocking it had before, and one that arrives reaches the handler installed before the run.
TEST(RunGameTest, TheCloseSignalsAreAsBeforeOnceTheRunEnds) {
  if (!test::HasPosixSignals()) GTEST_SKIP() << "no POSIX signals on this system";
  // SIGINT, SIGTERM, SIGHUP: the program blocks the last, not the others, and each must come
  // back as it was.
  const std::vector<int> signals = test::CloseSignals();
  const int blocked = signals.back();
  std::vector<test::SignalState> original;
  for (const int signal : signals) original.push_back(test::SignalStateOf(signal));
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    std::vector<test::SignalState> before, after;
    for (const int signal : signals) {
      test::SetSignalState(signal, {&RecordSignal, signal == blocked});
      before.push_back(test::SignalStateOf(signal));
    }
    RecordingGame game;
    EXPECT_EQ(RunGame(headless ? Headless(3) : Windowed(3), game), 0);
    for (const int signal : signals) after.push_back(test::SignalStateOf(signal));
    EXPECT_EQ(after, before);
    for (const int signal : signals) {
      if (signal == blocked) continue;
      SCOPED_TRACE(signal);
      lastSignal = 0;
      // Handled before raise returns when it is not blocked.
      ASSERT_TRUE(test::SignalThisThread(signal));
      EXPECT_EQ(lastSignal, signal);
      // Sent to the process, as from a terminal: a thread that does not block it runs the handler.
      lastSignal = 0;
      ASSERT_TRUE(test::SignalThisProcess(signal));
      for (int i = 0; i < 10000 && lastSignal == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(lastSignal, signal);
    }
  }
  for (std::size_t i = 0; i < signals.size(); ++i) test::SetSignalState(signals[i], original[i]);
}

// RunGame runs one game at a time, on the primary thread; anything else is refused with one
// line saying why, and nothing of the game runs.
TEST(RunGameTest, ASecondRunOrARunOffThePrimaryThreadIsRefused) {
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "windowed");
    const GameSettings settings = headless ? Headless(3) : Windowed(3);
    RecordingGame refused;
    int code = -100;
    testing::internal::CaptureStderr();
    std::thread([&] { code = RunGame(settings, refused); }).join();
    std::vector<std::string> lines = RunLines(testing::internal::GetCapturedStderr());
    EXPECT_EQ(code, kRunGameRefused);
    EXPECT_TRUE(refused.steps.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("primary thread"), std::string::npos) << lines[0];

    // While a run goes on: from another thread (during a frame), and from the primary thread
    // itself (inside Load and Close).
    struct Case {
      const char* where;
      const char* reason;
    };
    const Case cases[] = {
        {"another thread", "primary thread"},
        {"Load", "another game is running"},
        {"Close", "another game is running"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      RecordingGame outer, inner;
      int innerCode = -100;
      const std::string_view where = c.where;
      outer.onFrame = [&](GameContext& g) {
        if (where == "another thread" && g.FrameNumber() == 1)
          std::thread([&] { innerCode = RunGame(Headless(3), inner); }).join();
      };
      outer.onLoad = [&](GameContext&) {
        if (where == "Load") innerCode = RunGame(Headless(3), inner);
      };
      outer.onClose = [&](GameContext&) {
        if (where == "Close") innerCode = RunGame(Headless(3), inner);
      };
      testing::internal::CaptureStderr();
      EXPECT_EQ(RunGame(settings, outer), 0);
      lines = RunLines(testing::internal::GetCapturedStderr());
      EXPECT_EQ(outer.frameNumbers.size(), 3u);
      EXPECT_EQ(outer.steps, (std::vector<std::string>{"load", "close"}));
      EXPECT_EQ(innerCode, kRunGameRefused);
      EXPECT_TRUE(inner.steps.empty());
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
  }
}

}  // namespace
}  // namespace oru
