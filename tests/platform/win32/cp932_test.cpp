// The library's own code page 932 table against the system's code page 932, character by
// character: the same characters both ways, but for the differences the table chooses on
// purpose so that text draws the same on every system.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "oru/platform/font.h"

#include "oru/platform/win32/windows_internal.h"

namespace oru {
namespace {

constexpr UINT kCodePage = 932;

TEST(Cp932System, EveryByteSequenceReadsAsTheSystemReadsIt) {
  int compared = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // Single bytes first: half-width katakana; 0x80, 0xA0 and 0xFD to 0xFF are left out of the
    // table on purpose, as no characters of the code page.
    const bool single = lead >= 0xA0 && lead <= 0xDF;
    for (int trail = single ? 0 : 0x40; trail <= (single ? 0 : 0xFC); ++trail) {
      if (!single && trail == 0x7F) continue;
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const int size = single ? 1 : 2;
      wchar_t wide[2] = {};
      const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, size, wide, 2);
      const std::u32string ours = DecodeCp932(bytes, size);
      if (n == 1 && !(single && lead == 0xA0)) {
        EXPECT_EQ(ours, std::u32string(1, static_cast<char32_t>(wide[0])))
            << std::hex << lead << " " << trail;
        ++compared;
      } else {
        EXPECT_EQ(ours[0], char32_t{0xFFFD}) << std::hex << lead << " " << trail;
      }
    }
  }
  EXPECT_GT(compared, 9000);  // the system's table is there at all
}

TEST(Cp932System, EveryCharacterGetsTheBytesTheSystemGivesIt) {
  // Characters the code page lacks but the table gives a look-alike's bytes, and characters the
  // system gives single bytes the table leaves out.
  const char32_t borrowers[] = {0xA2, 0xA3, 0xA5, 0xAC, 0x2014, 0x2016, 0x203E, 0x2212, 0x301C};
  const char32_t leftOut[] = {0x80, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3};
  int compared = 0;
  for (char32_t code = 0x80; code <= 0xFFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const auto wide = static_cast<wchar_t>(code);
    char bytes[4] = {};
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes,
                                      sizeof bytes, nullptr, &usedDefault);
    const std::string system = n > 0 && !usedDefault ? std::string(bytes, n) : std::string("?");
    const std::string ours = EncodeCp932(std::u32string(1, code));
    if (std::find(std::begin(borrowers), std::end(borrowers), code) != std::end(borrowers)) {
      EXPECT_EQ(system, "?") << std::hex << static_cast<unsigned>(code);
      EXPECT_NE(ours, "?") << std::hex << static_cast<unsigned>(code);
    } else if (std::find(std::begin(leftOut), std::end(leftOut), code) != std::end(leftOut)) {
      EXPECT_EQ(ours, "?") << std::hex << static_cast<unsigned>(code);
    } else {
      EXPECT_EQ(ours, system) << std::hex << static_cast<unsigned>(code);
      compared += system != "?";
    }
  }
  EXPECT_GT(compared, 9000);
}

}  // namespace
}  // namespace oru
