// What every back end keeps for a native window, and the process's list of them: the window's
// procedure, styles, open state and canvas. A back end's NativeWindow derives from WindowRecord
// and adds the system's own parts; the calls that need nothing more (native_window_records.cpp)
// are written once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oru/platform/canvas.h"
#include "oru/platform/messages.h"
#include "oru/platform/native_window.h"
#include "oru/platform/window_canvas_internal.h"

namespace oru {

struct WindowRecord {
  WindowProc proc = nullptr;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  bool open = false;
  bool destroying = false;
  WindowCanvas canvas;
};

// The back end's lookup: the record of an open window, null for a closed or unknown handle.
WindowRecord* OpenWindowRecord(WindowHandle handle);

// Window records live until the process ends, so handles stay unique and a canvas pointer handed
// to another thread never dangles. The list is read by other threads (CanvasOf).
template <class Window>
struct WindowList {
  std::mutex mutex;
  std::vector<std::unique_ptr<Window>> all;
  std::map<std::string, WindowProc> classes;

  static WindowList& Get() {
    static WindowList* const list = new WindowList;
    return *list;
  }

  // The procedure registered for a class name, or null.
  WindowProc ClassProc(const char* className) {
    std::lock_guard lock(mutex);
    auto it = className ? classes.find(className) : classes.end();
    return it == classes.end() ? nullptr : it->second;
  }

  // The start of CreateNativeWindow on every system: the procedure of className's class, null
  // for an unknown class or when the window services cannot start (StartVideo); a width or
  // height left to the default (kUseDefault, or not positive) becomes the canvas's.
  WindowProc ProcForNewWindow(const char* className, int* width, int* height) {
    const WindowProc proc = ClassProc(className);
    if (!proc || !StartVideo()) return nullptr;
    if (*width == kUseDefault || *width <= 0) *width = Canvas::kWidth;
    if (*height == kUseDefault || *height <= 0) *height = Canvas::kHeight;
    return proc;
  }

  Window* Add(std::unique_ptr<Window> record) {
    std::lock_guard lock(mutex);
    record->open = true;
    record->canvas.open = true;
    all.push_back(std::move(record));
    return all.back().get();
  }

  // The open window a handle names, or null.
  Window* Open(WindowHandle handle) {
    if (!handle) return nullptr;
    return FirstOpen([handle](const Window& w) { return &w == handle; });
  }

  // The first open window that matches, in the order they were made.
  template <class Match>
  Window* FirstOpen(Match match) {
    std::lock_guard lock(mutex);
    for (const auto& w : all)
      if (w->open && match(*w)) return w.get();
    return nullptr;
  }

  // From now on the handle names no window, for every thread.
  void Close(Window* w) {
    std::lock_guard lock(mutex);
    w->open = false;
    w->canvas.open = false;
  }
  // The first half of DestroyNativeWindow on every system: the procedure sees WM_DESTROY while
  // the window is still open, then the handle names no window. False for a window that is not
  // open or is being destroyed already (a procedure destroying its window from WM_DESTROY); the
  // back end frees the system's window after a true.
  bool BeginDestroy(Window* w) {
    if (!w || w->destroying) return false;
    w->destroying = true;
    SendMessage(w, WM_DESTROY, 0, 0);
    Close(w);
    return true;
  }
};

// The end of CreateNativeWindow on every system, once the back end has added the record and
// made the system's window: the procedure sees WM_CREATE (an answer of -1 destroys the window
// again and gives null), then WM_SIZE with the client size. Returns the window.
WindowHandle AnnounceCreatedWindow(WindowHandle window);

}  // namespace oru
