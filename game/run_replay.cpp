// Reading run files back, and the digest of the data files a run belongs to.
#include "game/run_replay.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstring>
#include <new>

#include "oru/data/byte_reader.h"
#include "oru/data/data_source.h"
#include "oru/data/last_error.h"
#include "oru/data/load_cancel.h"
#include "oru/data/whole_file.h"
#include "oru/platform/files.h"

namespace brellow {

using namespace oru;

namespace {

// The outcome of ReadVarint: kCut when the bytes run out inside the varint, kDamaged when no
// further bytes could make it valid.
enum class Varint { kOk, kCut, kDamaged };

// A varint of at most 5 bytes holding a 32-bit value.
Varint ReadVarint(ByteReader& in, std::uint32_t* value) {
  std::uint64_t v = 0;
  // At most five bytes are read, at shifts 0 to 28. A fifth byte with its top bit set, or a value
  // past 32 bits such as a fifth byte over 0x0F, is damage, never a cut.
  for (int shift = 0; shift < 35; shift += 7) {
    if (!in.Has(1)) return Varint::kCut;
    const std::uint8_t byte = in.U8();
    v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      if (v > 0xFFFFFFFFu) return Varint::kDamaged;
      *value = static_cast<std::uint32_t>(v);
      return Varint::kOk;
    }
  }
  return Varint::kDamaged;
}

// How often the load asks whether the game is closing, in records.
constexpr std::uint64_t kCancelCheckRecords = 4096;

}  // namespace

RunReplay::Decoded RunReplay::DecodeRecord(std::span<const std::uint8_t> bytes, Cursor& cursor,
                                           std::uint64_t frames, Record& record,
                                           std::vector<std::uint32_t>& reads) {
  // On kCut the cursor is left as it was, because cursor.clock and cursor.at are assigned only
  // after everything decoded. A cut therefore leaves cursor.at at the start of the record it ends
  // inside.
  ByteReader in(bytes.data(), bytes.size());
  in.Seek(cursor.at);
  const std::size_t at = cursor.at;
  reads.clear();
  // A varint that cannot be valid is damage; one the file ends inside is a cut.
  const auto varint = [&](std::uint32_t* value, const char* what) {
    const Varint got = ReadVarint(in, value);
    if (got == Varint::kDamaged)
      SetLastError("the %s in the record at offset %zu is longer than 5 bytes or over 32 bits",
                   what, at);
    return got;
  };
  // The tag is read without a bounds test: Adopt calls this only while cursor.at is inside the
  // bytes, and NextFrame only while frames counted at the load remain.
  const std::uint8_t tag = in.U8();
  // A checksum: where it is and what it says.
  const auto sum = [&]() {
    if (!in.Has(4)) return false;
    record.sumAt = in.Position();
    record.sum = in.U32Le();
    return true;
  };
  // Tag 4 is a check record only in a checked file; in version 1 it falls through to the
  // unknown-tag damage below.
  if (tag == kRunTagCheck && cursor.checked) {
    if (!sum()) return Decoded::kCut;
    cursor.at = in.Position();
    return Decoded::kCheck;
  }
  // An end record must count exactly the frames decoded before it, carry its checksum in version
  // 2, and be the last thing in the file.
  if (tag == kRunTagEnd) {
    std::uint32_t total = 0;
    if (const Varint v = varint(&total, "frame total"); v != Varint::kOk)
      return v == Varint::kCut ? Decoded::kCut : Decoded::kDamaged;
    if (total != frames) {
      SetLastError("the end record at offset %zu counts %u frames, the file holds %" PRIu64, at,
                   total, frames);
      return Decoded::kDamaged;
    }
    if (cursor.checked && !sum()) return Decoded::kCut;
    if (!in.AtEnd()) {
      SetLastError("%zu bytes follow the end record at offset %zu", in.Remaining(), at);
      return Decoded::kDamaged;
    }
    cursor.at = in.Position();
    return Decoded::kEnd;
  }
  Record r;
  // In a short record, tag 0x85 means 6 frames. With previous held 0x01 and held 0x03, the first
  // frame presses 0x02, the rest press nothing, and pacing carries over.
  if (tag >= kRunTagShort) {
    if (!in.Has(1)) return Decoded::kCut;
    const std::uint8_t held = in.U8();
    r.count = static_cast<std::uint32_t>(tag - kRunTagShort) + 1;
    r.first = {held, static_cast<std::uint8_t>(held & ~cursor.previous.held),
               cursor.previous.pacing};
    r.rest = {held, 0, cursor.previous.pacing};
  } else if (tag == kRunTagRun || tag == kRunTagFrame) {
    // A frame record always covers one frame; only a run record reads a count, so a zero count can
    // only come from there.
    r.count = 1;
    if (tag == kRunTagRun) {
      if (const Varint v = varint(&r.count, "frame count"); v != Varint::kOk)
        return v == Varint::kCut ? Decoded::kCut : Decoded::kDamaged;
    }
    if (!in.Has(3)) return Decoded::kCut;
    r.first.held = in.U8();
    r.first.pressed = in.U8();
    const std::uint8_t flags = in.U8();
    if (flags & ~kRunFlagPacing) {
      SetLastError("unknown flags 0x%02X in the record at offset %zu", static_cast<unsigned>(flags),
                   at);
      return Decoded::kDamaged;
    }
    r.first.pacing = (flags & kRunFlagPacing) != 0;
    r.rest = r.first;
    if (r.count == 0) {
      SetLastError("the run at offset %zu has no frames", at);
      return Decoded::kDamaged;
    }
    if (tag == kRunTagFrame) {
      std::uint32_t count = 0;
      if (const Varint v = varint(&count, "read count"); v != Varint::kOk)
        return v == Varint::kCut ? Decoded::kCut : Decoded::kDamaged;
      // Each read takes at least a byte: a count past the end is no cut, it never fitted.
      if (count > in.Remaining()) {
        SetLastError("the record at offset %zu counts %u clock reads, past the end of the file", at,
                     count);
        return Decoded::kDamaged;
      }
      // The check above bounds this reservation by the bytes left in the file.
      reads.reserve(count);
      // Clock values chain across frame records through cursor.clock, starting from 0. From 1000,
      // zig-zag 5 decodes to -3, giving 997, and 10 decodes to +5, giving 1005.
      std::uint32_t clock = cursor.clock;
      for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t zigzag = 0;
        if (const Varint v = varint(&zigzag, "clock read"); v != Varint::kOk)
          return v == Varint::kCut ? Decoded::kCut : Decoded::kDamaged;
        clock += (zigzag >> 1) ^ (0u - (zigzag & 1));
        reads.push_back(clock);
      }
      cursor.clock = clock;
    }
  } else {
    SetLastError("unknown record tag %u at offset %zu", static_cast<unsigned>(tag), at);
    return Decoded::kDamaged;
  }
  // frames is at most 2^26 and count is under 2^32, so the sum cannot overflow 64 bits.
  if (frames + r.count > kRunMaxFrames) {
    SetLastError("more than %" PRIu64 " frames at offset %zu", kRunMaxFrames, at);
    return Decoded::kDamaged;
  }
  // A short record's flags are the previous frame's; what follows it sees its last frame.
  cursor.previous = r.count > 1 ? r.rest : r.first;
  cursor.at = in.Position();
  record = r;
  return Decoded::kRecord;
}

bool RunReplay::Load(const char* path, std::uint64_t expectedDigest) {
  std::vector<std::uint8_t> bytes;
  // Reads the whole file, capped at kRunMaxFileBytes, and always checks the digest.
  if (!path || !ReadWholeFile(path, bytes, kRunMaxFileBytes)) return false;
  return Adopt(std::move(bytes), expectedDigest, true);
}

bool RunReplay::LoadImage(std::span<const std::uint8_t> bytes, std::uint64_t expectedDigest,
                          bool checkDigest) {
  try {
    // Copying the bytes may throw bad_alloc; Adopt catches its own.
    return Adopt(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expectedDigest,
                 checkDigest);
  } catch (const std::bad_alloc&) {
    SetLastError("too large to hold in memory");
    return false;
  }
}

namespace {

// The closing fields' u32s: eight bytes 0xA0 + a nibble each, low nibble first.
void PutNibbles(std::uint8_t* out, std::uint32_t value) {
  // Each nibble gets 0xA0 on top, so no byte can be 0x1A: the value 0x1A itself becomes 0xAA,
  // 0xA1, then six 0xA0.
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(0xA0 | (value >> (4 * i) & 0xF));
}

bool GetNibbles(const std::uint8_t* in, std::uint32_t* value) {
  std::uint32_t v = 0;
  for (int i = 0; i < 8; ++i) {
    // Any byte whose high nibble is not 0xA is refused, so bytes that PutNibbles could not have
    // written count as damage.
    if ((in[i] & 0xF0) != 0xA0) return false;
    v |= static_cast<std::uint32_t>(in[i] & 0xF) << (4 * i);
  }
  *value = v;
  return true;
}

// The third closing field: the CRC-32, from 0, of length then firstSub as 8 little-endian bytes.
std::uint32_t ClosingSum(std::uint32_t length, std::uint32_t firstSub) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
    bytes[4 + i] = static_cast<std::uint8_t>(firstSub >> (8 * i));
  }
  return RunCrc32(0, bytes);
}

constexpr std::uint8_t kSub = 0x1A;  // ^Z, where a copy that reads the file as text stops

}  // namespace

// Fills 24 bytes: length at 0, firstSub at 8 and their checksum at 16.
void RunClosingFields(std::uint8_t* out, std::uint32_t length, std::uint32_t firstSub) {
  PutNibbles(out, length);
  PutNibbles(out + 8, firstSub);
  PutNibbles(out + 16, ClosingSum(length, firstSub));
}

bool RunReplay::ReadHeader(std::span<const std::uint8_t> bytes, std::uint64_t expectedDigest,
                           bool checkDigest, Cursor& cursor, std::uint64_t& digest,
                           std::uint32_t& closedLength, std::uint32_t& firstSub) {
  ByteReader in(bytes.data(), bytes.size());
  const std::uint8_t* magic = in.Bytes(4);
  // A null result means the file has fewer than 4 bytes.
  if (!magic || std::memcmp(magic, kRunMagic, 4) != 0) {
    SetLastError("is not a recorded run (no ORUR header)");
    return false;
  }
  // These four reads are tested together through Failed below; with the magic they span the 16
  // header bytes.
  const std::uint16_t version = in.U16Le();
  const std::uint16_t reserved = in.U16Le();
  const std::uint32_t digestLow = in.U32Le();
  const std::uint32_t digestHigh = in.U32Le();
  if (in.Failed()) {
    // The digest is the one part of a header that may hold a ^Z; this game's own is known.
    const bool sub = checkDigest && bytes.size() >= 8 &&
                     static_cast<std::uint8_t>(expectedDigest >> (8 * (bytes.size() - 8))) == kSub;
    SetLastError("the header is cut short (%zu of %zu bytes)%s", bytes.size(), kRunHeaderSize,
                 sub ? " where a ^Z (0x1A) byte stood: it was copied as text, not as a binary file"
                     : "");
    return false;
  }
  if (version != kRunVersion && version != kRunVersionUnchecked) {
    SetLastError("run format version %u is not supported (this game reads versions %u and %u)",
                 static_cast<unsigned>(version), static_cast<unsigned>(kRunVersionUnchecked),
                 static_cast<unsigned>(kRunVersion));
    return false;
  }
  if (reserved != 0) {
    SetLastError("reserved header bytes are not zero");
    return false;
  }
  digest = std::uint64_t{digestHigh} << 32 | digestLow;
  // A zero closedLength tells Adopt the file was never closed.
  closedLength = firstSub = 0;
  cursor = Cursor{};
  if (version == kRunVersionUnchecked) {
    // Version 1 records follow the 16 header bytes directly and carry no checksums.
    cursor.at = kRunHeaderSize;
    cursor.checked = false;
  } else {
    const std::uint8_t* closing = in.Bytes(kRunClosingSize);
    if (!closing) {
      SetLastError("the header is cut short (%zu of %zu bytes)", bytes.size(), kRunRecordsAt);
      return false;
    }
    // All-zero closing fields mean the recorder never closed the file. Any other content must
    // decode whole, match its checksum and claim at least the 40 header bytes.
    if (std::any_of(closing, closing + kRunClosingSize, [](std::uint8_t b) { return b != 0; })) {
      std::uint32_t sum = 0;
      if (!GetNibbles(closing, &closedLength) || !GetNibbles(closing + 8, &firstSub) ||
          !GetNibbles(closing + 16, &sum) || sum != ClosingSum(closedLength, firstSub) ||
          closedLength < kRunRecordsAt) {
        SetLastError("the closing fields at offset %zu are damaged", kRunHeaderSize);
        return false;
      }
    }
  }
  // The digest is compared last, so a malformed header is reported as such first.
  if (checkDigest && digest != expectedDigest) {
    SetLastError("was recorded with other data files (digest %016" PRIx64 ", these are %016" PRIx64
                 ")",
                 digest, expectedDigest);
    return false;
  }
  return true;
}

bool RunReplay::Adopt(std::vector<std::uint8_t>&& bytes, std::uint64_t expectedDigest,
                      bool checkDigest) {
  Cursor cursor;
  std::uint64_t digest = 0;
  std::uint32_t closedLength = 0, firstSub = 0;
  if (!ReadHeader(bytes, expectedDigest, checkDigest, cursor, digest, closedLength, firstSub))
    return false;
  // A file the recorder closed is whole: one shorter was cut after it was written.
  if (closedLength != 0 && bytes.size() != closedLength) {
    if (bytes.size() > closedLength)
      SetLastError("has %zu bytes more than the %u it was closed with", bytes.size() - closedLength,
                   closedLength);
    else if (firstSub == bytes.size())
      SetLastError("was cut at offset %zu, where its first ^Z (0x1A) byte stood: it was copied "
                   "as text, not as a binary file",
                   bytes.size());
    else
      SetLastError("was cut on its way: it holds %zu of the %u bytes it was closed with",
                   bytes.size(), closedLength);
    return false;
  }
  // Kept for playback, which decodes again from the first record.
  const Cursor start = cursor;

  // Every record is checked now, so a damaged file is refused before it plays; the reads are
  // decoded again when their frames come up. The checksums run over the whole file but the
  // closing fields.
  std::uint64_t frames = 0;
  bool complete = false;
  Record record;
  std::vector<std::uint32_t> reads, scratch;
  std::size_t mostReads = 0;
  const std::span<const std::uint8_t> all(bytes);
  // The checksum starts over the 16 header bytes, then resumes at start.at, which skips the 24
  // closing fields; in version 1 no checksum is ever compared.
  std::uint32_t crc = RunCrc32(0, all.first(kRunHeaderSize));
  std::size_t summedTo = start.at, checkedUpTo = 0;
  try {
    // records counts from 1 so that the cancel check runs every 4096 records rather than on the
    // first.
    for (std::uint64_t records = 1; cursor.at < bytes.size(); ++records) {
      if (records % kCancelCheckRecords == 0 && LoadCancelled()) {
        SetLastError("was not read to its end: the game is closing");
        return false;
      }
      // scratch receives each record's reads only so the largest count can be found.
      const Decoded d = DecodeRecord(bytes, cursor, frames, record, scratch);
      if (d == Decoded::kDamaged) return false;
      // A cut ends the scan; the file then plays up to the record it ends inside, unless it was
      // closed (see below).
      if (d == Decoded::kCut) break;
      // Each checksum covers everything since the one before, including its own tag. Its four
      // bytes are then folded in so the next checksum continues over them, as the recorder's does.
      if (d == Decoded::kCheck || (d == Decoded::kEnd && cursor.checked)) {
        crc = RunCrc32(crc, all.subspan(summedTo, record.sumAt - summedTo));
        if (crc != record.sum) {
          SetLastError("is damaged between offsets %zu and %zu: those bytes do not match their "
                       "checksum",
                       checkedUpTo, record.sumAt);
          return false;
        }
        crc = RunCrc32(crc, all.subspan(record.sumAt, 4));
        summedTo = checkedUpTo = record.sumAt + 4;
      }
      if (d == Decoded::kCheck) continue;
      if (d == Decoded::kEnd) {
        complete = true;
        break;
      }
      frames += record.count;
      mostReads = std::max(mostReads, scratch.size());
    }
    // Sized to the largest record's reads, so DecodeRecord never grows it during play.
    reads.reserve(mostReads);
  } catch (const std::bad_alloc&) {
    SetLastError("too large to hold in memory");
    return false;
  }
  // A closed file of the right length must still reach its end record; a cut record inside it is
  // damage.
  if (closedLength != 0 && !complete) {
    SetLastError("is damaged: it was closed whole, and now ends inside the record at offset %zu",
                 cursor.at);
    return false;
  }

  // After a cut, cursor.at is the cut record's start; ending between records or on the end record
  // leaves it at the file's length.
  cutInside_ = !complete && cursor.at < bytes.size();
  cutAt_ = cursor.at;
  checkedUpTo_ = checkedUpTo;
  version_ = start.checked ? kRunVersion : kRunVersionUnchecked;
  // Members change only here, after every check passed, so a refused load leaves the replay as it
  // was.
  bytes_ = std::move(bytes);
  reads_ = std::move(reads);
  frames_ = frames;
  digest_ = digest;
  complete_ = complete;
  start_ = start;
  cursor_ = start;
  record_ = Record{};
  left_ = 0;
  nextRead_ = readsEnd_ = 0;
  lastClock_ = 0;
  played_ = 0;
  return true;
}

bool RunReplay::NextFrame(RunFrame* frame) {
  // Reads are offered only to the first frame of a newly decoded record; the later frames of a
  // record, and run and short records, get none.
  nextRead_ = readsEnd_ = 0;
  if (left_ == 0) {
    // frames_ excludes a cut tail, so playing stops before the record a cut file ends inside.
    if (played_ >= frames_) return false;
    // Checked whole at the load: every record up to frames_ decodes.
    Decoded d;
    // Check records carry no frames and are skipped; their checksums were verified at the load.
    while ((d = DecodeRecord(bytes_, cursor_, played_, record_, reads_)) == Decoded::kCheck) {
    }
    if (d != Decoded::kRecord) {
      // If anything but a record comes, Frames is trimmed to what was played so that it agrees
      // with where playing ended.
      frames_ = played_;
      return false;
    }
    // left_ counts this frame too; the decrement below accounts for it.
    left_ = record_.count;
    *frame = record_.first;
    readsEnd_ = reads_.size();
  } else {
    *frame = record_.rest;
  }
  --left_;
  ++played_;
  return true;
}

std::uint32_t RunReplay::NextClock() {
  // lastClock_ carries across frames and starts at 0, so a frame asking before any recorded read
  // gets 0.
  if (nextRead_ < readsEnd_) lastClock_ = reads_[nextRead_++];
  return lastClock_;
}

std::uint32_t RunCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  // The 256-entry table is built once, on the first call.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and exit lets calls chain: RunCrc32(RunCrc32(0, a), b) equals the CRC-32 of
  // a followed by b.
  crc = ~crc;
  for (const std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint64_t DataDigest(std::span<const char* const> names) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  const auto add = [&hash](const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // One FNV-1a step per byte.
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001B3u;
  };
  // Sizes are hashed as little-endian bytes, so the digest does not depend on the machine's byte
  // order: 4 bytes normally, 8 for files too large to load.
  const auto addSize = [&add](std::uint64_t size, int bytes) {
    std::uint8_t sizeBytes[8];
    for (int i = 0; i < bytes; ++i) sizeBytes[i] = static_cast<std::uint8_t>(size >> (8 * i));
    add(sizeBytes, static_cast<std::size_t>(bytes));
  };
  std::vector<std::uint8_t> buffer(1 << 16);
  for (const char* name : names) {
    if (LoadCancelled()) break;
    // The terminating NUL is hashed too, so the names "ab" and "c" hash differently from "a" and
    // "bc".
    add(name, std::strlen(name) + 1);
    DataSource source;
    // A file that cannot be opened adds its name alone.
    if (!source.Open(name)) continue;
    if (source.Kind() == SourceFile) {
      // No loader reads a larger file, so neither does the digest: its size stands for it.
      FileFacts facts;
      if (ExamineFile(name, facts) && facts.size > kMaxLoadBytes) {
        addSize(facts.size, 8);
        continue;
      }
    }
    addSize(source.Size(), 4);
    // Reads in 64 KiB blocks until Read returns 0, stopping early once the load is cancelled.
    for (std::size_t n; (n = source.Read(buffer.data(), buffer.size())) > 0;) {
      add(buffer.data(), n);
      if (LoadCancelled()) break;
    }
  }
  return hash;
}

}  // namespace brellow
