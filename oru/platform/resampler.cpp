// What conversion does alike whichever converter the back end has (ConvertRate): the length of
// the converted sound, the checks, and sounds that keep their rate.
#include "oru/platform/resampler.h"

#include <algorithm>
#include <climits>
#include <new>

#include "oru/platform/backend_internal.h"

namespace oru {

std::uint64_t ConvertedFrames(std::uint64_t frames, int inRate, int outRate) {
  if (inRate <= 0 || outRate <= 0) return 0;
  return std::max<std::uint64_t>(
      1, frames * static_cast<std::uint64_t>(outRate) / static_cast<std::uint64_t>(inRate));
}

bool Resample(const float* in, std::uint64_t frames, int channels, int inRate, int outRate,
              std::vector<float>* out) {
  if (in == nullptr || frames == 0 || channels <= 0 || !CanResample(inRate, outRate)) return false;
  const std::uint64_t outFrames = ConvertedFrames(frames, inRate, outRate);
  // A converter counts frames in a long.
  if (frames > LONG_MAX || outFrames > LONG_MAX) return false;
  std::vector<float> converted;
  try {
    converted.assign(outFrames * static_cast<std::uint64_t>(channels), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (inRate == outRate) {
    std::copy(in, in + frames * static_cast<std::uint64_t>(channels), converted.begin());
  } else if (!ConvertRate(in, frames, channels, inRate, outRate, converted.data(), outFrames)) {
    return false;
  }
  out->swap(converted);
  return true;
}

}  // namespace oru
