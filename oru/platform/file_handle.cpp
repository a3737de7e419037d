// What FileHandle does the same on every system: its move. The back end does the rest (files.h,
// backend_internal.h).
#include "oru/platform/files.h"

namespace oru {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    native_ = other.native_;
    other.native_ = kNone;
  }
  return *this;
}

}  // namespace oru
