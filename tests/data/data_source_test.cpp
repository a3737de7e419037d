// DataSource: the lookup order over packs, plain files and resources, and the reading rules of
// each kind of source.
#include "oru/data/data_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "oru/data/last_error.h"
#include "oru/data/whole_file_internal.h"
#include "oru/platform/resources.h"
#include "tests/data/pack_test_util.h"
#include "tests/support/test_system.h"

namespace oru {
namespace {

using namespace testing_data;

// Sizes the string to the whole source and expects a single Read to fill it, so callers use it
// straight after Open, while the position is still at the start.
std::string ReadAll(DataSource& source) {
  std::string out(source.Size(), '\0');
  EXPECT_EQ(source.Read(out.data(), out.size()), out.size());
  return out;
}

// Each test runs in its own scratch folder (dir_, reached through Path); Pack writes the pack file
// packName holding content under the name stored.
class DataSourceTest : public ScratchDir {
 protected:
  // An ASSERT failure here ends only this helper, so the calling test goes on and fails at its own
  // later checks.
  void Pack(const std::string& content, const std::string& stored, const std::string& packName) {
    ASSERT_TRUE(PackFile::PackMemory(content.data(), content.size(), stored.c_str(),
                                     Path(packName).c_str()));
  }
};

TEST_F(DataSourceTest, LookupOrder) {
  // Each case gives the files to create, the name to open, and which kind of source and which
  // bytes that name must reach.
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> plainFiles;  // name, content
    std::vector<std::pair<std::string, std::string>> packs;       // pack file name, content
    const char* open;
    SourceKind kind;
    const char* content;
  } cases[] = {
      {"plain file wins over its .dpa pack",
       {{"x.bmp", "plain"}},
       {{"x.dpa", "packed"}},
       "x.bmp",
       SourceFile,
       "plain"},
      {"only the .dpa pack", {}, {{"x.dpa", "packed"}}, "x.bmp", SourcePack, "packed"},
      {"pack stored under the plain name",
       {},
       {{"x.bmp", "in place"}, {"x.dpa", "other"}},
       "x.bmp",
       SourcePack,
       "in place"},
      {"name without a dot gets .dpa", {}, {{"music.dpa", "song"}}, "music", SourcePack, "song"},
      {"dot in a folder name is no extension",
       {},
       {{"d.d/x.dpa", "inner"}, {"d.dpa", "wrong"}},
       "d.d/x",
       SourcePack,
       "inner"},
      {"plain file, no pack anywhere", {{"y.wav", "RIFF"}}, {}, "y.wav", SourceFile, "RIFF"},
  };
  for (const Case& c : cases) {
    // Every case starts from an empty folder; d.d is made again each time because the folder-name
    // case writes its pack inside it.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "d.d");
    for (const auto& [name, content] : c.plainFiles) WriteFile(Path(name), content);
    // The stored name inside each pack does not matter to the lookup, so it is only "stored-" plus
    // the pack's file name.
    for (const auto& [name, content] : c.packs) Pack(content, "stored-" + name, name);
    // Taken before the DataSource exists, so that the lookup in Open and the later Contents are
    // counted together; the case "d.d/x" must reach d.d/x.dpa and not d.dpa, and still open only
    // one file.
    const std::uint64_t opensBefore = FileOpensOnThisThread();
    DataSource source;
    ASSERT_TRUE(source.Open(Path(c.open).c_str())) << c.label;
    EXPECT_EQ(source.Kind(), c.kind) << c.label;
    EXPECT_EQ(source.Size(), std::string(c.content).size()) << c.label;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    Bytes storage;
    // Contents returns the source's whole bytes in data and size, using storage only when it has
    // to copy them.
    ASSERT_TRUE(source.Contents(data, size, storage)) << c.label;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), c.content) << c.label;
    // Found, unpacked and read through one opening of one file.
    EXPECT_EQ(FileOpensOnThisThread() - opensBefore, 1u) << c.label;
  }
}

// A packed source reports the name stored inside the pack, here "art/kani.bmp", while a plain file
// reports the path it was opened with.
TEST_F(DataSourceTest, PackSourceReportsTheStoredName) {
  Pack("0123456789", "art/kani.bmp", "kani.dpa");
  DataSource source;
  ASSERT_TRUE(source.Open(Path("kani.bmp").c_str()));
  EXPECT_STREQ(source.GetName(), "art/kani.bmp");
  EXPECT_EQ(source.Size(), 10u);

  WriteFile(Path("plain.txt"), std::string("abc"));
  ASSERT_TRUE(source.Open(Path("plain.txt").c_str()));
  EXPECT_EQ(source.GetName(), Path("plain.txt"));
}

// Both a null name and a missing one leave the source empty; the accessors then give 0 bytes, a
// null line and a null name.
TEST_F(DataSourceTest, NullOrMissingNamesFail) {
  DataSource source;
  EXPECT_FALSE(source.Open(nullptr));
  EXPECT_EQ(source.Kind(), SourceNone);
  EXPECT_FALSE(source.Open(Path("nowhere.bmp").c_str()));
  EXPECT_EQ(source.Kind(), SourceNone);
  EXPECT_EQ(source.Size(), 0u);
  char buffer[8];
  EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(source.GetLine(buffer, sizeof buffer), nullptr);
  EXPECT_EQ(source.GetName(), nullptr);

  // Still usable after the failures; and a failed open after a good one leaves it empty.
  WriteFile(Path("a.txt"), std::string("a"));
  ASSERT_TRUE(source.Open(Path("a.txt").c_str()));
  EXPECT_FALSE(source.Open(Path("nowhere.bmp").c_str()));
  EXPECT_EQ(source.Kind(), SourceNone);
}

// A folder under a file's name is refused (loader_support_test refuses every kind of name that
// is no regular file, through a data source too), but it does not hide the pack under the ".dpa"
// name.
TEST_F(DataSourceTest, FolderUnderTheNameDoesNotHideThePack) {
  // The inner scope destroys the first source before the pack exists, so the second Open cannot
  // depend on anything the failed one left behind.
  std::filesystem::create_directories(dir_ / "folder.bmp");
  {
    DataSource source;
    EXPECT_FALSE(source.Open(Path("folder.bmp").c_str()));
  }
  Pack("packed", "x.bmp", "folder.dpa");
  DataSource source;
  ASSERT_TRUE(source.Open(Path("folder.bmp").c_str()));
  EXPECT_EQ(ReadAll(source), "packed");
}

// A plain file is read whole into storage, so data points into it; a pack is already unpacked in
// memory, so data points there and storage is left empty.
TEST_F(DataSourceTest, ContentsHandsOutMemoryInPlaceAndReadsFilesWhole) {
  WriteFile(Path("plain.txt"), "plain bytes");
  Pack("packed bytes", "p", "p.dpa");
  std::vector<std::uint8_t> storage;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;

  DataSource file;
  ASSERT_TRUE(file.Open(Path("plain.txt").c_str()));
  // This moves the position past one byte, yet Contents below still returns all 11 bytes of "plain
  // bytes".
  file.GetChar();  // Contents starts from the beginning whatever was read before
  ASSERT_TRUE(file.Contents(data, size, storage));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "plain bytes");
  EXPECT_EQ(data, storage.data());

  DataSource pack;
  // Opened under its own .dpa name, the pack still yields its unpacked content.
  ASSERT_TRUE(pack.Open(Path("p.dpa").c_str()));
  storage.clear();
  ASSERT_TRUE(pack.Contents(data, size, storage));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "packed bytes");
  EXPECT_TRUE(storage.empty());  // no copy

  DataSource none;
  EXPECT_FALSE(none.Contents(data, size, storage));
}

// A pack may claim nine times its data area unpacked; past 256 MiB it is refused from its header
// alone, before anything is allocated.
TEST_F(DataSourceTest, PacksBeyondTheLoadCapAreRefused) {
  // 40 MiB of data claiming 300 MiB unpacked stays under nine times (360 MiB), so only the load
  // cap refuses it: 314572800 is more than 268435456.
  const std::uint32_t dataBytes = 40u << 20, unpacked = 300u << 20;
  Bytes head = PackFile::BuildImage("", 0, "big");
  // Writes v low byte first into the four header bytes at at.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(24, (dataBytes + 7) / 8);
  put32(28, dataBytes);
  put32(32, unpacked);
  WriteFile(Path("big.dpa"), head);
  // Growing the file without writing its data keeps it sparse; the refusal must come from the
  // header, because the data is never filled in.
  std::filesystem::resize_file(Path("big.dpa"),
                               head.size() + (dataBytes + 7) / 8 + dataBytes);  // sparse
  PackFile pack;
  EXPECT_FALSE(pack.OpenFile(Path("big.dpa").c_str()));
  EXPECT_STREQ(LastError(),
               "unpacks to 314572800 bytes, more than the 268435456 bytes a loader takes");
  DataSource source;
  // A pack that is refused is not fatal to the lookup: the bytes are then taken as a plain file.
  EXPECT_TRUE(source.Open(Path("big.dpa").c_str()));  // passed over: read as the plain file it is
  EXPECT_EQ(source.Kind(), SourceFile);
}

TEST_F(DataSourceTest, ACorruptPackIsPassedOver) {
  Bytes image = PackFile::BuildImage("abcabcabc", 9, "t");
  image[43] = 0xFF;  // a back-reference reaching before the start
  WriteFile(Path("bad.dpa"), image);
  DataSource source;
  // bad.bmp has no plain file and its pack is corrupt, so nothing is found and the source stays
  // empty.
  EXPECT_FALSE(source.Open(Path("bad.bmp").c_str()));
  EXPECT_EQ(source.Kind(), SourceNone);
  // Under its own name the bytes are still a file.
  ASSERT_TRUE(source.Open(Path("bad.dpa").c_str()));
  EXPECT_EQ(source.Kind(), SourceFile);
}

TEST_F(DataSourceTest, OpeningAgainReleasesTheFirstSource) {
  WriteFile(Path("a.txt"), std::string("first"));
  WriteFile(Path("b.txt"), std::string("second"));
  // Where the system does not count open files (-1), only the reading is checked.
  const int before = test::OpenFileCount();
  // When the count is unknown, -1 is expected on both sides, so the two comparisons below pass and
  // only the read is tested.
  const int opened = before < 0 ? -1 : before + 1;
  DataSource source;
  ASSERT_TRUE(source.Open(Path("a.txt").c_str()));
  EXPECT_EQ(test::OpenFileCount(), opened);
  ASSERT_TRUE(source.Open(Path("b.txt").c_str()));
  EXPECT_EQ(test::OpenFileCount(), opened);
  EXPECT_EQ(ReadAll(source), "second");
}

TEST_F(DataSourceTest, ResourcesComeLastAndMayHoldPacks) {
  const std::string packedName = Path("res-packed.bmp"), plainName = Path("res-plain.bmp");
  // 22 and 12 are the lengths of the two texts.
  const Bytes image = PackFile::BuildImage("from a packed resource", 22, "stored.bmp");
  ASSERT_TRUE(RegisterResource(packedName.c_str(), "BITMAP", image.data(), image.size()));
  ASSERT_TRUE(RegisterResource(plainName.c_str(), "BITMAP", "raw resource", 12));

  DataSource source;
  // Resources are looked for only once SetResourceType has been called.
  EXPECT_FALSE(source.Open(packedName.c_str()))
      << "no resource type set: the resource is not looked for";
  source.SetResourceType("BITMAP");
  ASSERT_TRUE(source.Open(packedName.c_str()));
  EXPECT_EQ(source.Kind(), SourcePack);
  EXPECT_STREQ(source.GetName(), "stored.bmp");
  EXPECT_EQ(ReadAll(source), "from a packed resource");

  ASSERT_TRUE(source.Open(plainName.c_str()));
  EXPECT_EQ(source.Kind(), SourceResource);
  EXPECT_EQ(source.GetName(), plainName);
  EXPECT_EQ(ReadAll(source), "raw resource");

  // A plain file of the same name is found before the resource.
  WriteFile(plainName, std::string("file"));
  ASSERT_TRUE(source.Open(plainName.c_str()));
  EXPECT_EQ(source.Kind(), SourceFile);
  UnregisterResource(packedName.c_str(), "BITMAP");
  UnregisterResource(plainName.c_str(), "BITMAP");
}

TEST_F(DataSourceTest, LinesFromPacksAndResourcesDropTheLineFeed) {
  Pack("12,56,34\nAB,CD,EF\n", "pal.txt", "pal.dpa");
  const std::string resourceName = Path("lines.txt");
  ASSERT_TRUE(RegisterResource(resourceName.c_str(), "TEXT", "12,56,34\nAB,CD,EF\n", 18));
  // A pack and a resource both read their lines from memory, so each must give the same two lines
  // without their line feeds, and then empty strings, not null, at the end.
  for (const std::string& name : {Path("pal.txt"), resourceName}) {
    DataSource source;
    source.SetResourceType("TEXT");
    ASSERT_TRUE(source.Open(name.c_str())) << name;
    char line[100];
    EXPECT_STREQ(source.GetLine(line, sizeof line), "12,56,34") << name;
    EXPECT_STREQ(source.GetLine(line, sizeof line), "AB,CD,EF") << name;
    EXPECT_STREQ(source.GetLine(line, sizeof line), "") << name;
    EXPECT_STREQ(source.GetLine(line, sizeof line), "") << name;
  }
  UnregisterResource(resourceName.c_str(), "TEXT");

  // A plain file reads lines the standard way, line feed kept.
  WriteFile(Path("plain.txt"), std::string("12,56,34\n"));
  DataSource file;
  ASSERT_TRUE(file.Open(Path("plain.txt").c_str()));
  char line[100];
  // A plain file reads its lines the standard way: it keeps the line feed and returns null once
  // the end is reached.
  EXPECT_STREQ(file.GetLine(line, sizeof line), "12,56,34\n");
  EXPECT_EQ(file.GetLine(line, sizeof line), nullptr);
}

TEST(MemoryLines, StopAtLineFeedNulEndOrBufferSize) {
  struct Case {
    const char* label;
    std::string data;
    int max;
    std::vector<std::string> lines;  // successive results
    long finalPosition;
  } cases[] = {
      {"last line without line feed", "ab\ncd", 100, {"ab", "cd", ""}, 5},
      {"empty lines", "\n\nx", 100, {"", "", "x", ""}, 3},
      {"buffer cuts the line; the rest follows", "abcdef\n", 4, {"abc", "def", ""}, 7},
      {"a NUL byte stays unread", std::string("ab\0cd", 5), 100, {"ab", "", ""}, 2},
      {"max 1 gives empty lines", "ab", 1, {"", ""}, 0},
  };
  for (const Case& c : cases) {
    PackFile pack;
    Bytes image = PackFile::BuildImage(c.data.data(), c.data.size(), "t");
    ASSERT_TRUE(pack.OpenMemory(image.data(), image.size()));
    ASSERT_TRUE(pack.Unpack());
    char buffer[100];
    for (const std::string& expected : c.lines) {
      ASSERT_NE(pack.GetLine(buffer, c.max), nullptr) << c.label;
      EXPECT_EQ(std::string(buffer), expected) << c.label;
    }
    EXPECT_EQ(pack.Tell(), c.finalPosition) << c.label;
    // A buffer size of 0 returns null instead of an empty line.
    EXPECT_EQ(pack.GetLine(buffer, 0), nullptr) << c.label;
  }
}

TEST(MemorySeek, KeepsThePositionInsideTheData) {
  struct Case {
    long start;
    long offset;
    int origin;
    long expected;
  } cases[] = {
      {3, 0, 2, 10}, {3, -4, 2, 6},  {3, 5, 0, 5}, {3, 2, 1, 5},
      {3, -7, 1, 0}, {3, 20, 0, 10}, {3, 5, 7, 3},  // an unknown origin changes nothing
  };
  const Bytes image = PackFile::BuildImage("0123456789", 10, "t");
  for (const Case& c : cases) {
    PackFile pack;
    ASSERT_TRUE(pack.OpenMemory(image.data(), image.size()));
    ASSERT_TRUE(pack.Unpack());
    pack.Seek(c.start, 0);
    EXPECT_EQ(pack.Seek(c.offset, c.origin), 1);
    EXPECT_EQ(pack.Tell(), c.expected) << c.offset << " from " << c.origin;
  }
}

TEST(MemoryRead, StopsAtTheEndOfTheData) {
  const Bytes image = PackFile::BuildImage("0123456789", 10, "t");
  PackFile pack;
  ASSERT_TRUE(pack.OpenMemory(image.data(), image.size()));
  ASSERT_TRUE(pack.Unpack());
  // Zero-filled, so the three bytes read stay a terminated "789".
  char buffer[16] = {};
  pack.Seek(7, 0);
  EXPECT_EQ(pack.Read(buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "789");
  EXPECT_EQ(pack.Read(buffer, 1), 0u);
  // At the end, GetChar returns -1 and Read returns 0; seeking back to 0 makes both usable again.
  EXPECT_EQ(pack.GetChar(), -1);
  pack.Seek(0, 0);
  EXPECT_EQ(pack.GetChar(), '0');
}

}  // namespace
}  // namespace oru
