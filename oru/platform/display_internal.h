// What the back ends' full-screen displays share.
#pragma once

#include <atomic>

#include "oru/platform/display.h"

namespace oru {

// Game thread (under the owner's frame lock): converts rect of the visible picture through its
// palette into window's canvas and asks for it to be shown. The picture is read through its own
// storage, so a lost primary still shows what it holds.
void ShowPictureOnCanvas(WindowHandle window, const DisplaySurface& primary, const Rect& rect);

// A full screen that is the game's own window made to cover the screen, showing the picture
// through the window's canvas at a whole-number scale: the order of taking the window over and
// giving it back, the mode, and the surfaces lost while the window is minimised or inactive.
// The back end fills in the hooks with the system's window calls.
class WindowFullScreen : public Display {
 public:
  ~WindowFullScreen() override;
  int SetCooperativeLevel(WindowHandle window, int flags) override;
  int SetDisplayMode(int width, int height, int bits) override;
  int RestoreDisplayMode() override;
  bool CanRestore() override { return !minimised_.load(); }
  // Game thread (under the owner's frame lock): the changed part of the picture goes into the
  // window's canvas, which the primary thread shows.
  void OnShown(const DisplaySurface& primary, const Rect& rect) override;

 protected:
  // The back end's window events for window, primary thread: a minimised or inactive taken
  // window loses the surfaces, which come back once it is shown again.
  static void WindowActivated(WindowHandle window, bool active, bool minimised);
  // The display whose window is taken, or null.
  static WindowFullScreen* Current() { return current; }

  // Keeps what the window looks like (place, size, frame) and makes it cover the screen, with
  // the window events reaching WindowActivated from then on. False leaves the window as it was.
  virtual bool CoverScreen(WindowHandle window) = 0;
  // Gives the window back as CoverScreen found it.
  virtual void UncoverScreen(WindowHandle window) = 0;
  // Shows the window's width x height picture at the largest whole-number scale (on) or back as
  // it was (off); false when the window cannot show such a mode.
  virtual bool ScaleWholeNumbers(WindowHandle window, int width, int height, bool on) = 0;

 private:
  // The display whose window is taken; the window events go to it.
  static inline std::atomic<WindowFullScreen*> current{nullptr};
  std::atomic<bool> minimised_{false};
  WindowHandle modeWindow_ = nullptr;
};

}  // namespace oru
