// The file opener's count of opens, kept for the library's tests: they prove with it that a load
// opens its file once.
#pragma once

#include <cstdint>

#include "oru/data/whole_file.h"

namespace oru {

// How many times the calling thread has opened a file for reading here (OpenRegularFile,
// ReadWholeFile; names that do not open are not counted).
std::uint64_t FileOpensOnThisThread();

}  // namespace oru
