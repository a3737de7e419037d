// Names the back ends' file code makes alike on every system.
#pragma once

#include <cstddef>
#include <string>

namespace oru {

// The start of a hidden temporary name beside a file named base in folder (which ends in its
// separator, or is ""): folder + "." + base + ".tmp-", to be followed by six letters. base is
// shortened, between UTF-8 characters, so that the temporary's part is no longer than
// longestPart bytes, the longest the file system takes.
std::string TemporaryStem(const std::string& folder, std::string base, std::size_t longestPart);

}  // namespace oru
