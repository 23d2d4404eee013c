// The index list on a small canvas in "Test Fixed" (size 16: entries 16
// pixels high and 8 wide a letter, the bold large headers 20 and 10): the
// line table, titles broken into lines, taps, groups opened and closed, the
// current side revealed, the marks carried over a new layout, scrolling and
// painting.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "index_test_support.h"
#include "settings/checked_alloc.h"

namespace {

using namespace indextest;


// Two groups: two sides under the first, one under the second.
const std::vector<Rec> kSmall = {
    {0xBFFE, 0x8C, 1, "abc"}, {0x4001, 0x01, 2, "de"}, {0x4003, 0x01, 2, "fgh"},
    {0xBFFD, 0x8C, 1, "ij"},  {0x4005, 0x01, 2, "k"},
};
const RECT kBox = {10, 5, 210, 305};

std::vector<Rec> WithBookmarks(std::vector<Rec> records, const std::vector<Rec>& marks) {
  std::vector<Rec> out = {{0x8877, 0xC1, 1, "uyij"}};
  out.insert(out.end(), marks.begin(), marks.end());
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

using IndexList_ = ListTest;

}  // namespace

// Each record takes a line right-aligned at 13 pixels a level, in its style's
// height, starting with the record's marks; the table ends with a zero line.
TEST_F(IndexList_, LayoutFillsTheLineTable) {
  ASSERT_EQ(LayOut(kBox, Stream(kSmall)), INDEX_DONE);
  const std::vector<Line> want = {
      {4, 3, 167, 30, 20, 0xBFFE, 0x8C}, {12, 2, 168, 16, 16, 0x4001, 0x01}, {19, 3, 160, 24, 16, 0x4003, 0x01},
      {27, 2, 177, 20, 20, 0xBFFD, 0x8C}, {34, 1, 176, 8, 16, 0x4005, 0x01},
  };
  EXPECT_EQ(Lines(list_), want);
  EXPECT_EQ(list_->lines[list_->lineCount].flags, 0);
  EXPECT_EQ(list_->shownLines, 2);
  EXPECT_EQ(list_->maxTopLine, 0);
  EXPECT_EQ(list_->topLine, 0);
  for (int i = 0; i < list_->lineCount; ++i) EXPECT_EQ(IndexLineIndent(list_, i), want[i].id & 0x8000 ? 13 : 26);
}

// Streams the layout refuses, and what a refused or missing stream leaves.
TEST_F(IndexList_, LayoutResults) {
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
  } cases[] = {
      {"only the end mark", {0, 0, 0, 0, 0}, INDEX_EMPTY},
      {"an empty first title", StreamBytes({{0xBFFE, 0x8C, 1, ""}, {0x4001, 0x81, 2, "a"}}), INDEX_EMPTY},
      {"a first record cut in its header", {0xFE, 0xBF, 0x8C}, INDEX_EMPTY},
      {"an empty later title takes no line", StreamBytes({{0xBFFE, 0x8C, 1, "a"}, {0x4001, 0x81, 2, ""}}),
       INDEX_DONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayOut(kBox, Block(c.bytes)), c.result);
    if (c.result == INDEX_DONE) {
      EXPECT_EQ(list_->lineCount, 1);
    }
  }
  EXPECT_EQ(LayOut(kBox, nullptr), INDEX_NO_STREAM);
  EXPECT_EQ(LayoutIndex(nullptr, nullptr, false), INDEX_NO_LIST);
  EXPECT_EQ(CreateIndexList(nullptr, &kBox, nullptr, 100), nullptr);

  // A stream given with freeOld replaces the one held; none with freeOld
  // frees it, and the list then paints and answers nothing.
  ASSERT_EQ(LayOut(kBox, Stream(kSmall)), INDEX_DONE);
  long live = TestLiveAllocations();
  ASSERT_EQ(LayoutIndex(list_, Stream(kSmall), true), INDEX_DONE);
  EXPECT_EQ(TestLiveAllocations(), live) << "the old stream was freed";
  EXPECT_EQ(LayoutIndex(list_, nullptr, true), INDEX_NO_STREAM);
  EXPECT_EQ(list_->entries, nullptr);
  EXPECT_EQ(PaintIndex(list_, true), INDEX_NO_LIST);
  EXPECT_EQ(HitTestIndex(list_, 170, 10), 0);
}

// A title too wide for its room is broken at the last space that lets the
// line fit, the first line holding the title's start in reading order and
// every line right-aligned at the entry's indent; a word wider than the room
// is cut; a room narrower than one letter still takes a letter a line.
TEST_F(IndexList_, LongTitlesBreakIntoLines) {
  struct Case {
    const char* name;
    std::string title;
    int level;
    int width;
    std::vector<std::string> lines;
    std::vector<int> xs;
  } cases[] = {
      {"fits", "abc def", 0, 100, {"abc def"}, {44}},
      {"broken at the space", "abc def", 0, 40, {"abc", "def"}, {16, 16}},
      {"broken at the last space that fits", "ab cd ef", 0, 48, {"ab cd", "ef"}, {8, 32}},
      {"a word wider than the room is cut", "abcdefgh", 0, 40, {"abcde", "fgh"}, {0, 16}},
      {"spaces before a line are skipped, after it kept", "  ab  ", 0, 100, {"ab  "}, {68}},
      {"at the entry's indent", "abc def", 1, 40, {"abc", "def"}, {3, 3}},
      {"an indent as wide as the box is none", "abc", 3, 30, {"abc"}, {6}},
      {"narrower than a letter", "abc", 0, 5, {"a", "b", "c"}, {0, 0, 0}},
      {"no room at all", "ab", 0, 0, {"a", "b"}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LayOut({0, 0, c.width, 300}, Stream({{0x4001, 0x81, c.level, c.title}})), INDEX_DONE);
    EXPECT_EQ(Texts(list_), c.lines);
    std::vector<int> xs;
    for (const Line& l : Lines(list_)) xs.push_back(l.x);
    EXPECT_EQ(xs, c.xs);
    for (const Line& l : Lines(list_)) EXPECT_EQ(l.width, 8 * l.length);
    EXPECT_EQ(list_->shownLines, static_cast<int>(c.lines.size()));
  }
}

// A table that outgrows its capacity grows by 128 lines and keeps its end line.
TEST_F(IndexList_, TheTableGrows) {
  std::vector<Rec> many;
  for (int n = 1; n <= 219; n += 2) many.push_back({0x4000 | n, 0x81, 0, "ab cd"});
  ASSERT_EQ(LayOut({0, 0, 20, 300}, Stream(many)), INDEX_DONE);
  EXPECT_EQ(list_->lineCount, 220);
  EXPECT_EQ(list_->lineCapacity, 228);
  EXPECT_EQ(list_->lines[220].flags, 0);
  EXPECT_EQ(list_->shownLines, 220);
  // 300 pixels hold 18 lines of 16.
  EXPECT_EQ(list_->maxTopLine, 220 - 18);
}

// What a tap answers: a side on its text or icon, a toggle anywhere from a
// header's text to the box's right edge, nothing left of an entry or outside
// the box, and "no line" below the last line.
TEST_F(IndexList_, TapsOnHeadersEntriesAndEmptySpace) {
  // A header at level 3 leaves room right of its icon.
  const std::vector<Rec> deep = {{0xBFFE, 0x8C, 3, "ab"}, {0x4001, 0x01, 4, "c"}};
  struct Case {
    const char* name;
    const std::vector<Rec>* stream;
    bool firstOpened;  // the first group tapped open before
    int x, y;
    int result;
    std::vector<int> shown;  // after the tap
  } cases[] = {
      {"header text", &kSmall, false, 170, 10, -0x3FFE, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"header icon", &kSmall, false, 205, 10, -0x3FFE, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"header at the box's top edge", &kSmall, false, 170, 5, -0x3FFE, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"header at the box's right edge", &kSmall, false, 210, 25, -0x3FFE, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"second header, first pixel row", &kSmall, false, 180, 26, -0x3FFD, {0xBFFE, 0xBFFD, 0x4005}},
      {"an open header closes", &kSmall, true, 170, 10, -0x3FFE, {0xBFFE, 0xBFFD}},
      {"left of a header's text", &kSmall, false, 166, 10, 0, {0xBFFE, 0xBFFD}},
      {"entry text", &kSmall, true, 170, 30, 1, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"entry icon", &kSmall, true, 195, 44, 3, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"left of an entry's text", &kSmall, true, 159, 44, 0, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"right of an entry's icon", &kSmall, true, 198, 30, 0, {0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"right of a header's icon", &deep, false, 195, 10, -0x3FFE, {0xBFFE, 0x4001}},
      {"below the last line", &kSmall, false, 100, 200, INDEX_NO_LINE, {0xBFFE, 0xBFFD}},
      {"the box's bottom edge", &kSmall, false, 210, 305, INDEX_NO_LINE, {0xBFFE, 0xBFFD}},
      {"left of the box", &kSmall, false, 9, 10, 0, {0xBFFE, 0xBFFD}},
      {"right of the box", &kSmall, false, 211, 10, 0, {0xBFFE, 0xBFFD}},
      {"above the box", &kSmall, false, 170, 4, 0, {0xBFFE, 0xBFFD}},
      {"below the box", &kSmall, false, 170, 306, 0, {0xBFFE, 0xBFFD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LayOut(kBox, Stream(*c.stream)), INDEX_DONE);
    if (c.firstOpened) {
      ASSERT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
    }
    EXPECT_EQ(HitTestIndex(list_, c.x, c.y), c.result);
    EXPECT_EQ(ShownIds(list_), c.shown);
  }
  EXPECT_EQ(HitTestIndex(nullptr, 170, 10), 0);
}

// Opening a group shows the lines at its first child's indent, closing hides
// everything under it down to the next shallower line; deeper headers keep
// their own marks. A header's own wrapped lines stay, and a header with
// nothing under it hides nothing.
TEST_F(IndexList_, GroupsOpenAndClose) {
  const std::vector<Rec> nested = {
      {0xBFFE, 0x8C, 1, "a"}, {0xBFFD, 0x4C, 2, "b"}, {0x4001, 0x01, 3, "c"}, {0x4003, 0x01, 2, "d"},
      {0xBFFC, 0x8C, 1, "e"},
  };
  ASSERT_EQ(LayOut(kBox, Stream(nested)), INDEX_DONE);
  EXPECT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0xBFFE, 0xBFFD, 0x4003, 0xBFFC})) << "only the first child's indent";
  EXPECT_TRUE(list_->lines[1].flags & IE_EXPANDED) << "the inner header keeps its mark";
  EXPECT_EQ(TapEntry(list_, 0xBFFD), -0x3FFD);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0xBFFE, 0xBFFD, 0x4003, 0xBFFC})) << "it was open: closing hides";
  EXPECT_EQ(TapEntry(list_, 0xBFFD), -0x3FFD);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0xBFFE, 0xBFFD, 0x4001, 0x4003, 0xBFFC}));
  EXPECT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0xBFFE, 0xBFFC})) << "closing hides every depth";
  EXPECT_EQ(list_->shownLines, 2);

  // A header that wraps onto two lines: both stay through open and close.
  ASSERT_EQ(LayOut({0, 0, 60, 300}, Stream({{0xBFFE, 0x8C, 1, "ab cd"}, {0x4001, 0x01, 2, "e"},
                                            {0xBFFD, 0x8C, 1, "f"}})),
            INDEX_DONE);
  ASSERT_EQ(Texts(list_), (std::vector<std::string>{"ab", "cd", "e", "f"}));
  EXPECT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
  EXPECT_EQ(list_->shownLines, 4);
  EXPECT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
  EXPECT_EQ(list_->shownLines, 3);
  EXPECT_TRUE(list_->lines[1].flags & IE_SHOWN) << "the header's second line";

  // Records whose flags are their marks alone: hidden or closed, each stays
  // a line of the table, not its end.
  ASSERT_EQ(LayOut(kBox, Stream({{0xBFFE, 0xC0, 1, "a"}, {0x4001, 0x80, 2, "b"}, {0x4003, 0x80, 2, "c"},
                                 {0xBFFD, 0x8C, 1, "d"}})),
            INDEX_DONE);
  EXPECT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0xBFFE, 0xBFFD}));
  int untilEnd = 0;
  while (list_->lines[untilEnd].flags != 0) ++untilEnd;
  EXPECT_EQ(untilEnd, 4) << "no line became the end";
  EXPECT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0xBFFE, 0x4001, 0x4003, 0xBFFD}));
  EXPECT_EQ(list_->shownLines, 4);

  // A bookmark group whose bookmarks were all left out: closing it leaves the
  // groups after it alone.
  ASSERT_EQ(LayOut(kBox, Stream(WithBookmarks(kSmall, {}))), INDEX_DONE);
  EXPECT_EQ(TapEntry(list_, 0x8877), -0x0877);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0x8877, 0xBFFE, 0xBFFD}));
  EXPECT_FALSE(list_->lines[0].flags & IE_EXPANDED);
  EXPECT_EQ(TapEntry(list_, 0x8877), -0x0877);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0x8877, 0xBFFE, 0xBFFD}));
}

// Revealing a side shows its entry, the entry after it and any hidden header
// above it, leaves the shown headers closed and does not scroll; a side shown
// already (a bookmark) or without an entry changes nothing.
TEST_F(IndexList_, RevealShowsTheSideAndWhatLeadsToIt) {
  const std::vector<Rec> marked = WithBookmarks(kSmall, {{0x4003, 0x81, 2, "fgh"}});
  const std::vector<Rec> hiddenHeader = {
      {0xBFFE, 0x8C, 1, "a"}, {0xBFFD, 0x4C, 2, "b"}, {0x4001, 0x01, 3, "c"}, {0x4003, 0x01, 3, "d"}};
  struct Case {
    const char* name;
    const std::vector<Rec>* stream;
    int side;
    std::vector<int> shown;
  } cases[] = {
      {"a hidden side and the one after", &marked, 1, {0x8877, 0x4003, 0xBFFE, 0x4001, 0x4003, 0xBFFD}},
      {"a bookmarked side", &marked, 3, {0x8877, 0x4003, 0xBFFE, 0xBFFD}},
      {"the last side", &marked, 5, {0x8877, 0x4003, 0xBFFE, 0xBFFD, 0x4005}},
      {"a side without an entry", &marked, 7, {0x8877, 0x4003, 0xBFFE, 0xBFFD}},
      {"no side", &marked, 0, {0x8877, 0x4003, 0xBFFE, 0xBFFD}},
      {"a hidden header above", &hiddenHeader, 1, {0xBFFE, 0xBFFD, 0x4001, 0x4003}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LayOut({0, 0, 200, 40}, Stream(*c.stream)), INDEX_DONE);
    list_->topLine = 1;
    RevealArticle(list_, c.side);
    EXPECT_EQ(ShownIds(list_), c.shown);
    EXPECT_EQ(list_->topLine, 1);
    for (int i = 0; i < list_->lineCount; ++i) {
      const IndexLine& l = list_->lines[i];
      if ((l.id & IE_GROUP_ID) && l.id != 0x8877) {
        EXPECT_FALSE(l.flags & IE_EXPANDED) << std::hex << l.id;
      }
    }
    // The last page is within reach: 40 pixels hold two lines.
    int shown = list_->shownLines;
    EXPECT_GE(list_->maxTopLine, shown - 2);
  }
  RevealArticle(nullptr, 1);
}

// Saved marks come back after a layout at another size: what was shown is
// shown again, open groups are open, and a closed bookmark group comes back
// open, since restoring only adds to the stream's own marks.
TEST_F(IndexList_, ExpansionSurvivesAResize) {
  std::vector<Rec> records = WithBookmarks(
      {{0xBFFE, 0x8C, 1, "abc def"}, {0x4001, 0x01, 2, "de fg"}, {0x4003, 0x01, 2, "fgh"},
       {0xBFFD, 0x8C, 1, "ij kl"}, {0x4005, 0x01, 2, "k"}, {0x4007, 0x01, 2, "mn op"}},
      {{0x4007, 0x81, 2, "mn op"}});
  ASSERT_EQ(LayOut(kBox, Stream(records)), INDEX_DONE);
  EXPECT_EQ(TapEntry(list_, 0x8877), -0x0877);  // the bookmark group closed
  EXPECT_EQ(TapEntry(list_, 0xBFFD), -0x3FFD);  // the second group opened
  RevealArticle(list_, 1);                       // under the closed first group
  const std::vector<int> shown = {0x8877, 0xBFFE, 0x4001, 0x4003, 0xBFFD, 0x4005, 0x4007};
  ASSERT_EQ(ShownIds(list_), shown);

  WORD* saved = SaveIndexExpansion(list_);
  ASSERT_NE(saved, nullptr);
  std::vector<int> pairs;
  for (const WORD* p = saved; p[0] != 0; p += 2) pairs.insert(pairs.end(), {p[0], p[1]});
  EXPECT_EQ(pairs, (std::vector<int>{0x8877, 0, 0xBFFE, 0, 0x4001, 0, 0x4003, 0, 0xBFFD, 0x40, 0x4005, 0,
                                     0x4007, 0}));
  for (int width : {60, 200, 40}) {
    SCOPED_TRACE(width);
    ASSERT_EQ(ResizeIndexList(list_, width, 300), INDEX_DONE);
    ASSERT_EQ(RestoreIndexExpansion(list_, saved), INDEX_DONE);
    EXPECT_EQ(ShownIds(list_), (std::vector<int>{0x8877, 0x4007, 0xBFFE, 0x4001, 0x4003, 0xBFFD, 0x4005, 0x4007}));
    int shownLines = 0;
    for (int i = 0; i < list_->lineCount; ++i) {
      const IndexLine& l = list_->lines[i];
      bool wanted = l.id == 0x8877 || l.id == 0xBFFE || l.id == 0xBFFD || l.id == 0x4001 || l.id == 0x4003 ||
                    l.id == 0x4005 || l.id == 0x4007;
      EXPECT_EQ((l.flags & IE_SHOWN) != 0, wanted) << "every line of a shown entry, line " << i;
      shownLines += (l.flags & IE_SHOWN) != 0;
    }
    EXPECT_EQ(list_->shownLines, shownLines);
    EXPECT_TRUE(list_->lines[LineOf(list_, 0xBFFD)].flags & IE_EXPANDED);
    EXPECT_FALSE(list_->lines[LineOf(list_, 0xBFFE)].flags & IE_EXPANDED);
    EXPECT_TRUE(list_->lines[0].flags & IE_EXPANDED) << "the bookmark group is open again";
  }
  LocalFree(saved);

  EXPECT_EQ(RestoreIndexExpansion(list_, nullptr), INDEX_NO_LIST);
  EXPECT_EQ(SaveIndexExpansion(nullptr), nullptr);
  // Ids that the new layout does not hold leave the rest of the saved marks unused.
  const WORD stale[] = {0x4001, 0, 0x1234, 0x40, 0xBFFD, 0x40, 0, 0};
  ASSERT_EQ(LayOut(kBox, Stream(kSmall)), INDEX_DONE);
  ASSERT_EQ(RestoreIndexExpansion(list_, stale), INDEX_DONE);
  EXPECT_EQ(ShownIds(list_), (std::vector<int>{0xBFFE, 0x4001, 0xBFFD}));
}

// Scrolling keeps the top line between 0 and the last page, paints only when
// asked and when the list moved.
TEST_F(IndexList_, ScrollingStopsAtBothEnds) {
  ASSERT_EQ(LayOut({0, 0, 200, 80}, Stream(kSmall)), INDEX_DONE);
  ASSERT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);
  ASSERT_EQ(TapEntry(list_, 0xBFFD), -0x3FFD);
  // 20 + 16 + 16 + 20 + 16 pixels: the last four fit in 80.
  ASSERT_EQ(list_->shownLines, 5);
  ASSERT_EQ(list_->maxTopLine, 1);
  struct Case {
    const char* name;
    int from, delta, repaint, clamp;
    int result, to;
    bool painted;
  } cases[] = {
      {"up at the top", 0, -1, 1, 1, 1, 0, false},
      {"down", 0, 1, 1, 1, INDEX_DONE, 1, true},
      {"beyond the end", 0, 1000, 1, 1, INDEX_DONE, 1, true},
      {"down at the end", 1, 1, 1, 1, 1, 1, false},
      {"far above the top", 1, -1000, 1, 1, INDEX_DONE, 0, true},
      {"without painting", 1, -1, 0, 1, 1, 0, false},
      {"unclamped within the shown lines", 0, 3, 0, 0, 1, 3, false},
      {"unclamped past the shown lines", 0, 6, 0, 0, 1, 1, false},
      {"no move, painted when asked with 2", 1, 0, 2, 1, INDEX_DONE, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list_->topLine = static_cast<WORD>(c.from);
    canvas_.Clear(RGB(255, 0, 0));
    EXPECT_EQ(ScrollIndex(list_, c.delta, c.repaint, c.clamp), c.result);
    EXPECT_EQ(list_->topLine, c.to);
    EXPECT_EQ(canvas_.At(0, 0) == kWhite, c.painted);
  }
  EXPECT_EQ(ScrollIndex(nullptr, 1, 1, 1), INDEX_NO_LIST);
  // A top line past the shown lines is pulled back to the last page by a paint.
  list_->topLine = 9;
  EXPECT_EQ(PaintIndex(list_, true), INDEX_DONE);
  EXPECT_EQ(list_->topLine, 1);
}

// Painting: the headers in blue, the entries in black, each entry's icon 4
// pixels right of its first painted line and centred on it, the box erased;
// painting stops at the first line that does not fit.
TEST_F(IndexList_, PaintDrawsShownLinesWithTheirIcons) {
  ASSERT_EQ(LayOut(kBox, Stream(kSmall)), INDEX_DONE);
  canvas_.Clear(RGB(255, 0, 0));
  ASSERT_EQ(PaintIndex(list_, true), INDEX_DONE);
  EXPECT_EQ(list_->pageLines, 2);
  EXPECT_EQ(canvas_.At(10, 5), kWhite) << "the box is erased";
  EXPECT_EQ(canvas_.At(9, 5), RGB(255, 0, 0)) << "outside it is not";
  EXPECT_TRUE(AnyOf(canvas_, 167, 5, 197, 25, kBlue));
  EXPECT_EQ(IconAt(canvas_, 201, 10), kPlus);
  EXPECT_EQ(IconAt(canvas_, 201, 30), kPlus);

  ASSERT_EQ(TapEntry(list_, 0xBFFE), -0x3FFE);  // paints
  EXPECT_EQ(list_->pageLines, 4);
  EXPECT_EQ(IconAt(canvas_, 201, 10), kMinus);
  EXPECT_EQ(IconAt(canvas_, 188, 25 + 3), kDocument);
  EXPECT_TRUE(AnyOf(canvas_, 168, 25, 184, 41, kBlack));
  EXPECT_FALSE(AnyOf(canvas_, 168, 25, 184, 41, kBlue));

  // A box of 50 pixels holds the header and one entry; the second does not fit.
  list_->height = 50;
  ASSERT_EQ(PaintIndex(list_, true), INDEX_DONE);
  EXPECT_EQ(list_->pageLines, 2);
  EXPECT_EQ(HitTestIndex(list_, 170, 48), INDEX_NO_LINE) << "no tap reaches a line that is not painted";

  // A wrapped entry scrolled so that its first line is away keeps its icon on
  // the line painted first.
  ASSERT_EQ(LayOut({0, 0, 40, 300}, Stream({{0x4001, 0x81, 1, "ab cd ef"}})), INDEX_DONE);
  ASSERT_EQ(list_->lineCount, 3);
  list_->topLine = 1;
  canvas_.Clear(kWhite);
  ASSERT_EQ(PaintIndex(list_, true), INDEX_DONE);
  const IndexLine& second = list_->lines[1];
  EXPECT_EQ(IconAt(canvas_, second.x + second.width + 4, 3), kDocument);
  EXPECT_EQ(PaintIndex(nullptr, true), INDEX_NO_LIST);
}

// Without the icons loaded the lines are painted without them.
TEST_F(IndexList_, MissingIconsAreLeftOut) {
  FreeIcons();
  ASSERT_EQ(LayOut(kBox, Stream(kSmall)), INDEX_DONE);
  ASSERT_EQ(PaintIndex(list_, true), INDEX_DONE);
  EXPECT_TRUE(AllOf(canvas_, 201, 5, 210, 45, kWhite));
  EXPECT_TRUE(AnyOf(canvas_, 167, 5, 197, 25, kBlue));
}

namespace {

IndexList* g_failing = nullptr;

// The program's way out after "There is not enough memory, aborting": while
// the box was up the list could be painted and tapped, so its table must end
// inside itself. Leaves with 42 when it does.
void CheckTableAndLeave() {
  IndexList* list = g_failing;
  bool ok = list != nullptr && list->lines != nullptr;
  int i = 0;
  while (ok && i <= list->lineCapacity && list->lines[i].flags != 0) ++i;
  ok = ok && i <= list->lineCapacity;
  if (ok) {
    PaintIndex(list, true);
    for (int y = 0; y < 300; y += 7) HitTestIndex(list, 30, y);
  }
  std::_Exit(ok ? 42 : 43);
}

}  // namespace

using IndexListDeathTest = ListTest;

// Memory running out at any allocation of a new layout (title copies, the
// table's growth) ends the program through the settings' exit; until then the
// table ends with a zeroed line inside it, so painting and taps stay in it.
TEST_F(IndexListDeathTest, ALayoutStoppedByMemoryLeavesAnEndedTable) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<Rec> records;
  for (int n = 1; n <= 61; n += 2) records.push_back({0x4000 | n, 0x81, 0, "ab cd ef"});
  ASSERT_EQ(LayOut({0, 0, 200, 300}, Stream(records)), INDEX_DONE);
  unsigned long before = TestAllocationCalls();
  ASSERT_EQ(ResizeIndexList(list_, 20, 300), INDEX_DONE);  // a line a word: 93 lines, the table grows
  unsigned long calls = TestAllocationCalls() - before;
  ASSERT_EQ(ResizeIndexList(list_, 200, 300), INDEX_DONE);
  ASSERT_GE(calls, 31u);
  static int ended;
  ended = 0;
  for (unsigned long nth = 1; nth <= calls; ++nth) {
    SCOPED_TRACE(nth);
    EXPECT_EXIT(
        {
          g_failing = list_;
          SetOutOfMemoryExit(CheckTableAndLeave);
          TestFailAllocationAt(nth);
          ResizeIndexList(list_, 20, 300);
          std::_Exit(44);  // this allocation's failure was met without ending
        },
        [](int status) {
          if (WIFEXITED(status) && WEXITSTATUS(status) == 42) ++ended;
          return WIFEXITED(status) && (WEXITSTATUS(status) == 42 || WEXITSTATUS(status) == 44);
        },
        "");
  }
  EXPECT_GE(ended, 31) << "every title copy ends the program";
}
