// Code page 932 to code points and back, through the generated table (cp932_table.cpp) rather
// than the system's converter, so text reads and draws alike on every system. Portable: no
// system calls, nothing allocated but the result.
#include <algorithm>

#include "oru/platform/cp932_table_internal.h"
#include "oru/platform/font.h"

namespace oru {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

int LeadIndex(unsigned char byte) {
  if (byte >= 0x81 && byte <= 0x9F) return byte - 0x81;
  if (byte >= 0xE0 && byte <= 0xFC) return byte - 0xE0 + 0x1F;
  return -1;
}

int TrailIndex(unsigned char byte) {
  if (byte >= 0x40 && byte <= 0x7E) return byte - 0x40;
  if (byte >= 0x80 && byte <= 0xFC) return byte - 0x80 + 0x3F;
  return -1;
}

// The character that starts at text[i] and how many bytes it takes. A lead byte whose pair is
// no character, or that ends the text, is U+FFFD on its own, so the byte after it starts a
// character again. 0x80, 0xA0 and 0xFD to 0xFF are no characters either, though Windows maps
// them to control or private-use ones.
char32_t ReadCharacter(const unsigned char* text, std::size_t length, std::size_t i, int* size) {
  *size = 1;
  const unsigned char byte = text[i];
  if (byte < 0x80) return byte;
  if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61 + (byte - 0xA1);  // half-width katakana
  const int lead = LeadIndex(byte);
  if (lead < 0 || i + 1 >= length) return kReplacement;
  const int trail = TrailIndex(text[i + 1]);
  if (trail < 0) return kReplacement;
  const char16_t code = cp932::kDoubleByte[lead * cp932::kTrailCount + trail];
  if (code == 0) return kReplacement;
  *size = 2;
  return code;
}

}  // namespace

std::u32string DecodeCp932(const char* text, int length) {
  std::u32string out;
  if (text == nullptr || length <= 0) return out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const auto n = static_cast<std::size_t>(length);
  out.reserve(n);
  for (std::size_t i = 0; i < n;) {
    int size = 1;
    out.push_back(ReadCharacter(bytes, n, i, &size));
    i += static_cast<std::size_t>(size);
  }
  return out;
}

std::string EncodeCp932(std::u32string_view codes) {
  std::string out;
  out.reserve(codes.size() * 2);
  const cp932::Encoding* begin = cp932::kFromUnicode;
  const cp932::Encoding* end = begin + cp932::kFromUnicodeCount;
  for (char32_t code : codes) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    // Every character of the code page lies in the Basic Multilingual Plane.
    const cp932::Encoding* found =
        code <= 0xFFFF
            ? std::lower_bound(begin, end, code,
                               [](const cp932::Encoding& e, char32_t c) { return e.code < c; })
            : end;
    if (found == end || found->code != code) {
      out.push_back(kCp932Replacement);
    } else if (found->bytes < 0x100) {
      out.push_back(static_cast<char>(found->bytes));
    } else {
      out.push_back(static_cast<char>(found->bytes >> 8));
      out.push_back(static_cast<char>(found->bytes & 0xFF));
    }
  }
  return out;
}

std::size_t Cp932CutLength(std::string_view text, std::size_t limit) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    int size = 1;
    ReadCharacter(bytes, text.size(), i, &size);
    if (i + static_cast<std::size_t>(size) > limit) break;
    i += static_cast<std::size_t>(size);
  }
  return i;
}

}  // namespace oru
