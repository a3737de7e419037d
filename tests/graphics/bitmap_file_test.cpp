// BMP decoding and the loaders over files, packs and resources; saving; refusal of bad data.
#include "oru/graphics/bitmap_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <tuple>

#include "oru/data/last_error.h"
#include "oru/data/pack_file.h"
#include "oru/data/whole_file_internal.h"
#include "oru/graphics/surface.h"
#include "oru/platform/resources.h"
#include "tests/graphics/bmp_test_util.h"

namespace oru {
namespace {

using namespace testing_bmp;

// Fixture for the tests that touch the disk. Each test gets its own directory under the gtest temp
// directory, named after the test, and it is emptied both before and after the test.
class BitmapFileTest : public ::testing::Test {
 protected:
  // Removing the directory before creating it clears leftovers from an earlier run of a test with
  // the same name, so a stale file can never satisfy a load.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(::testing::TempDir()) / (std::string("oru_bmp_") + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // Deletes every file the test wrote, including partly written output from a failed save.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The ofstream is a temporary, so it is closed and flushed at the end of this statement, before
  // any loader opens the file.
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Reads the whole file as raw bytes; a missing file yields an empty Bytes.
  Bytes Read(const std::string& name) {
    std::ifstream f(Path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  std::filesystem::path dir_;
};

// Checks all 256 entries of the 4-byte colour table in blue, green, red order. Entries below
// fileColours must carry the test colours, and their fourth byte is not checked. Every later entry
// must be all zero, fourth byte included. An ASSERT here returns from this helper only, not from
// the calling test.
void ExpectColours(Image& image, int fileColours, const std::string& label) {
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* e = image.colourTable + i * 4;
    if (i < fileColours) {
      ASSERT_EQ(e[0], TestBlue(i)) << label << " entry " << i;
      ASSERT_EQ(e[1], TestGreen(i)) << label << " entry " << i;
      ASSERT_EQ(e[2], TestRed(i)) << label << " entry " << i;
    } else {
      ASSERT_EQ(e[0] | e[1] | e[2] | e[3], 0) << label << " entry " << i << " should be zero";
    }
  }
}

// Covers 2 depths × 9 widths × 2 colour counts, 36 pictures in all. The pitch is the width rounded
// up to a multiple of 4: width 5 gives 8 and width 9 gives 12. A colours-used value of 0 means the
// full table (16 or 256 entries), while 5 means only 5 entries are read and the rest must be zero.
TEST(DecodeBitmap, FourAndEightBitPicturesOfEveryNarrowWidth) {
  for (int bits : {4, 8}) {
    for (int width = 1; width <= 9; ++width) {
      for (std::uint32_t used : {0u, 5u}) {
        const std::string label = std::to_string(bits) + "-bit, width " + std::to_string(width) +
                                  ", colours used " + std::to_string(used);
        BmpSpec spec;
        spec.width = width;
        spec.height = 3;
        spec.bits = bits;
        spec.coloursUsed = used;
        spec.rows = Pattern(width, 3, bits == 4 ? 16 : 256);
        const Bytes bmp = MakeBmp(spec);
        Surface image;
        ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 1) << label;
        EXPECT_EQ(image.Width(), width) << label;
        EXPECT_EQ(image.Height(), 3) << label;
        EXPECT_EQ(image.Pitch(), (width + 3) / 4 * 4) << label;
        EXPECT_EQ(PixelRows(image), spec.rows) << label;
        ExpectColours(image, used ? static_cast<int>(used) : (bits == 4 ? 16 : 256), label);
        PaletteEntry first;
        // Reads palette entry 1 to show the decoder fills the palette object as well as the raw
        // colour table.
        image.palette->GetEntries(1, 1, &first);
        EXPECT_EQ(first.red, TestRed(1)) << label << ": the palette takes the file's colours";
      }
    }
  }
}

// Height -4 marks top-down storage. Height() must report the magnitude 4, and PixelRows must still
// match the rows in top-first order.
TEST(DecodeBitmap, NegativeHeightIsATopDownPicture) {
  BmpSpec spec;
  spec.width = 5;
  spec.height = -4;
  spec.rows = Pattern(5, 4, 256);
  const Bytes bmp = MakeBmp(spec);
  Surface image;
  ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 1);
  EXPECT_EQ(image.Height(), 4);
  EXPECT_EQ(PixelRows(image), spec.rows);
}

// With a 124-byte info header the colour table starts at 14 + 124 = 138 instead of 54, so it must
// be found from the header size.
TEST(DecodeBitmap, LongerInfoHeaderMovesTheColourTable) {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.headerSize = 124;
  spec.coloursUsed = 4;
  spec.rows = Pattern(3, 2, 4);
  const Bytes bmp = MakeBmp(spec);
  Surface image;
  ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 1);
  EXPECT_EQ(PixelRows(image), spec.rows);
  ExpectColours(image, 4, "124-byte header");
}

// Flag 0 requires the 14-byte file header, so the header-less buffer is refused and Lock() yields
// null. Flag 1 makes the header optional and the same bytes decode.
TEST(DecodeBitmap, FileHeaderIsRequiredUnlessOptional) {
  BmpSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.fileHeader = false;
  spec.rows = Pattern(2, 2, 256);
  const Bytes bmp = MakeBmp(spec);
  Surface image;
  EXPECT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 0);
  EXPECT_EQ(image.Lock(), nullptr);
  ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 1), 1);
  EXPECT_EQ(PixelRows(image), spec.rows);
}

// Every indexed depth under every header kind, against the picture the fixture was built from.
TEST(DecodeBitmap, EveryDepthUnderEveryHeaderKind) {
  // Tests 8 header sizes × 4 depths × 4 widths, 128 pictures. Widths 1, 7, 9 and 17 end partway
  // through a byte at 1 and 2 bits. The size 12 is the core header. ReadBitmapHeader must report
  // the same depth and header size that the file was built with.
  for (std::uint32_t headerSize : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    for (int bits : {1, 2, 4, 8}) {
      for (int width : {1, 7, 9, 17}) {
        const std::string label = std::to_string(headerSize) + "-byte header, " +
                                  std::to_string(bits) + "-bit, width " + std::to_string(width);
        BmpSpec spec;
        spec.headerSize = headerSize;
        spec.width = width;
        spec.height = 3;
        spec.bits = bits;
        spec.rows = Pattern(width, 3, 1 << bits);
        const Bytes bmp = MakeBmp(spec);
        Surface image;
        ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 1)
            << label << ": " << LastError();
        EXPECT_EQ(PixelRows(image), spec.rows) << label;
        ExpectColours(image, 1 << bits, label);
        BitmapHeader header;
        ASSERT_TRUE(ReadBitmapHeader(bmp.data(), bmp.size(), 0, header));
        EXPECT_EQ(header.bitCount, bits);
        EXPECT_EQ(header.infoHeaderSize, static_cast<int>(headerSize));
      }
    }
  }
}

// expectedColours is also passed as coloursWritten, so the file's table holds exactly as many
// entries as the decoder should keep. A claim above 2^bits is cut down to 2^bits, for example 5
// becomes 2 for a 1-bit picture.
TEST(DecodeBitmap, ColourCountIsBoundedByTheBitCountAndMissingColoursAreBlack) {
  struct Case {
    const char* label;
    int bits;
    std::uint32_t coloursUsed;
    int expectedColours;
    std::uint32_t headerSize = 40;
    bool writeOffset = false;
    // clang-format off
  } cases[] = {
      {"1-bit claiming 5 colours", 1, 5, 2},
      {"2-bit claiming 256 colours", 2, 256, 4},
      {"8-bit with 3 colours, pixels up to 200", 8, 3, 3},
      // The core header cannot say how many colours it keeps; the pixel offset does.
      {"OS/2 core 8-bit with 252 colours, the offset ending the table", 8, 0, 252, 12, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.bits = c.bits;
    spec.headerSize = c.headerSize;
    spec.writeOffset = c.writeOffset;
    spec.coloursUsed = c.coloursUsed;
    spec.coloursWritten = c.expectedColours;
    // For 8-bit cases the second row starts with index 200, past a 3-entry table. Its colour-table
    // entry must then read all zero, which is black.
    spec.rows = {{0, 1, 1, 0}, {static_cast<std::uint8_t>(c.bits == 8 ? 200 : 1), 0, 0, 1}};
    const Bytes bmp = MakeBmp(spec);
    Surface image;
    ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 1) << c.label << ": " << LastError();
    EXPECT_EQ(PixelRows(image), spec.rows) << c.label;
    ExpectColours(image, c.expectedColours, c.label);  // index 200 reads as black
  }
}

// The file header's pixel offset is used when it points inside the data at or after the colour
// table (a gap after the table); otherwise the rows are read right after the table.
TEST(DecodeBitmap, PixelOffsetIsHonouredOnlyAtOrAfterTheTable) {
  // gap = 10 puts ten unused bytes between the table and the rows, and writeOffset stores an
  // offset that skips them. Decoding right after the table would therefore read the gap as pixels.
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.coloursUsed = 4;
  spec.rows = Pattern(3, 2, 4);
  spec.gap = 10;
  spec.writeOffset = true;
  Bytes bmp = MakeBmp(spec);
  Surface image;
  ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 1) << LastError();
  EXPECT_EQ(PixelRows(image), spec.rows);

  // Offsets before the end of the table, at 0 and past the end are not used.
  spec.gap = 0;
  const Bytes plain = MakeBmp(spec);
  // Bytes 10–13 hold the little-endian pixel offset. 0 is unset, and 20 lies in the info header.
  // 62 lies inside the 4-entry table, which ends at 14 + 40 + 16 = 70, and 100000 lies past the
  // data. Each must be ignored, with the rows read from 70.
  for (std::uint32_t offset : {0u, 20u, 14u + 40u + 8u, 100000u}) {
    Bytes b = plain;
    for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
    ASSERT_EQ(DecodeBitmap(image, b.data(), b.size(), 0), 1) << offset << ": " << LastError();
    EXPECT_EQ(PixelRows(image), spec.rows) << offset;
  }
  // More colours claimed than eight bits index: with the offset the rows are still found.
  spec.coloursUsed = 300;
  spec.coloursWritten = 300;
  spec.writeOffset = true;
  bmp = MakeBmp(spec);
  ASSERT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 1) << LastError();
  EXPECT_EQ(PixelRows(image), spec.rows);
  ExpectColours(image, 256, "300 colours claimed");
}

// One run-length case. rows is top row first. When rows is empty the decode must fail, and reason
// must equal LastError() exactly.
struct RleCase {
  const char* label;
  int bits;  // 8 or 4
  int width, height;
  Bytes stream;
  std::vector<Bytes> rows;  // top row first; empty: the decode fails
  const char* reason = "";
};

// clang-format off
const RleCase kRleCases[] = {
    {"RLE8 runs and end of line", 8, 4, 2, {2, 5, 2, 6, 0, 0, 4, 9, 0, 1}, {{9, 9, 9, 9}, {5, 5, 6, 6}}},
    {"RLE8 absolute run with its padding byte", 8, 4, 2, {0, 3, 1, 2, 3, 0xEE, 1, 4, 0, 0, 0, 4, 7, 8, 9, 10, 0, 1},
     {{7, 8, 9, 10}, {1, 2, 3, 4}}},
    {"RLE8 delta leaves 0 behind", 8, 4, 3, {1, 5, 0, 2, 2, 1, 1, 6, 0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 6}, {5, 0, 0, 0}}},
    {"RLE8 early end of picture", 8, 3, 2, {3, 4, 0, 1, 3, 9}, {{0, 0, 0}, {4, 4, 4}}},
    {"RLE8 data ending between tokens", 8, 3, 2, {3, 4}, {{0, 0, 0}, {4, 4, 4}}},
    {"RLE8 run past the row is clipped", 8, 3, 2, {200, 4, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1},
     {{1, 2, 3}, {4, 4, 4}}},
    {"RLE8 rows above the picture are dropped", 8, 2, 1, {2, 1, 0, 0, 2, 2, 0, 2, 0, 200, 2, 3}, {{1, 1}}},
    {"RLE4 runs alternate the two nibbles", 4, 5, 1, {5, 0x12, 0, 1}, {{1, 2, 1, 2, 1}}},
    {"RLE4 absolute run of nibbles, padded", 4, 5, 1, {0, 5, 0x34, 0x56, 0x70, 0xEE, 0, 1}, {{3, 4, 5, 6, 7}}},
    {"RLE8 absolute run past the end of the data", 8, 4, 2, {4, 1, 0, 0, 0, 4, 1, 2}, {},
     "RLE8 run at row 1 runs past the end of the data"},
    {"RLE4 absolute run past the end of the data", 4, 8, 1, {0, 8, 0x11, 0x22}, {},
     "RLE4 run at row 0 runs past the end of the data"},
    {"RLE8 move cut short", 8, 4, 2, {0, 2, 1}, {}, "RLE8 move at row 0 is cut short by the end of the data"},
    {"RLE8 lone byte at the end", 8, 4, 2, {4, 1, 0, 0, 3}, {},
     "RLE8 token at row 1 is cut short by the end of the data"},
};
// clang-format on

TEST(DecodeBitmap, RunLengthStreams) {
  // A worked example, "RLE8 runs and end of line": 2,5 then 2,6 fill the bottom row with 5,5,6,6.
  // Then 0,0 ends the line, 4,9 fills the next row, and 0,1 ends the picture. Read top first, that
  // gives {9,9,9,9},{5,5,6,6}.
  for (const RleCase& c : kRleCases) {
    BmpSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.bits = c.bits;
    // BMP compression 1 is RLE8 and 2 is RLE4. The written offset tells the decoder where the
    // stream begins.
    spec.compression = c.bits == 8 ? 1 : 2;
    spec.rle = c.stream;
    spec.writeOffset = true;
    const Bytes bmp = MakeBmp(spec);
    // An old picture of the same size: nothing of it may show through the skipped pixels.
    Surface image;
    // The image is pre-filled with 77, so pixels the stream skips must come out 0 and not 77. A
    // failed decode must leave all of the pre-filled image as it was.
    ASSERT_EQ(image.Create(c.width, c.height), 1);
    image.Fill(77);
    const ImageSnapshot before = ImageSnapshot::Of(image);
    // Clearing first ensures the reason compared below comes from this decode and not from an
    // earlier case.
    ClearLastError();
    const int result = DecodeBitmap(image, bmp.data(), bmp.size(), 0);
    if (c.rows.empty()) {
      EXPECT_EQ(result, 0) << c.label;
      EXPECT_STREQ(LastError(), c.reason) << c.label;
      EXPECT_TRUE(ImageSnapshot::Of(image) == before) << c.label;
    } else {
      ASSERT_EQ(result, 1) << c.label << ": " << LastError();
      EXPECT_EQ(PixelRows(image), c.rows) << c.label;
    }
  }
}

// The RLE rules written out plainly over a grid: the decoder must agree on random streams, and
// never write outside the store whatever the stream says (the sanitizer run checks that).
std::optional<std::vector<Bytes>> ReferenceRle(const Bytes& stream, bool four, int width,
                                               int height) {
  // Grid rows are stored top first, while line counts up from the bottom row. A pixel on line L
  // therefore lands in grid row height-1-L.
  std::vector<Bytes> grid(static_cast<std::size_t>(height),
                          Bytes(static_cast<std::size_t>(width), 0));
  std::size_t k = 0;
  int x = 0, line = 0;
  // Writes only inside the grid. x stops at width, so a run longer than the row is clipped and
  // never wraps onto the next line.
  auto put = [&](std::uint8_t v) {
    if (x < width && line < height)
      grid[static_cast<std::size_t>(height - 1 - line)][static_cast<std::size_t>(x)] = v;
    if (x < width) ++x;
  };
  // Decoding stops after height lines or at the end of the stream. Ending exactly between tokens
  // is a success with the rest left 0, and a lone trailing byte is a failure.
  while (line < height && k < stream.size()) {
    if (stream.size() - k < 2) return std::nullopt;
    const int n = stream[k], c = stream[k + 1];
    k += 2;
    // Encoded run: n pixels of one byte. In RLE4 the high nibble and the low nibble alternate, so
    // 5,0x12 gives 1,2,1,2,1.
    if (n > 0) {
      for (int i = 0; i < n; ++i)
        put(static_cast<std::uint8_t>(four ? ((i & 1) ? c & 15 : c >> 4) : c));
    } else if (c == 0) {
      x = 0;
      ++line;
    } else if (c == 1) {
      break;
    } else if (c == 2) {
      if (stream.size() - k < 2) return std::nullopt;
      x = std::min(x + stream[k], width);
      line += stream[k + 1];
      k += 2;
    } else {
      // Absolute run of c pixels: c bytes in RLE8, or (c+1)/2 in RLE4. For example 0,5 in RLE4
      // takes 3 data bytes.
      const std::size_t bytes = four ? (c + 1) / 2 : c;
      if (stream.size() - k < bytes) return std::nullopt;
      for (int i = 0; i < c; ++i) {
        const std::uint8_t b = stream[k + (four ? i / 2 : i)];
        put(static_cast<std::uint8_t>(four ? ((i & 1) ? b & 15 : b >> 4) : b));
      }
      // Absolute data is padded to an even byte count, so 3 bytes are followed by one skipped
      // byte, such as the 0xEE in the fixed cases.
      k += bytes + (bytes & 1);
    }
  }
  return grid;
}

TEST(DecodeBitmap, RandomRunLengthStreamsMatchThePlainRules) {
  // A fixed seed makes any failing round reproducible from the round number in the message.
  std::mt19937 rng(1210);
  int decoded = 0;
  for (int round = 0; round < 3000; ++round) {
    const bool four = round % 2 == 1;
    // Widths run 1–20 and heights 1–6, and even rounds are RLE8 while odd rounds are RLE4. Stream
    // lengths run 0–47. Three bytes in four are 0–5, so escapes 0, 1 and 2 and short runs come up
    // often.
    const int width = 1 + static_cast<int>(rng() % 20), height = 1 + static_cast<int>(rng() % 6);
    // Mostly small counts and escapes, so that every kind of token turns up.
    Bytes stream(rng() % 48);
    for (auto& b : stream) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() % 256 : rng() % 6);
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = four ? 4 : 8;
    spec.compression = four ? 2 : 1;
    spec.rle = stream;
    spec.writeOffset = true;
    const Bytes bmp = MakeBmp(spec);
    Surface image;
    const auto expected = ReferenceRle(stream, four, width, height);
    // An empty stream is skipped without calling the decoder, because an empty payload counts as
    // having no pixel data at all.
    const int result = stream.empty() ? 0 : DecodeBitmap(image, bmp.data(), bmp.size(), 0);
    if (stream.empty()) continue;  // no pixel data at all: refused, as checked elsewhere
    // The decoder must fail exactly when the reference returns nullopt, and must match the
    // reference grid otherwise.
    ASSERT_EQ(result, expected ? 1 : 0) << "round " << round << ": " << LastError();
    if (expected) {
      ASSERT_EQ(PixelRows(image), *expected) << "round " << round;
      ++decoded;
    }
  }
  // Requires enough successful decodes that the grid comparison is not mostly skipped by failed
  // streams.
  EXPECT_GT(decoded, 1000);
}

// The reasons name fields by their standard BMP offsets: the info header at 14, the bit count at
// 28 and the compression at 30. LastError() must equal the reason exactly.
TEST(DecodeBitmap, RefusedKindsSayWhy) {
  struct Case {
    const char* label;
    int bits;
    std::uint32_t compression;
    int height;
    std::uint32_t headerSize;
    const char* reason;
    // clang-format off
  } cases[] = {
      {"16-bit", 16, 0, 2, 40, "16-bit pictures are not supported (1-, 2-, 4- and 8-bit indexed ones are)"},
      {"24-bit", 24, 0, 2, 40, "24-bit pictures are not supported (1-, 2-, 4- and 8-bit indexed ones are)"},
      {"32-bit", 32, 0, 2, 108, "32-bit pictures are not supported (1-, 2-, 4- and 8-bit indexed ones are)"},
      {"64-bit", 64, 0, 2, 40, "64-bit pictures are not supported (1-, 2-, 4- and 8-bit indexed ones are)"},
      {"JPEG inside", 0, 4, 2, 40, "holds a JPEG picture inside the BMP, which is not supported"},
      {"PNG inside", 0, 5, 2, 124, "holds a PNG picture inside the BMP, which is not supported"},
      {"bit fields", 8, 3, 2, 40, "has bit-field compression with 8-bit pixels, which is not supported"},
      {"OS/2 Huffman", 1, 3, 2, 64, "is Huffman-coded (OS/2), which is not supported"},
      {"RLE8 on 4-bit", 4, 1, 2, 40, "RLE8 compression at offset 30 needs 8-bit pixels, not 4-bit"},
      {"top-down RLE4", 4, 2, -2, 40, "is a top-down RLE4 picture, which the format does not allow"},
      {"unknown compression", 8, 9, 2, 40, "has compression 9 at offset 30, which is not supported"},
      {"bit count 3", 3, 0, 2, 40, "has a bit count of 3 at offset 28, which is no BMP depth"},
      {"info header of 8 bytes", 8, 0, 2, 8, "has an info header of 8 bytes at offset 14, too short for any BMP kind"},
  };
  // clang-format on
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.width = 4;
    spec.height = c.height;
    spec.bits = c.bits;
    spec.compression = c.compression;
    spec.headerSize = c.headerSize;
    spec.coloursUsed = 2;
    // A 64-byte zero stream is given to every case, so compressed kinds have data to point at.
    spec.rle = Bytes(64, 0);
    Bytes bmp = MakeBmp(spec);
    // With spare bytes appended, a shortage of data cannot be the reason for refusal, only the
    // picture's kind.
    bmp.resize(bmp.size() + 64, 0);  // room for any rows, so only the kind is refused
    Surface image;
    // A 2×1 image filled with 9 stands in for earlier content, and a refused decode must leave it
    // unchanged.
    image.Create(2, 1);
    image.Fill(9);
    const ImageSnapshot before = ImageSnapshot::Of(image);
    ClearLastError();
    EXPECT_EQ(DecodeBitmap(image, bmp.data(), bmp.size(), 0), 0) << c.label;
    EXPECT_STREQ(LastError(), c.reason) << c.label;
    EXPECT_TRUE(ImageSnapshot::Of(image) == before) << c.label;
  }
}

TEST(DecodeBitmap, BadDataFailsAndLeavesTheImageAlone) {
  BmpSpec good;
  good.width = 6;
  good.height = 3;
  good.coloursUsed = 8;
  good.rows = Pattern(6, 3, 8);
  // The sizes add up as follows. The file header and info header take 14 + 40, and 8 colours take
  // 32, so the rows start at 86. Each 6-pixel row is padded to 8 bytes, so 3 rows take 24 and the
  // total is 110.
  const Bytes goodBmp = MakeBmp(good);  // 14 + 40 + 32 + 3 rows of 8 = 110 bytes
  ASSERT_EQ(goodBmp.size(), 110u);

  // Each variant copies the good spec, applies one change and rebuilds the whole file.
  auto with = [&](auto change) {
    BmpSpec s = good;
    change(s);
    return MakeBmp(s);
  };
  // A prefix of the good file, used to cut the data at a chosen length.
  auto cut = [&](std::size_t size) {
    return Bytes(goodBmp.begin(), goodBmp.begin() + static_cast<std::ptrdiff_t>(size));
  };
  // The header's width and height words rewritten in place, the rows left as they were.
  auto patch = [&](std::size_t at1, std::uint32_t v1, std::size_t at2, std::uint32_t v2) {
    // Values are written little-endian over 4 bytes at each position. For example, 1 written at 28
    // sets the bit count to 1 and the compression at 30 to 0.
    Bytes b = goodBmp;
    for (int i = 0; i < 4; ++i) {
      b[at1 + i] = static_cast<std::uint8_t>(v1 >> (8 * i));
      b[at2 + i] = static_cast<std::uint8_t>(v2 >> (8 * i));
    }
    return b;
  };
  struct Case {
    // Worked examples. cut(100) leaves 14 bytes after offset 86. That is 2 × 8 + 6 = 22 bytes
    // needed, since the last row's padding may be missing, so only one row fits. patch(28, 1, 18,
    // 4000) makes a 1-bit picture with 500-byte rows, needing 1500 bytes. Its 2-entry table ends
    // at 62, and only 110 - 62 = 48 bytes remain.
    const char* label;
    Bytes data;
    // Matched as a substring, so several cases give only the start of the message.
    const char* reason;  // LastError() afterwards
    // clang-format off
  } cases[] = {
      {"empty", {}, "is empty"},
      {"only the file header", cut(14), "is too short for a BMP info header (14 bytes)"},
      {"info header cut short", cut(50), "has an info header of 40 bytes at offset 14, past the end of the data (50 bytes)"},
      {"colour table cut short", cut(80), "has no pixel data: the colour table ends at offset 86, the data at 80"},
      {"a pixel row missing", cut(100),
       "has only 1 of its 3 pixel rows: 22 bytes from offset 86 needed, 14 there"},
      {"1-bit picture far larger than its rows", patch(28, 1, 18, 4000),
       "has only 0 of its 3 pixel rows: 1500 bytes from offset 62 needed, 48 there"},
      {"last row short of its pixels", cut(107), "has only 2 of its 3 pixel rows"},
      {"width 0", with([](BmpSpec& s) { s.width = 0; }), "has a width of 0 at offset 18; it must be at least 1"},
      {"negative width", with([](BmpSpec& s) { s.width = -6; }), "has a width of -6 at offset 18"},
      {"height 0", with([](BmpSpec& s) { s.height = 0; }), "has a height of 0 at offset 22"},
      {"width times height overflows", patch(18, 70000, 22, 70000),
       "is 70000 x 70000 pixels, more than the 268435456 bytes a picture may take"},
      {"height of -2^31", patch(18, 6, 22, 0x80000000u), "is 6 x 2147483648 pixels, more than"},
      {"info header size past the end", with([](BmpSpec& s) { s.headerSize = 0xFFFFFFF0u; }),
       "has an info header of 4294967280 bytes at offset 14, past the end of the data"},
      {"4-bit, last row short of its pixels", [&] {
         // At 4 bits a 6-pixel row is 3 bytes padded to 4, so 4 + 4 + 3 = 11 bytes are needed.
         // After 5 bytes are removed, only 7 remain past offset 86.
         const Bytes b = with([](BmpSpec& s) { s.bits = 4; });
         return Bytes(b.begin(), b.end() - 5);
       }(), "has only 1 of its 3 pixel rows: 11 bytes from offset 86 needed, 7 there"},
      {"a pack that did not unpack", Bytes{'O', 'R', 'U', 'P', 0, 0, 0, 0}, "is a pack whose content does not unpack"},
      {"RLE8 of 256 MB in two bytes", with([](BmpSpec& s) { s.width = 16384; s.height = 16380; s.compression = 1; s.rle = {0, 1}; }),
       "is a 16384 x 16380 RLE8 picture in only 2 bytes of data; more than 16777216 bytes of pixels need a byte of data for every 256"},
      {"RLE4 just over 16 MB, just short of its data", with([](BmpSpec& s) { s.bits = 4; s.width = 4096; s.height = 4097; s.compression = 2; s.rle = Bytes(65550, 0); s.rle[1] = 1; }),
       "is a 4096 x 4097 RLE4 picture in only 65550 bytes of data"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The transparent index is also set, so the unchanged-snapshot check covers more than the
    // pixels.
    Surface image;
    image.Create(3, 2);
    image.Fill(7);
    image.SetTransparentIndex(7);
    const ImageSnapshot before = ImageSnapshot::Of(image);
    ClearLastError();
    // Only the 8-byte pack sample is decoded with the file header required. Every other case,
    // including the empty one, gets flag 1.
    EXPECT_EQ(DecodeBitmap(image, c.data.data(), c.data.size(),
                           c.data.size() > 4 && c.data[0] == 'O' ? 0 : 1),
              0)
        << c.label;
    EXPECT_NE(std::string(LastError()).find(c.reason), std::string::npos)
        << c.label << ": " << LastError();
    EXPECT_TRUE(ImageSnapshot::Of(image) == before) << c.label;
  }

  // Only the last row's padding may be missing.
  Surface image;
  // Dropping 2 bytes removes only the padding of the last row, which holds 6 pixels in 8 bytes, so
  // the load still succeeds.
  EXPECT_EQ(DecodeBitmap(image, goodBmp.data(), goodBmp.size() - 2, 0), 1);
  EXPECT_EQ(PixelRows(image), good.rows);

  // Up to 16 MB an RLE picture loads whatever its data, and above that with a byte of data for
  // every 256 pixels; what the stream leaves out is 0.
  for (const auto& [width, height, dataBytes] :
       {std::tuple{4096, 4096, 2}, std::tuple{4096, 4097, 65552}}) {
    BmpSpec s = good;
    s.width = width;
    s.height = height;
    s.compression = 1;
    s.rle = Bytes(static_cast<std::size_t>(dataBytes), 0);
    s.rle[dataBytes - 1] = 1;  // end of line until the end of the picture
    const Bytes bmp = MakeBmp(s);
    Surface big;
    ASSERT_EQ(DecodeBitmap(big, bmp.data(), bmp.size(), 0), 1) << height << ": " << LastError();
    // The stream writes no pixels, so the top-right pixel must be 0.
    EXPECT_EQ(big.PixelAt(width - 1, 0), 0);
  }
}

// Saving a 1×1 surface gives 14 + 40 + 256 × 4 = 1078 bytes of headers and table, plus a 4-byte
// padded row, 1082 in all. The size field at byte 2 and the pixel offset at byte 10 must agree
// with that.
TEST_F(BitmapFileTest, SaveWritesAnEightBitFileThatLoadsBackUnchanged) {
  Surface one;
  ASSERT_EQ(one.Create(1, 1), 1);
  ASSERT_EQ(SaveBitmap(one, Path("one.bmp").c_str()), 1);
  const Bytes saved = Read("one.bmp");
  ASSERT_EQ(saved.size(), 1082u);
  EXPECT_EQ(saved[2] | (saved[3] << 8) | (saved[4] << 16) | (saved[5] << 24), 1082);
  EXPECT_EQ(saved[10] | (saved[11] << 8), 1078);

  for (int bits : {4, 8}) {
    BmpSpec spec;
    spec.width = 7;
    spec.height = 5;
    spec.bits = bits;
    spec.rows = Pattern(7, 5, bits == 4 ? 16 : 256);
    Write("in.bmp", MakeBmp(spec));
    Surface original, reloaded;
    ASSERT_EQ(LoadBitmap(original, Path("in.bmp").c_str()), 1) << bits;
    ASSERT_EQ(SaveBitmap(original, Path("out.bmp").c_str()), 1) << bits;
    ASSERT_EQ(LoadBitmap(reloaded, Path("out.bmp").c_str()), 1) << bits;
    EXPECT_TRUE(ImageSnapshot::Of(reloaded) == ImageSnapshot::Of(original)) << bits;
    // A 7-pixel row is padded to 8 bytes, so 5 rows add 40 bytes after the 1078. The 4-bit input
    // is therefore written out as an 8-bit file with a full 256-entry table.
    EXPECT_EQ(Read("out.bmp").size(), 1078u + 8u * 5u) << bits;
  }

  // A surface never created is not saved, and a path in a missing directory fails.
  Surface empty;
  EXPECT_EQ(SaveBitmap(empty, Path("empty.bmp").c_str()), 0);
  EXPECT_EQ(SaveBitmap(one, Path("no/such/dir/x.bmp").c_str()), 0);
}

TEST_F(BitmapFileTest, LoadersFindPlainFilesAndPacks) {
  BmpSpec spec;
  spec.width = 4;
  spec.height = 2;
  spec.rows = Pattern(4, 2, 256);
  const Bytes bmp = MakeBmp(spec);
  // Only kani.dpa is written, never kani.bmp. Loading "kani.bmp" below therefore succeeds only by
  // reaching the pack from the .bmp name.
  ASSERT_TRUE(PackFile::PackMemory(bmp.data(), bmp.size(), "kani.bmp", Path("kani.dpa").c_str()));
  // This pack is stored under the .bmp name itself, so the loader must notice pack content in a
  // file with a plain name.
  ASSERT_TRUE(
      PackFile::PackMemory(bmp.data(), bmp.size(), "inplace.bmp", Path("inplace.bmp").c_str()));
  Write("plain.bmp", bmp);

  struct Case {
    const char* label;
    // LoadBitmap is also called with a third argument elsewhere. A capture-free lambda gives a
    // plain two-argument function pointer for it.
    int (*load)(Image&, const char*);
    const char* name;
    int result;
    // clang-format off
  } cases[] = {
      {"LoadBitmap, plain", [](Image& i, const char* n) { return LoadBitmap(i, n); }, "plain.bmp", 1},
      {"LoadBitmap, pack", [](Image& i, const char* n) { return LoadBitmap(i, n); }, "kani.bmp", 1},
      {"LoadBitmap, missing", [](Image& i, const char* n) { return LoadBitmap(i, n); }, "none.bmp", 0},
      {"LoadBitmapFile, plain", LoadBitmapFile, "plain.bmp", 1},
      {"LoadBitmapFile, pack", LoadBitmapFile, "kani.bmp", 1},
      {"LoadBitmapFile, missing", LoadBitmapFile, "none.bmp", 0},
      {"LoadBitmap, pack under the plain name", [](Image& i, const char* n) { return LoadBitmap(i, n); }, "inplace.bmp", 1},
      {"LoadBitmapFile, pack under the plain name", LoadBitmapFile, "inplace.bmp", 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    Surface image;
    image.Create(1, 1);
    const ImageSnapshot before = ImageSnapshot::Of(image);
    // The file-open counter is per thread and is read before the load, so the difference counts
    // only this load's openings.
    const std::uint64_t opensBefore = FileOpensOnThisThread();
    EXPECT_EQ(c.load(image, Path(c.name).c_str()), c.result) << c.label;
    if (c.result) {
      EXPECT_EQ(PixelRows(image), spec.rows) << c.label;
      // One lookup, one opening, whatever the file holds.
      EXPECT_EQ(FileOpensOnThisThread() - opensBefore, 1u) << c.label;
    } else {
      EXPECT_TRUE(ImageSnapshot::Of(image) == before) << c.label;
    }
  }
}

// Both resources lack the file header; one is raw and the other is wrapped in a pack image.
// LoadBitmapResource accepts them. LoadBitmap with a name and type requires the file header, so it
// refuses both.
TEST(BitmapResources, HeaderlessResourcesLoadOnlyThroughTheResourceLoader) {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 3;
  spec.fileHeader = false;
  spec.rows = Pattern(3, 3, 256);
  const Bytes raw = MakeBmp(spec);
  const Bytes packed = PackFile::BuildImage(raw.data(), raw.size(), "res.bmp");
  ASSERT_TRUE(RegisterResource("bmp.raw", "BITMAP", raw.data(), raw.size()));
  ASSERT_TRUE(RegisterResource("bmp.packed", "BITMAP", packed.data(), packed.size()));
  for (const char* name : {"bmp.raw", "bmp.packed"}) {
    Surface image;
    ASSERT_EQ(LoadBitmapResource(image, name, "BITMAP"), 1) << name;
    EXPECT_EQ(PixelRows(image), spec.rows) << name;
    Surface viaSource;
    EXPECT_EQ(LoadBitmap(viaSource, name, "BITMAP"), 0) << name << ": a file header is required";
  }
  Surface image;
  // The registered name under the wrong type, and an unregistered name, both fail.
  EXPECT_EQ(LoadBitmapResource(image, "bmp.raw", "WAVE"), 0);
  EXPECT_EQ(LoadBitmapResource(image, "bmp.none", "BITMAP"), 0);
  // The resources are removed so that later tests in the process do not see them.
  UnregisterResource("bmp.raw", "BITMAP");
  UnregisterResource("bmp.packed", "BITMAP");
}

TEST_F(BitmapFileTest, RemappedLoadMovesTheColourKeyToIndex245) {
  // A 4-bit picture whose entry 15 is white.
  BmpSpec spec;
  spec.width = 4;
  spec.height = 2;
  spec.bits = 4;
  spec.rows = {{15, 1, 15, 2}, {3, 15, 4, 15}};
  Bytes bmp = MakeBmp(spec);
  // Entry 15 of the 4-bit table sits at 14 + 40 + 15 × 4 = 114, and its blue, green and red bytes
  // are set to 255.
  const std::size_t white = 14 + 40 + 15 * 4;
  bmp[white] = bmp[white + 1] = bmp[white + 2] = 255;
  Write("key.bmp", bmp);

  Surface image;
  // The key is set before loading. The remapping load moves pixels of the keyed colour to index
  // 245 and makes 245 the transparent index.
  image.SetColourKey(0xFFFFFF);
  ASSERT_EQ(LoadBitmapFileRemapped(image, Path("key.bmp").c_str()), 1);
  EXPECT_EQ(image.TransparentIndex(), 245);
  const std::vector<Bytes> rows = PixelRows(image);
  // A pixel must be 245 exactly where the source index was 15. Other indices must never land on
  // 245.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(rows[y][x] == 245, spec.rows[y][x] == 15) << x << "," << y;

  // A failed load still re-applies the key to the old colour table, and does not remap.
  Surface failed;
  failed.Create(2, 2);
  failed.colourTable[4 * 9 + 0] = failed.colourTable[4 * 9 + 1] = failed.colourTable[4 * 9 + 2] =
      0x40;
  failed.colourKey = 0x404040;
  failed.SetTransparentIndex(-1);
  EXPECT_EQ(LoadBitmapFileRemapped(failed, Path("none.bmp").c_str()), 0);
  EXPECT_EQ(failed.TransparentIndex(), 9);
}

}  // namespace
}  // namespace oru
