// The bookmark group in front of the index: its bytes, the bookmarks it
// leaves out, and its bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/bookmark_group.h"
#include "index_test_support.h"

namespace {

using namespace indextest;

class BookmarkGroup : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeBookmarks();
    TestFailAllocationAt(0);
  }
};

const Bytes kHeader = {0x77, 0x88, 0xC1, 1, 'j', 'i', 'y', 'u', 0};

// An entry of the group as its bytes: id, 0x81, level 2, the stored title.
Bytes GroupEntry(int n, const Bytes& title) {
  Bytes b = {static_cast<BYTE>(n), static_cast<BYTE>(0x40 | n >> 8), 0x81, 2};
  b.insert(b.end(), title.begin(), title.end());
  b.push_back(0);
  return b;
}

// The stored title of side n's entry in a stream.
Bytes TitleOf(const Bytes& stream, int n) {
  BYTE* block = Block(stream);
  unsigned at = 0;
  IndexEntry e;
  Bytes title;
  while (NextIndexEntry(block, static_cast<unsigned>(stream.size()), &at, &e)) {
    if (e.id == (0x4000 | n)) {
      title.assign(block + e.textOffset, block + e.textOffset + e.textLength);
      break;
    }
  }
  LocalFree(block);
  return title;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

// What the merged stream holds for each bookmark list, over the stored
// index: bookmarks in list order with the stored titles, the stored groups
// unchanged after them, one end mark. Only odd sides 1 to 219 are looked up:
// a stored 0x4001 is not side 1.
TEST_F(BookmarkGroup, MergedStreamForEachList) {
  const Bytes stored = StoredIndexBytes();
  ASSERT_FALSE(stored.empty());
  const Bytes storedRecords(stored.begin(), stored.end() - ENTRY_END_MARK);
  const Bytes end(ENTRY_END_MARK, 0);
  struct Case {
    const char* name;
    std::vector<WORD> marks;
    Bytes group;  // empty: the stored index unchanged
  } cases[] = {
      {"no bookmarks", {}, {}},
      {"5 then 1", {5, 1}, Cat({kHeader, GroupEntry(5, TitleOf(stored, 5)), GroupEntry(1, TitleOf(stored, 1))})},
      {"the last side", {219}, Cat({kHeader, GroupEntry(219, TitleOf(stored, 219))})},
      {"only unknown numbers", {4, 300, 221, 0x4001, 0x8001, 0xFFFF}, kHeader},
      {"unknown ones between", {0x4001, 3, 220, 3}, Cat({kHeader, GroupEntry(3, TitleOf(stored, 3)), GroupEntry(3, TitleOf(stored, 3))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.marks.empty()) FreeBookmarks();
    else SetBookmarks(c.marks);
    BYTE* in = Block(stored);
    BYTE* merged = MergeBookmarkGroup(in);
    if (c.group.empty()) {
      EXPECT_EQ(merged, in) << "the stored index itself";
      EXPECT_EQ(Data(merged), stored);
    } else {
      EXPECT_EQ(Data(merged), Cat({c.group, storedRecords, end}));
      BYTE* block = Block(stored);
      EXPECT_EQ(WriteBookmarkGroup(block, nullptr), c.group.size());
      LocalFree(block);
    }
    LocalFree(merged);
  }
}

// A list that exists but counts nothing, and a list over no stored index: the
// first changes nothing, the second gives the group's header alone.
TEST_F(BookmarkGroup, EmptyListAndMissingIndex) {
  SetBookmarks({});
  BYTE* in = Block(StoredIndexBytes());
  EXPECT_EQ(MergeBookmarkGroup(in), in);
  LocalFree(in);

  SetBookmarks({1, 3});
  BYTE* alone = MergeBookmarkGroup(nullptr);
  EXPECT_EQ(Data(alone), Cat({kHeader, Bytes(ENTRY_END_MARK, 0)}));
  LocalFree(alone);
}

// A hand-edited value of thousands of bookmarks: the sizes are not kept in
// 16 bits, and the group stops where the joined stream would reach 65,536
// bytes; every entry it holds is whole. A stream too large for even the
// header is shown without the group.
TEST_F(BookmarkGroup, ThousandsOfBookmarksStayWithinTheStreamBound) {
  const std::string title = "abcdefghijklmnopqrstuvwxyz0123456789";  // 41 bytes a record
  const Bytes stream = StreamBytes({{0xBFFE, 0x8C, 1, "group"}, {0x4001, 0x01, 2, title}, {0x4003, 0x01, 2, "x"}});
  // 1,600 entries of 41 bytes wrap a 16-bit sum (65,600) to a tiny block.
  std::vector<WORD> marks(1600, 1);
  marks.push_back(3);  // 6 bytes: still fits after the long ones stop
  SetBookmarks(marks);
  BYTE* merged = MergeBookmarkGroup(Block(stream));
  Bytes data = Data(merged);
  ASSERT_LE(data.size(), size_t{MAX_ENTRY_STREAM});
  const size_t record = 4 + title.size() + 1;
  const size_t room = MAX_ENTRY_STREAM - ENTRY_END_MARK - (stream.size() - ENTRY_END_MARK) - kHeader.size() - 6;
  const size_t fitted = room / record;
  EXPECT_EQ(data.size(), kHeader.size() + fitted * record + 6 + stream.size());
  // Walk it: the header, the fitted entries of side 1, side 3, the stream.
  unsigned at = 0;
  IndexEntry e;
  std::vector<int> ids;
  while (NextIndexEntry(merged, static_cast<unsigned>(data.size()), &at, &e)) ids.push_back(e.id);
  std::vector<int> want = {0x8877};
  want.insert(want.end(), fitted, 0x4001);
  want.insert(want.end(), {0x4003, 0xBFFE, 0x4001, 0x4003});
  EXPECT_EQ(ids, want);
  EXPECT_EQ(Bytes(data.end() - ENTRY_END_MARK, data.end()), Bytes(ENTRY_END_MARK, 0));
  LocalFree(merged);

  Bytes huge = StreamBytes({{0x4001, 0x01, 2, std::string(MAX_ENTRY_STREAM - 14, 'a')}});
  BYTE* in = Block(huge);
  EXPECT_EQ(BuildBookmarkGroup(in), nullptr);
  EXPECT_EQ(MergeBookmarkGroup(in), in);
  LocalFree(in);
}

// Without memory for the group, or for the joined stream, the stored index is
// shown without it.
TEST_F(BookmarkGroup, NoMemoryShowsTheIndexWithoutTheGroup) {
  const Bytes stored = StoredIndexBytes();
  SetBookmarks({1});
  for (unsigned long nth : {1ul, 2ul}) {
    SCOPED_TRACE(nth);
    BYTE* in = Block(stored);
    long before = TestLiveAllocations();
    TestFailAllocationAt(nth);
    BYTE* merged = MergeBookmarkGroup(in);
    TestFailAllocationAt(0);
    EXPECT_EQ(merged, in);
    EXPECT_EQ(Data(merged), stored);
    EXPECT_EQ(TestLiveAllocations(), before) << "nothing is left behind";
    LocalFree(merged);
  }
}
