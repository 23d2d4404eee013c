// The index of whole books in the list, 240 pixels wide: the default book's
// source and the real books beside the project (skipped when they are not
// there), each compiled here, and the index compiled into the program. Every
// group lays out one line a label, opens to its sides and leads to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book/book_test_support.h"
#include "index_test_support.h"
#include "tools/book/book_resources.h"

namespace {

using namespace indextest;

struct Group {
  int id;
  std::vector<int> sides;
};

Bytes CompiledIndex(const std::string& path) {
  book::CompiledBook compiled = booktest::CompileText(booktest::ReadFile(path));
  const book::CompiledItem* index = book::FindItem(compiled, book::kIndexResource);
  return index != nullptr ? index->data : Bytes{};
}

std::vector<Group> GroupsOf(const Bytes& stream, int* shortest, int* longest) {
  std::vector<Group> groups;
  BYTE* block = Block(stream);
  unsigned at = 0;
  IndexEntry e;
  *shortest = 1000;
  *longest = 0;
  while (NextIndexEntry(block, static_cast<unsigned>(stream.size()), &at, &e)) {
    if (e.id & IE_GROUP_ID) {
      groups.push_back({e.id, {}});
    } else if (!groups.empty()) {
      groups.back().sides.push_back(e.id & IE_NUMBER);
      *shortest = std::min<int>(*shortest, e.textLength);
      *longest = std::max<int>(*longest, e.textLength);
    }
  }
  LocalFree(block);
  return groups;
}

using WholeIndex = ListTest;

// Lays the index out at 240 pixels and opens each group in turn: its sides
// in order, each tap on one gives its number, and the group closes again.
// `sizes` and the label lengths are checked when given.
void CheckBook(IndexList*& list, Canvas& canvas, const Bytes& index, const std::vector<int>& sizes, int shortestLabel,
               int longestLabel) {
  ASSERT_FALSE(index.empty());
  int shortest = 0, longest = 0;
  std::vector<Group> groups = GroupsOf(index, &shortest, &longest);
  std::vector<int> found;
  size_t sides = 0;
  for (const Group& g : groups) {
    found.push_back(static_cast<int>(g.sides.size()));
    sides += g.sides.size();
  }
  if (!sizes.empty()) {
    EXPECT_EQ(found, sizes);
  }
  if (longestLabel != 0) {
    EXPECT_EQ(shortest, shortestLabel);
    EXPECT_EQ(longest, longestLabel);
  }
  ASSERT_EQ(sides, 110u);

  DestroyIndexList(list);
  struct FontSpec fontSpec = TestFixed(0);
  const RECT box = {0, 0, 240, 270};
  list = CreateIndexList(canvas.dc(), &box, &fontSpec, 100);
  ASSERT_EQ(LayoutIndex(list, Block(index), false), INDEX_DONE);
  EXPECT_EQ(list->lineCount, 110 + groups.size()) << "one line a label";
  EXPECT_EQ(list->shownLines, groups.size());
  EXPECT_EQ(list->maxTopLine, 0);

  int side = 1;
  for (const Group& g : groups) {
    SCOPED_TRACE(testing::Message() << "group 0x" << std::hex << g.id);
    int line = LineOf(list, g.id);
    ASSERT_GE(line, 0);
    const IndexLine& header = list->lines[line];
    int top = TopOf(list, line);
    EXPECT_EQ(HitTestIndex(list, header.x + 1, top + header.height / 2), -(g.id & IE_NUMBER));
    EXPECT_EQ(list->shownLines, groups.size() + g.sides.size());
    EXPECT_EQ(IconAt(canvas, header.x + header.width + 4, top + (header.height - 9) / 2), kMinus);
    for (int n : g.sides) {
      EXPECT_EQ(n, side);
      side += 2;
      // Scrolled so that the side's entry is the first line painted.
      list->topLine = 0;
      int entry = LineOf(list, 0x4000 | n), before = 0;
      ASSERT_GE(entry, 0);
      for (int i = 0; i < entry; ++i) before += (list->lines[i].flags & IE_SHOWN) != 0;
      ScrollIndex(list, before, 0, 0);
      const IndexLine& l = list->lines[entry];
      EXPECT_EQ(HitTestIndex(list, l.x + l.width / 2, l.height / 2), n);
    }
    list->topLine = 0;
    EXPECT_EQ(HitTestIndex(list, header.x + 1, top + header.height / 2), -(g.id & IE_NUMBER));
    EXPECT_EQ(list->shownLines, groups.size());
    EXPECT_EQ(IconAt(canvas, header.x + header.width + 4, top + (header.height - 9) / 2), kPlus);
  }
}

}  // namespace

// The default book's six groups of 16, 20, 20, 20, 20 and 14 sides: 116
// lines, the six headers shown, nothing to scroll.
TEST_F(WholeIndex, DefaultBook) {
  CheckBook(list_, canvas_, CompiledIndex(std::string(LUMORA_SOURCE_DIR) + "/resources/book/sample.book"),
            {16, 20, 20, 20, 20, 14}, 0, 0);
}

// The index the program carries, whichever book it was built with.
TEST_F(WholeIndex, TheProgramsOwnIndex) { CheckBook(list_, canvas_, StoredIndexBytes(), {}, 0, 0); }

// The real book: five groups, labels of 3 to 7 bytes.
TEST_F(WholeIndex, RealBook) {
  std::string path = std::string(LUMORA_SHARED_BOOKS) + "/avot-tosafot-yom-tov.book";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the real book is not beside the project";
  CheckBook(list_, canvas_, CompiledIndex(path), {20, 18, 25, 21, 26}, 3, 7);
}

// Revealing each side shows that side and the entry after it under its
// closed group, and nothing else.
TEST_F(WholeIndex, RevealEverySide) {
  Bytes index = StoredIndexBytes();
  ASSERT_FALSE(index.empty());
  int shortest = 0, longest = 0;
  std::vector<Group> groups = GroupsOf(index, &shortest, &longest);
  std::vector<int> order;  // ids in stream order
  for (const Group& g : groups) {
    order.push_back(g.id);
    for (int n : g.sides) order.push_back(0x4000 | n);
  }
  for (int n = 1; n <= 219; n += 2) {
    SCOPED_TRACE(n);
    ASSERT_EQ(LayOut({0, 0, 240, 270}, Block(index), 0), INDEX_DONE);
    RevealArticle(list_, n);
    std::vector<int> want;
    for (size_t i = 0; i < order.size(); ++i) {
      bool header = (order[i] & IE_GROUP_ID) != 0;
      bool self = order[i] == (0x4000 | n);
      bool after = i > 0 && order[i - 1] == (0x4000 | n);
      if (header || self || after) want.push_back(order[i]);
    }
    EXPECT_EQ(ShownIds(list_), want);
    for (const Group& g : groups) EXPECT_FALSE(list_->lines[LineOf(list_, g.id)].flags & IE_EXPANDED);
  }
}
