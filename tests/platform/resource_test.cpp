/*
 * Checks the process-wide resource lookup. Resources put in place by TestUseResources, by an
 * in-memory pack or by pack files are looked up through FindResourceW, SizeofResource,
 * LoadResource and LockResource. Packs are made with BuildResourcePack and read back with
 * OpenResourcePack and ListPackResources. Damaged packs are made by patching a good one at fixed
 * header and entry offsets. Every test changes global state, so the fixture puts the embedded
 * resources back after each one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/options.h"
#include "platform/resource.h"
#include "platform/resource_pack.h"
#include "platform/testing.h"

namespace {

// Builds a pack from the given resources. If building is refused, the test is marked failed with
// the builder's error, but the bytes are still returned to the caller.
std::vector<uint8_t> Pack(std::vector<PackResource> resources) {
  std::vector<uint8_t> pack;
  std::string error;
  EXPECT_TRUE(BuildResourcePack(std::move(resources), &pack, &error)) << error;
  return pack;
}

// Writes v little-endian into four bytes starting at at; for example, Put32(p, 4, 2) sets bytes 4
// to 7 to 02 00 00 00. operator[] does no bounds check, so the caller must make sure that at + 4
// fits in the vector.
void Put32(std::vector<uint8_t>* pack, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*pack)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class Resources : public ::testing::Test {
 protected:
  // Resource lookup is global, so without this a test's resources or pack would still be in use in
  // the next test.
  void TearDown() override { PlatformUseEmbeddedResources(); }
};

}  // namespace

TEST_F(Resources, FindsNumberedResourcesByTypeAndId) {
  // Types 10 and 2 are the values behind RT_RCDATA and RT_BITMAP. The same id 1001 under two types
  // must stay apart, and 32767 checks a large id.
  ASSERT_TRUE(TestUseResources({{10, 1001, {1, 2, 3}}, {10, 32767, {9}}, {2, 1001, {7, 7}}}));
  HMODULE self = GetModuleHandleW(nullptr);
  struct Case {
    LPCWSTR type;
    int id;
    std::vector<uint8_t> bytes;  // empty: not found
  } cases[] = {
      {RT_RCDATA, 1001, {1, 2, 3}},
      {RT_RCDATA, 32767, {9}},
      {RT_BITMAP, 1001, {7, 7}},
      {RT_RCDATA, 1002, {}},
      {RT_MENU, 1001, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(c.id), c.type);
    if (c.bytes.empty()) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    // The size is checked before the bytes are compared, so the copy below never reads past the
    // resource.
    ASSERT_EQ(SizeofResource(self, found), c.bytes.size());
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(self, found)));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + c.bytes.size()), c.bytes);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(c.id), c.type), found)
        << "the null module is the program's own";
  }
  // Resources here carry numbers only, so a lookup by string name finds nothing even though the
  // type is present.
  EXPECT_EQ(FindResourceW(self, u"NAMED", RT_RCDATA), nullptr);
}

TEST_F(Resources, BuildRefusesTwoResourcesWithOneName) {
  std::vector<uint8_t> pack;
  std::string error;
  // Two entries with the same type and id are refused whatever their bytes, and the error names
  // the id that clashes.
  EXPECT_FALSE(BuildResourcePack({{10, 5, {1}}, {10, 5, {2}}}, &pack, &error));
  EXPECT_NE(error.find("id 5"), std::string::npos) << error;
}

TEST_F(Resources, PackRoundTripKeepsEveryResource) {
  // The entries are given out of order and one is empty, so the round trip shows both the sorting
  // and that zero-length data survives; type 6 holds two UTF-16LE units.
  std::vector<PackResource> in = {{10, 3, {}}, {6, 302, {'G', 0, 'o', 0}}, {10, 1, {0, 255}}};
  std::vector<uint8_t> pack = Pack(in);
  PackView view;
  std::string error;
  ASSERT_TRUE(OpenResourcePack(pack.data(), pack.size(), &view, &error)) << error;
  std::vector<PackResource> out = ListPackResources(view);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].type, 6);  // sorted by type, then id
  // After sorting, out[1] is type 10 id 1 and out[2] is type 10 id 3, the empty one.
  EXPECT_EQ(out[1].id, 1);
  EXPECT_EQ(out[1].bytes, (std::vector<uint8_t>{0, 255}));
  EXPECT_TRUE(out[2].bytes.empty());
}

TEST_F(Resources, DamagedPacksAreRefusedAndTheOldOneStays) {
  // Resource 1001 marks the set in use; it must still be found after every refused pack.
  ASSERT_TRUE(TestUseResources({{10, 1001, {1, 2, 3}}}));
  const std::vector<uint8_t> good = Pack({{10, 1, {1, 2, 3, 4}}, {10, 2, {5}}});
  struct Case {
    const char* name;
    std::vector<uint8_t> pack;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // Ten bytes stop inside the header, which the offsets below lay out as magic at 0, version at 4
  // and count at 8, with entries from 12.
  cases.push_back({"header only, cut", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
  {
    auto bad = good;
    bad[0] = 'X';
    cases.push_back({"magic", bad});
  }
  {
    auto bad = good;
    // The version field at byte 4 is set to 2.
    Put32(&bad, 4, 2);
    cases.push_back({"version", bad});
  }
  {
    auto bad = good;
    // A count of 0x40000000 entries claims an entry table far larger than the whole pack.
    Put32(&bad, 8, 0x40000000);
    cases.push_back({"count past the end", bad});
  }
  {
    auto bad = good;
    Put32(&bad, 12 + 8, 1000);  // first entry's size
    cases.push_back({"entry size past the end", bad});
  }
  {
    auto bad = good;
    Put32(&bad, 12 + 4, 0xFFFFFFF0u);  // first entry's offset
    cases.push_back({"entry offset wraps", bad});
  }
  {
    auto bad = good;
    bad[12 + 2] = 2;  // first entry's id now equals the second's
    cases.push_back({"duplicate entries", bad});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Each refusal must give a reason and leave 1001 findable, which shows the resources in use
    // were not touched.
    EXPECT_FALSE(PlatformUseResourcePack(c.pack, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1001), RT_RCDATA), nullptr);
  }
  std::string error;
  EXPECT_TRUE(PlatformUseResourcePack(good, &error)) << error;
  // Accepting the good pack replaces the set rather than adding to it, so 1001 is gone.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(1001), RT_RCDATA), nullptr);
}

TEST_F(Resources, PackFileOptionReportsWhatIsWrong) {
  // Nothing but a regular file is read: /dev/zero would never end.
  const std::pair<const char*, const char*> refused[] = {
      {"/nonexistent/book.pack", "cannot open /nonexistent/book.pack: No such file or directory"},
      {"/dev/zero", "cannot read /dev/zero: it is not a regular file"},
      {"/", "cannot read /: it is a folder"},
  };
  std::string error;
  // error is reused across rows; each refusal must overwrite it with exactly the expected message.
  for (const auto& [file, why] : refused) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(PlatformUseResourcePackFile(file, &error));
    EXPECT_EQ(error, why);
  }

  // Round trip through a real file: the pack is written, put in use, and its one byte is read
  // back.
  std::string path = ::testing::TempDir() + "lumora-resource-test.pack";
  std::vector<uint8_t> pack = Pack({{10, 7, {42}}});
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(pack.data(), 1, pack.size(), f);
  std::fclose(f);
  ASSERT_TRUE(PlatformUseResourcePackFile(path, &error)) << error;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(7), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  // The byte is read straight through LoadResource's result, with no LockResource call, so the
  // test expects that result to point at the data.
  EXPECT_EQ(*static_cast<const uint8_t*>(LoadResource(nullptr, found)), 42);
  std::remove(path.c_str());
}

// A pack file given at start lies over the resources in use: what it holds
// wins, everything else stays; a later one lies over the earlier; a damaged
// one changes nothing.
TEST_F(Resources, PackFilesAreLaidOverTheResourcesInUse) {
  // Starting set: 1001 and 7 as RCDATA, and 102 under type 4, which is looked up below as RT_MENU.
  ASSERT_TRUE(TestUseResources({{10, 1001, {1}}, {10, 7, {1}}, {4, 102, {5}}}));
  auto file = [](const char* name, std::vector<uint8_t> bytes) {
    std::string path = ::testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return path;
  };
  // Returns -1 when the resource is not found, and otherwise its first byte; that is enough
  // because every resource here is one byte long.
  auto byte = [](int id, LPCWSTR type) -> int {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    return found == nullptr ? -1 : *static_cast<const uint8_t*>(LoadResource(nullptr, found));
  };
  std::string error;
  std::string book = file("lumora-layer-book.pack", Pack({{10, 7, {42}}, {10, 1002, {2}}}));
  std::string later = file("lumora-layer-later.pack", Pack({{10, 7, {43}}}));
  std::vector<uint8_t> cut = Pack({{10, 1001, {9}}});
  // Cut one byte short of a whole pack, so opening it must fail.
  cut.resize(cut.size() - 1);
  std::string damaged = file("lumora-layer-damaged.pack", cut);

  ASSERT_TRUE(PlatformUseResourcePackFile(book, &error)) << error;
  struct Expect {
    int id;
    LPCWSTR type;
    int value;
  };
  auto check = [&](std::vector<Expect> want) {
    for (const Expect& e : want) EXPECT_EQ(byte(e.id, e.type), e.value) << e.id;
  };
  // After book, 7 is overridden to 42 and 1002 is added, 1001 and the menu stay, and 8, which is
  // absent everywhere, stays absent.
  check({{7, RT_RCDATA, 42}, {1002, RT_RCDATA, 2}, {1001, RT_RCDATA, 1}, {102, RT_MENU, 5}, {8, RT_RCDATA, -1}});
  ASSERT_TRUE(PlatformUseResourcePackFile(later, &error)) << error;
  // The later file wins for 7, while 1002 from book remains.
  check({{7, RT_RCDATA, 43}, {1002, RT_RCDATA, 2}, {1001, RT_RCDATA, 1}, {102, RT_MENU, 5}});
  EXPECT_FALSE(PlatformUseResourcePackFile(damaged, &error));
  // The error names the damaged file's path.
  EXPECT_NE(error.find(damaged), std::string::npos) << error;
  check({{7, RT_RCDATA, 43}, {1001, RT_RCDATA, 1}});
  // A pack used alone drops what was laid before.
  ASSERT_TRUE(TestUseResources({{10, 1001, {3}}}));
  // The layered 7 is gone and 1001 has the new value 3.
  check({{7, RT_RCDATA, -1}, {1001, RT_RCDATA, 3}});
  for (const std::string& p : {book, later, damaged}) std::remove(p.c_str());
}
