// The synthesizer's count of SoundFont reads, kept for the library's tests: they prove with it
// that the audio thread never reads the file.
#pragma once

#include <cstdint>

#include "oru/platform/midi_synth.h"

namespace oru {

// How many times the calling thread has read from a SoundFont file; always 0 for a back end
// whose synthesizer reads no file of ours.
std::uint64_t SoundFontReadsOnThisThread();

}  // namespace oru
