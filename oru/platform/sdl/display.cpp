// The SDL back end of the full-screen display: desktop full screen with a 640 x 480 logical
// size, the visible picture shown through the window's canvas, and the active window.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "oru/platform/canvas.h"
#include "oru/platform/display.h"
#include "oru/platform/display_internal.h"
#include "oru/platform/event_loop.h"
#include "oru/platform/native_window.h"
#include "oru/platform/sdl/sdl_window_internal.h"

namespace oru {

namespace {

class SdlDisplay : public WindowFullScreen {
 protected:
  bool CoverScreen(WindowHandle window) override {
    SDL_Window* w = SdlWindowOf(window);
    if (!w) return false;
    SDL_GetWindowPosition(w, &savedX_, &savedY_);
    SDL_GetWindowSize(w, &savedWidth_, &savedHeight_);
    // A window limited to its 640 x 480 client area cannot cover the screen; the limit comes
    // back with the window.
    SDL_GetWindowMaximumSize(w, &savedMaxWidth_, &savedMaxHeight_);
    SDL_SetWindowMaximumSize(w, 16384, 16384);
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      if (savedMaxWidth_ > 0 && savedMaxHeight_ > 0)
        SDL_SetWindowMaximumSize(w, savedMaxWidth_, savedMaxHeight_);
      return false;
    }
    sdlId_ = SDL_GetWindowID(w);
    AddEventHook(&OnEvent);
    return true;
  }

  void UncoverScreen(WindowHandle window) override {
    if (SDL_Window* w = SdlWindowOf(window)) {
      SDL_SetWindowFullscreen(w, 0);
      if (savedMaxWidth_ > 0 && savedMaxHeight_ > 0)
        SDL_SetWindowMaximumSize(w, savedMaxWidth_, savedMaxHeight_);
      SDL_SetWindowSize(w, savedWidth_, savedHeight_);
      SDL_SetWindowPosition(w, savedX_, savedY_);
    }
  }

  bool ScaleWholeNumbers(WindowHandle window, int width, int height, bool on) override {
    SDL_Renderer* renderer = SdlRendererOf(window);
    if (!renderer) return false;
    // Off, the window keeps its 640 x 480 logical size; only the whole-number scaling goes.
    if (on) {
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
      if (SDL_RenderSetLogicalSize(renderer, width, height) != 0) return false;
    }
    SDL_RenderSetIntegerScale(renderer, on ? SDL_TRUE : SDL_FALSE);
    return true;
  }

 private:
  static void OnEvent(const SDL_Event& e) {
    auto* self = static_cast<SdlDisplay*>(Current());
    if (!self || e.type != SDL_WINDOWEVENT || e.window.windowID != self->sdlId_) return;
    switch (e.window.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
        WindowActivated(self->TakenWindow(), false, true);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        WindowActivated(self->TakenWindow(), false, false);
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        WindowActivated(self->TakenWindow(), true, false);
        break;
      default:
        break;
    }
  }

  std::uint32_t sdlId_ = 0;
  int savedX_ = 0, savedY_ = 0, savedWidth_ = 640, savedHeight_ = 480;
  int savedMaxWidth_ = 0, savedMaxHeight_ = 0;
};

}  // namespace

std::unique_ptr<Display> CreateSystemDisplay() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
  return std::make_unique<SdlDisplay>();
}

WindowHandle GetActiveWindow() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    if (SDL_Window* focus = SDL_GetKeyboardFocus())
      if (WindowHandle w = WindowFromSdlId(SDL_GetWindowID(focus))) return w;
  }
  return MainNativeWindow();
}

}  // namespace oru
