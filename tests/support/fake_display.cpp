// FakeDisplay: the test display, which records its calls and fails the steps it is told to.
#include "tests/support/fake_display.h"

#include <string>

namespace oru {

// Every call is recorded first, even one made to fail; kCooperativeLevel fails only the exclusive
// full-screen request, returning 0, so every other level still reaches the base class.
int FakeDisplay::SetCooperativeLevel(WindowHandle window, int flags) {
  calls.push_back("cooperative " + std::to_string(flags));
  if (flags == kExclusiveFullScreen && (failing & kCooperativeLevel)) return 0;
  return Display::SetCooperativeLevel(window, flags);
}

int FakeDisplay::SetDisplayMode(int width, int height, int bits) {
  calls.push_back("mode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                  std::to_string(bits));
  // A failing mode returns 0 before the base class is asked, so modeSet keeps whatever it held
  // before.
  if (failing & kDisplayMode) return 0;
  const int ok = Display::SetDisplayMode(width, height, bits);
  // modeSet follows the base class's result, so a mode the base refuses reads as not set.
  modeSet = ok != 0;
  return ok;
}

int FakeDisplay::RestoreDisplayMode() {
  calls.push_back("restore mode");
  // modeSet is cleared before the base class is asked, whatever that call returns.
  modeSet = false;
  return Display::RestoreDisplayMode();
}

std::unique_ptr<DisplaySurface> FakeDisplay::CreatePrimary(int backBufferCount) {
  calls.push_back("primary");
  if (failing & kPrimary) return nullptr;
  // kPrimary makes the primary fail outright; kBackBuffer still makes one but asks the base class
  // for zero back buffers.
  return Display::CreatePrimary((failing & kBackBuffer) ? 0 : backBufferCount);
}

std::unique_ptr<DisplaySurface> FakeDisplay::CreateOffScreen(int width, int height) {
  calls.push_back("off-screen " + std::to_string(width) + "x" + std::to_string(height));
  if (failing & kOffScreen) return nullptr;
  return Display::CreateOffScreen(width, height);
}

std::unique_ptr<DisplayPalette> FakeDisplay::CreatePalette(const PaletteEntry* entries) {
  calls.push_back("palette");
  if (failing & kPalette) return nullptr;
  return Display::CreatePalette(entries);
}

std::unique_ptr<DisplayClipper> FakeDisplay::CreateClipper() {
  calls.push_back("clipper");
  if (failing & kClipper) return nullptr;
  return Display::CreateClipper();
}

// Lock refusals go by surface kind; a surface of any other kind, such as the primary, may always
// be locked.
bool FakeDisplay::AllowLock(const DisplaySurface& surface) {
  if (surface.GetKind() == DisplaySurface::kBackBuffer) return !(failing & kLockBackBuffer);
  if (surface.GetKind() == DisplaySurface::kOffScreen) return !(failing & kLockOffScreen);
  return true;
}

// Only the changed rectangle is kept; which surface showed it is not recorded.
void FakeDisplay::OnShown(const DisplaySurface& /*primary*/, const Rect& rect) {
  shown.push_back(rect);
}
}  // namespace oru
