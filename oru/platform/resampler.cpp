// The length of a converted sound, the same whichever converter the back end uses.
#include "oru/platform/resampler.h"

#include <algorithm>

namespace oru {

std::uint64_t ConvertedFrames(std::uint64_t frames, int inRate, int outRate) {
  if (inRate <= 0 || outRate <= 0) return 0;
  return std::max<std::uint64_t>(
      1, frames * static_cast<std::uint64_t>(outRate) / static_cast<std::uint64_t>(inRate));
}

}  // namespace oru
