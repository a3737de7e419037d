// The rules both back ends take from the portable code: a font's cell height whatever the face
// gives, and the temporary name made beside a file.
#include <gtest/gtest.h>

#include <string>

#include "oru/platform/file_names_internal.h"
#include "oru/platform/font_cell_internal.h"

namespace oru {
namespace {

TEST(FontCellTest, ACellHeightIsExactWhateverTheFaceAndAnEmSizeKeepsTheFace) {
  struct Case {
    int height, ascent, descent, wantAscent, wantDescent;
  };
  const Case cases[] = {
      {16, 13, 4, 13, 3},   // a pixel tall: the descent gives way
      {16, 12, 3, 12, 4},   // a pixel short: the descent takes it
      {16, 18, 5, 16, 0},   // an ascent taller than the cell is held to it
      {-16, 13, 4, 13, 4},  // an em size: the face's metrics as they are
      {0, 13, 4, 13, 4},
  };
  for (const Case& c : cases) {
    int ascent = c.ascent, descent = c.descent;
    FitToCellHeight(c.height, &ascent, &descent);
    EXPECT_EQ(ascent, c.wantAscent) << c.height << " " << c.ascent << " " << c.descent;
    EXPECT_EQ(descent, c.wantDescent) << c.height << " " << c.ascent << " " << c.descent;
  }
  FontParams params;
  params.height = 0;
  EXPECT_EQ(RequestedCellHeight(params), 16);
  params.height = -12;
  EXPECT_EQ(RequestedCellHeight(params), -12);
}

TEST(TemporaryStemTest, ALongNameIsCutBetweenCharactersToFitThePart) {
  EXPECT_EQ(TemporaryStem("dir/", "save.dat", 255), "dir/.save.dat.tmp-");
  EXPECT_EQ(TemporaryStem("", "a", 255), ".a.tmp-");
  // 100 two-byte characters: 200 bytes, 188 of which fit a 200-byte part with the 12 added.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xC3\xA9";
  const std::string stem = TemporaryStem("", wide, 200);
  // Appended, not "." + string: GCC 12 at -O3 warns falsely about that insert.
  const std::string expected = std::string(".").append(wide, 0, 188).append(".tmp-");
  EXPECT_EQ(stem, expected);
  // An odd limit falls inside a character: the whole character goes.
  EXPECT_EQ(TemporaryStem("", wide, 201), expected);
  EXPECT_LE(stem.size() + 6, 200u);
}

}  // namespace
}  // namespace oru
