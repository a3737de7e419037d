// Sample-rate conversion through libsamplerate.
//
// The medium sinc converter (about 97 dB of signal to noise over 90 % of the narrower band) is
// far beyond what the game's effects need, and converts a second of sound in a few
// milliseconds; the best one costs several times that for no audible gain.
#include "oru/platform/resampler.h"

#include <samplerate.h>

#include "oru/platform/backend_internal.h"

namespace oru {

bool CanResample(int inRate, int outRate) {
  if (inRate <= 0 || outRate <= 0) return false;
  return src_is_valid_ratio(static_cast<double>(outRate) / inRate) != 0;
}

bool ConvertRate(const float* in, std::uint64_t frames, int channels, int inRate, int outRate,
                 float* out, std::uint64_t outFrames) {
  SRC_DATA data{};
  data.data_in = in;
  data.input_frames = static_cast<long>(frames);
  data.data_out = out;
  data.output_frames = static_cast<long>(outFrames);
  data.src_ratio = static_cast<double>(outRate) / inRate;
  data.end_of_input = 1;
  // Fewer frames than asked for leave silence at the end; the length is what the file says.
  return src_simple(&data, SRC_SINC_MEDIUM_QUALITY, channels) == 0;
}

}  // namespace oru
