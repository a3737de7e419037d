// What Windows makes of a name, answered the same on every system: the pack format checks its
// stored names with it so a pack extracts alike everywhere, and the Win32 back end refuses such
// names as new files. And the temporary names both back ends make beside a file.
#include <cstring>
#include <string>
#include <string_view>

#include "oru/platform/file_names_internal.h"
#include "oru/platform/files.h"

namespace oru {
namespace {

// Compares ASCII letters without regard to case; other bytes must be equal.
bool SameLetters(std::string_view a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string WindowsDeviceName(std::string_view part) {
  std::string_view stem = part.substr(0, part.find('.'));
  // Windows drops the spaces before the extension ("NUL .txt") before it looks for a device.
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static const char* const kPlain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kPlain)
    if (SameLetters(stem, device)) return std::string(stem);
  if (stem.size() < 4 ||
      !(SameLetters(stem.substr(0, 3), "COM") || SameLetters(stem.substr(0, 3), "LPT")))
    return "";
  const std::string_view number = stem.substr(3);
  // 0-9, or superscript one, two and three in UTF-8, which Windows counts as digits here.
  if ((number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
      number == "\xC2\xB2" || number == "\xC2\xB3")
    return std::string(stem);
  return "";
}

std::string TemporaryStem(const std::string& folder, std::string base, std::size_t longestPart) {
  // The "." and ".tmp-" and six letters add 12; a long name is cut between UTF-8 characters.
  const std::size_t longestBase = longestPart - 12;
  if (base.size() > longestBase) {
    std::size_t keep = longestBase;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    base.resize(keep);
  }
  return folder + "." + base + ".tmp-";
}

}  // namespace oru
