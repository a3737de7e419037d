// The Win32 back end of the full-screen display. Exclusive 8-bit display modes are emulated on
// current Windows and absent under Wine, so full screen is a borderless window over the whole
// monitor that shows the 640 x 480 picture at the largest whole-number scale, centred on black,
// as the Linux back end does.
#include <memory>

#include "oru/platform/display.h"
#include "oru/platform/display_internal.h"
#include "oru/platform/native_window.h"
#include "oru/platform/win32/win32_window_internal.h"

#include "oru/platform/win32/windows_internal.h"

namespace oru {
namespace {

class Win32Display : public WindowFullScreen {
 protected:
  bool CoverScreen(WindowHandle window) override {
    HWND hwnd = HwndOf(window);
    if (!hwnd) return false;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
    savedPlacement_.length = sizeof savedPlacement_;
    if (!GetWindowPlacement(hwnd, &savedPlacement_)) return false;
    savedStyle_ = GetWindowLongPtrW(hwnd, GWL_STYLE);
    savedExStyle_ = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, (savedStyle_ & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
    const RECT& r = monitor.rcMonitor;
    if (!SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                      SWP_FRAMECHANGED | SWP_SHOWWINDOW)) {
      SetWindowLongPtrW(hwnd, GWL_STYLE, savedStyle_);
      SetWindowPlacement(hwnd, &savedPlacement_);
      return false;
    }
    SetActivationHook(&WindowActivated);
    return true;
  }

  void UncoverScreen(WindowHandle window) override {
    if (HWND hwnd = HwndOf(window)) {
      SetWindowLongPtrW(hwnd, GWL_STYLE, savedStyle_);
      SetWindowLongPtrW(hwnd, GWL_EXSTYLE, savedExStyle_);
      SetWindowPlacement(hwnd, &savedPlacement_);
      SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    }
  }

  bool ScaleWholeNumbers(WindowHandle window, int width, int height, bool on) override {
    if (on && (!HwndOf(window) || width != 640 || height != 480)) return false;
    SetIntegerScale(window, on);
    return true;
  }

 private:
  WINDOWPLACEMENT savedPlacement_{};
  LONG_PTR savedStyle_ = 0;
  LONG_PTR savedExStyle_ = 0;
};

}  // namespace

std::unique_ptr<Display> CreateSystemDisplay() {
  if (PrimaryThreadId() == 0) return nullptr;
  return std::make_unique<Win32Display>();
}

WindowHandle GetActiveWindow() {
  if (WindowHandle w = WindowFromHwnd(::GetActiveWindow())) return w;
  return MainNativeWindow();
}

}  // namespace oru
