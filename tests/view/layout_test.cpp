// Layout with "Test Fixed" at size 10: every character advances 5 pixels
// and lines are 10 high (size 7, the small style: 3 and 7; size 12, the
// large style: 6 and 12). Panes start at x = 10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "view/article_view.h"
#include "view/letters.h"
#include "view_test_support.h"

namespace {

using viewtest::Record;

// One laid-out line with the same seven fields as a LineRecord; the defaulted equality lets
// EXPECT_EQ compare whole vectors of them, and any field that differs fails the case.
struct Line {
  // offset is a byte index into the stored article. Each record is stored as a flags byte, a
  // parameter byte, the text and one terminating byte, so the first text starts at 2. For "ab"
  // then "cd", the second text starts at 2 + 2 + 3 = 7.
  int offset, length, x, hangWidth, width, height, flags;
  bool operator==(const Line&) const = default;
};

// Prints flags in hex, so a failed table comparison shows them the way the cases write them.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{" << l.offset << ", " << l.length << ", x " << l.x << ", hang " << l.hangWidth << ", w "
            << l.width << ", h " << l.height << ", 0x" << std::hex << l.flags << std::dec << "}";
}

// The pane's left edge. It is the x of every unindented left-aligned line in the tables below.
constexpr int kLeft = 10;

// Lays out an article from Records into a pane at kLeft on the fixture's canvas, and reads back
// the resulting line table from view_.
class LayoutFixture : public viewtest::ViewFixture {
 protected:
  // A pane at x = 10 of the given width.
  int Lay(int width, const std::vector<Record>& records, int height = 100, int capacity = 100) {
    // The rectangle's right edge is kLeft + width, so width is the room a line may fill. capacity
    // is the line table size the view starts with, before any growth.
    return LayOut(canvas_.dc(), {kLeft, 0, kLeft + width, height}, records, capacity);
  }
  // Copies only the first lineCount records. The entry at lineCount is the terminator and is
  // checked, not returned.
  std::vector<Line> Lines() const {
    std::vector<Line> lines;
    for (int i = 0; i < view_->lineCount; ++i) {
      const LineRecord& r = view_->lines[i];
      lines.push_back({r.offset, r.length, r.x, r.hangWidth, r.width, r.height, r.flags});
    }
    // The table always holds lineCount + 1 records, and a zero flags field marks its end.
    EXPECT_EQ(view_->lines[view_->lineCount].flags, 0) << "the table ends with its terminator";
    return lines;
  }

  // Large enough for every pane these tests lay out, including one 100 high at x 10 to 110.
  Canvas canvas_{200, 200};
};

// totalLines counts display lines, blank lines included. For example, "abc de" with flag 0x80,
// then "xy", gives 2 text lines plus 1 blank line, which is 3.
struct LayoutCase {
  const char* name;
  int width;
  std::vector<Record> records;
  std::vector<Line> want;
  int totalLines;
};

// Worked trace of "breaks at the last space before the fit". Width 45 holds 9 characters of 5
// pixels, which is "aaa bbb c". The last space is at stored offset 9, so line one runs from offset
// 2 for 7 bytes and is 35 wide. The space itself is skipped, and line two starts at offset 10. For
// right-to-left text the first display line names the stored end: in "ihg fed cba" it is offset 6,
// length 7.
const LayoutCase kLayoutCases[] = {
    {"a paragraph that fits is one line, with its blank line",
     50, {{0x81, 0, "abc de"}, {0x01, 0, "xy"}},
     {{2, 6, 10, 0, 30, 10, 0x81}, {11, 2, 10, 0, 10, 10, 0x01}}, 3},
    {"breaks at the last space before the fit",
     45, {{0x01, 0, "aaa bbb ccc"}},
     {{2, 7, 10, 0, 35, 10, 0x01}, {10, 3, 10, 0, 15, 10, 0x01}}, 2},
    {"a later space wins over an earlier hyphen",
     35, {{0x01, 0, "ab-cd ef"}},
     {{2, 5, 10, 0, 25, 10, 0x01}, {8, 2, 10, 0, 10, 10, 0x01}}, 2},
    {"breaks after a hyphen, which stays on the line",
     30, {{0x01, 0, "aaa-bbbb"}},
     {{2, 4, 10, 0, 20, 10, 0x01}, {6, 4, 10, 0, 20, 10, 0x01}}, 2},
    {"a word wider than the room is cut where the width runs out",
     20, {{0x01, 0, "abcdefghij"}},
     {{2, 4, 10, 0, 20, 10, 0x01}, {6, 4, 10, 0, 20, 10, 0x01}, {10, 2, 10, 0, 10, 10, 0x01}}, 3},
    {"a hyphen at the start of the run is never the break",
     20, {{0x01, 0, "-abcdef"}},
     {{2, 4, 10, 0, 20, 10, 0x01}, {6, 3, 10, 0, 15, 10, 0x01}}, 2},
    {"a fit that ends at a space needs no look back",
     15, {{0x01, 0, "abc def"}},
     {{2, 3, 10, 0, 15, 10, 0x01}, {6, 3, 10, 0, 15, 10, 0x01}}, 2},
    {"spaces at the start of every line are skipped",
     15, {{0x01, 0, "  ab   cd  "}},
     {{4, 3, 10, 0, 15, 10, 0x01}, {9, 3, 10, 0, 15, 10, 0x01}}, 2},
    {"one character per line when not even one fits, right aligned past the pane's left",
     3, {{0x21, 0, "abc"}},
     {{2, 1, 8, 0, 5, 10, 0x21}, {3, 1, 8, 0, 5, 10, 0x21}, {4, 1, 8, 0, 5, 10, 0x21}}, 3},
    {"a paragraph of spaces or of nothing makes no line",
     50, {{0x81, 0, "ab"}, {0x81, 0, "   "}, {0x81, 0, ""}, {0x01, 0, "cd"}},
     {{2, 2, 10, 0, 10, 10, 0x81}, {16, 2, 10, 0, 10, 10, 0x01}}, 3},
    {"the last line of the article drops its blank line",
     50, {{0x81, 0, "ab"}, {0x81, 0, "cd"}},
     {{2, 2, 10, 0, 10, 10, 0x81}, {7, 2, 10, 0, 10, 10, 0x01}}, 3},
    {"only the last line of a paragraph carries the blank line",
     20, {{0x81, 0, "abc def"}, {0x01, 0, "x"}},
     {{2, 3, 10, 0, 15, 10, 0x01}, {6, 3, 10, 0, 15, 10, 0x81}, {12, 1, 10, 0, 5, 10, 0x01}}, 4},
    {"left indent",
     50, {{0x01, 5, "abc def ghi"}},
     {{2, 7, 15, 0, 35, 10, 0x01}, {10, 3, 15, 0, 15, 10, 0x01}}, 2},
    {"right aligned, indent kept free at the right",
     50, {{0x21, 5, "abc def ghi"}},
     {{2, 7, 20, 0, 35, 10, 0x21}, {10, 3, 40, 0, 15, 10, 0x21}}, 2},
    {"centred right of the indent",
     50, {{0x41, 4, "abc def ghi"}},
     {{2, 7, 19, 0, 35, 10, 0x41}, {10, 3, 29, 0, 15, 10, 0x41}}, 2},
    {"right aligned past a column wider than the pane: left of it, down to the surface's edge",
     20, {{0x21, 0xD3, "ab c"}},
     {{2, 0, 1, 10, 0, 10, 0x21}, {5, 1, 0, 0, 5, 10, 0x21}}, 2},
    {"an indent as wide as the pane is dropped",
     20, {{0x01, 20, "ab"}},
     {{2, 2, 10, 0, 10, 10, 0x01}}, 1},
    {"hanging word, left to right: the record starts at the word",
     50, {{0x01, 0x40, "ab cdef ghij klm"}},
     {{2, 9, 15, 5, 45, 10, 0x01}, {15, 3, 15, 0, 15, 10, 0x01}}, 2},
    {"hanging word, right to left: the run before the word in stored order",
     50, {{0x11, 0x40, "mlk jihg fedc ba"}},
     {{6, 9, 15, 5, 45, 10, 0x11}, {2, 3, 15, 0, 15, 10, 0x11}}, 2},
    {"a hanging column of code 3 is twice the widest character",
     50, {{0x01, 0xC0, "ab cd"}},
     {{2, 2, 20, 10, 10, 10, 0x01}}, 1},
    {"a hanging word alone on its line",
     50, {{0x01, 0x40, "abc"}},
     {{2, 0, 15, 5, 0, 10, 0x01}}, 1},
    {"right to left lines name their stored bytes",
     35, {{0x11, 0, "ihg fed cba"}},
     {{6, 7, 10, 0, 35, 10, 0x11}, {2, 3, 10, 0, 15, 10, 0x11}}, 2},
    {"a right to left paragraph on one line is the whole stored text",
     50, {{0xB1, 0, "cba"}},
     {{2, 3, 45, 0, 15, 10, 0x31}}, 1},
    {"a continuation paragraph goes on at the running indent",
     50, {{0x01, 0x45, "ab cd"}, {0x01, 0x47, " ef gh"}},
     {{2, 2, 20, 5, 10, 10, 0x01}, {11, 5, 22, 0, 25, 10, 0x01}}, 2},
    {"the first paragraph is never a continuation",
     50, {{0x01, 0x40, " ab cd"}},
     {{3, 2, 15, 5, 10, 10, 0x01}}, 1},
    {"rules: none, pixels, aligned, percent, full and clamped",
     100, {{0x87, 0, ""}, {0x87, 60, ""}, {0x27, 60, ""}, {0x47, 60, ""}, {0x07, 170, ""}, {0x07, 210, ""},
           {0x87, 255, ""}},
     {{5, 0, 10, 0, 60, 10, 0x87}, {8, 0, 50, 0, 60, 10, 0x27}, {11, 0, 30, 0, 60, 10, 0x47},
      {14, 0, 10, 0, 20, 10, 0x07}, {17, 0, 10, 0, 100, 10, 0x07}, {20, 0, 10, 0, 100, 10, 0x07}}, 7},
    {"a rule wider than a narrow pane takes the pane's width",
     40, {{0x07, 160, ""}},
     {{2, 0, 10, 0, 40, 10, 0x07}}, 1},
    {"a paragraph whose flags are only the blank line keeps its lines in the table",
     20, {{0x80, 0, "abc def"}, {0x80, 0, "gh"}},
     {{2, 3, 10, 0, 15, 10, 0x60}, {6, 3, 10, 0, 15, 10, 0xE0}, {12, 2, 10, 0, 10, 10, 0x60}}, 4},
    {"styles: large, a rule at the large height, small",
     100, {{0x05, 0, "ab"}, {0x07, 10, ""}, {0x03, 0, "cd"}},
     {{2, 2, 10, 0, 12, 12, 0x05}, {7, 0, 10, 0, 10, 12, 0x07}, {10, 2, 10, 0, 6, 7, 0x03}}, 3},
};

// Makes gtest print a case's name rather than a dump of its bytes when a parameterised case fails.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTable : public LayoutFixture, public ::testing::WithParamInterface<LayoutCase> {};

// Each case must lay out completely. Its non-terminator lines must equal the expected list
// exactly, in order.
TEST_P(LayoutTable, Lines) {
  const LayoutCase& c = GetParam();
  ASSERT_EQ(Lay(c.width, c.records), LAYOUT_DONE);
  EXPECT_EQ(Lines(), c.want);
  EXPECT_EQ(view_->totalLines, c.totalLines);
  // With at most a few 10-pixel lines in a 100-high pane, nothing needs scrolling.
  EXPECT_EQ(view_->maxTopLine, 0) << "the article fits the pane";
}

// ByCaseName turns each case's name into the instance's test name.
INSTANTIATE_TEST_SUITE_P(TestFixed, LayoutTable, ::testing::ValuesIn(kLayoutCases), ByCaseName());

// Each paragraph takes 4 stored bytes: flags, parameter, 'a' and the terminator. So paragraph i's
// text sits at 4i + 2, which LineTableGrowsBy128 relies on.
std::vector<Record> OneCharParagraphs(int n, int flags = 0x01) {
  return std::vector<Record>(static_cast<size_t>(n), Record{flags, 0, "a"});
}

// The table starts at capacity 100 and grows in steps of 128 only when more lines are needed. 101
// lines give 228, 228 still fit, and 229 give 356.
TEST_F(LayoutFixture, LineTableGrowsBy128) {
  const struct {
    int lines, capacity;
  } rows[] = {{100, 100}, {101, 228}, {228, 228}, {229, 356}, {300, 356}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lines);
    ASSERT_EQ(Lay(50, OneCharParagraphs(row.lines), 100), LAYOUT_DONE);
    EXPECT_EQ(view_->lineCount, row.lines);
    EXPECT_EQ(view_->lineCapacity, row.capacity);
    // The allocation always has one record more than the capacity, to hold the terminator.
    EXPECT_EQ(LocalSize(view_->lines), (row.capacity + 1u) * sizeof(LineRecord));
    EXPECT_EQ(view_->lines[row.lines].flags, 0);
    // Every 37th line is sampled, to check the records kept their order and offsets through the
    // growth.
    for (int i = 0; i < row.lines; i += 37) EXPECT_EQ(view_->lines[i].offset, 4 * i + 2) << "line " << i;
  }
}

// A capacity of 0 makes CreateArticleView give no table. Layout then allocates one of 128 records,
// one growth step.
TEST_F(LayoutFixture, AViewWithoutATableGetsOneAtTheFirstLayout) {
  ASSERT_EQ(Lay(50, OneCharParagraphs(3), 100, 0), LAYOUT_DONE);
  EXPECT_EQ(view_->lineCapacity, 128);
  EXPECT_EQ(view_->lineCount, 3);
}

struct MaxTopCase {
  const char* name;
  std::vector<Record> records;
  int height;
  int totalLines, maxTopLine;
};

// Lines are 10 high. A 100-high pane shows 10 whole lines, so 20 lines give maxTopLine 10. Ten
// paragraphs with blank lines make 10 + 9 = 19 lines, because the last blank line is dropped. A
// 95-high pane shows only 9 whole lines, which gives 10. A pane 5 high shows none, so maxTopLine
// equals totalLines.
TEST_F(LayoutFixture, MaxTopLine) {
  const MaxTopCase cases[] = {
      {"an article that fits", OneCharParagraphs(5), 100, 5, 0},
      {"twenty lines in a pane of ten", OneCharParagraphs(20), 100, 20, 10},
      {"blank lines count", OneCharParagraphs(10, 0x81), 100, 19, 9},
      {"a pane that ends inside a line", OneCharParagraphs(10, 0x81), 95, 19, 10},
      {"a last blank line that does not fit is not counted", OneCharParagraphs(10, 0x81), 105, 19, 9},
      {"a pane lower than one line", OneCharParagraphs(3), 5, 3, 3},
  };
  for (const MaxTopCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Lay(50, c.records, c.height), LAYOUT_DONE);
    EXPECT_EQ(view_->totalLines, c.totalLines);
    EXPECT_EQ(view_->maxTopLine, c.maxTopLine);
  }
}

TEST_F(LayoutFixture, LineOfOffsetFindsTheLineThatHoldsIt) {
  // Display lines: 0 [2, 9], 1 [10, 17], 2 [18, 21] and its blank line 3,
  // then right to left 4 [28, 35] and 5 [24, 27]. maxTopLine is 4.
  ASSERT_EQ(Lay(45, {{0x81, 0, "aaa bbb ccc ddd eee"}, {0x11, 0, "ihg fed cba"}}, 20), LAYOUT_DONE);
  // The paragraph of four text lines plus its blank line, and the two right-to-left lines, make 6.
  ASSERT_EQ(view_->totalLines, 6);
  // A 20-high pane holds 2 lines, so the top can go no lower than 6 - 2 = 4.
  ASSERT_EQ(view_->maxTopLine, 4);
  const struct {
    const char* name;
    unsigned offset;
    int found, topLine;
  } rows[] = {
      {"the space a left to right line broke at ends the earlier line", 9, 1, 0},
      {"the first byte of the next line", 10, 1, 1},
      {"the end of a paragraph's text", 21, 1, 2},
      {"the space a right to left line broke at ends the line after it, held at maxTopLine", 27, 1, 4},
      {"inside a right to left line", 30, 1, 4},
      {"a flags byte lies in no line", 0, 0, 3},
      {"a parameter byte lies in no line", 23, 0, 3},
      {"past the article", 500, 0, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row starts from topLine 3. A found offset moves topLine to its line, capped at
    // maxTopLine, while an offset that is not found leaves topLine at 3.
    view_->topLine = 3;
    EXPECT_EQ(LineOfOffset(view_, row.offset), row.found);
    EXPECT_EQ(view_->topLine, row.topLine);
  }
  // With no view, the call reports "not found" as 0.
  EXPECT_EQ(LineOfOffset(nullptr, 9), 0);
}

// Checks LayoutArticle's return codes and which view state each outcome keeps or resets.
TEST_F(LayoutFixture, LayoutResults) {
  ASSERT_EQ(Lay(50, {{0x81, 0, "ab"}, {0x01, 0, "cd"}}), LAYOUT_DONE);
  BYTE* first = view_->text;
  view_->topLine = 1;
  view_->hitStart = 3;
  view_->hitEnd = 4;

  // A null view returns -1 before anything else is looked at.
  EXPECT_EQ(LayoutArticle(nullptr, first, false), -1);

  const std::vector<Record> refused[] = {
      {{0xB1, 0, ""}, {0xB1, 0, "ab"}},  // the first text is empty
      {},                                // the first flags byte is zero
  };
  // A refused article is not taken over. The view keeps its earlier text and table, and the test
  // frees the rejected block itself.
  for (const auto& records : refused) {
    BYTE* text = viewtest::MakeArticle(records);
    EXPECT_EQ(LayoutArticle(view_, text, true), LAYOUT_EMPTY_ARTICLE);
    EXPECT_EQ(view_->text, first) << "the previous article stays";
    EXPECT_EQ(view_->lineCount, 2);
    LocalFree(text);
  }
  // The highlight is already cleared after refused layouts, so clearing comes before the article
  // is checked.
  EXPECT_EQ(view_->hitStart, 0) << "every layout clears the highlight";
  EXPECT_EQ(view_->hitEnd, 0);
  EXPECT_EQ(view_->topLine, 1) << "layout never moves topLine";

  // The article starts with a rule, whose text is empty, and it is still accepted.
  BYTE* rule = viewtest::MakeArticle({{0x07, 20, ""}});
  EXPECT_EQ(LayoutArticle(view_, rule, true), LAYOUT_DONE) << "an article may start with a rule";
  EXPECT_EQ(view_->text, rule);

  // With no text, release decides whether the held text pointer is dropped. When it is dropped,
  // the table shrinks to only its terminator and totalLines becomes 0.
  EXPECT_EQ(LayoutArticle(view_, nullptr, false), LAYOUT_NO_TEXT);
  EXPECT_EQ(view_->text, rule) << "without release the text stays";
  EXPECT_EQ(LayoutArticle(view_, nullptr, true), LAYOUT_NO_TEXT);
  EXPECT_EQ(view_->text, nullptr);
  EXPECT_EQ(view_->lineCount, 0);
  EXPECT_EQ(view_->lines[0].flags, 0);
  EXPECT_EQ(view_->totalLines, 0);
}

// Passing the view's own text back with release set must not free it. The same pointer stays in
// use, and it lays out to the same single line.
TEST_F(LayoutFixture, LayingOutTheViewsOwnTextAgainKeepsIt) {
  ASSERT_EQ(Lay(50, {{0x01, 0, "ab cd"}}), LAYOUT_DONE);
  BYTE* text = view_->text;
  EXPECT_EQ(LayoutArticle(view_, text, true), LAYOUT_DONE);
  EXPECT_EQ(view_->text, text);
  EXPECT_EQ(view_->lineCount, 1);
}

// At width 60, all 11 characters (55 pixels) fit on one line.
TEST_F(LayoutFixture, ResizeArticle) {
  ASSERT_EQ(Lay(60, {{0x01, 0, "aaa bbb ccc"}}), LAYOUT_DONE);
  ASSERT_EQ(view_->lineCount, 1);
  const struct {
    int width, height;
  } bad[] = {{0, 50}, {50, 0}, {-5, 50}, {50, -1}};
  // Zero or negative sizes are rejected with RESIZE_BAD_SIZE, and the view's width and height stay
  // at 60 and 100.
  for (const auto& b : bad) {
    EXPECT_EQ(ResizeArticle(view_, b.width, b.height), RESIZE_BAD_SIZE);
    EXPECT_EQ(view_->width, 60);
    EXPECT_EQ(view_->height, 100);
  }
  EXPECT_EQ(ResizeArticle(nullptr, 50, 50), -1);
  // At 45 wide the text breaks into two lines. A 10-high pane shows one, so maxTopLine becomes 1.
  EXPECT_EQ(ResizeArticle(view_, 45, 10), LAYOUT_DONE);
  EXPECT_EQ(view_->lineCount, 2);
  EXPECT_EQ(view_->maxTopLine, 1);
}

// height is the font height expected when the chosen size is 18, and heightUnsized the one
// expected when no face or size is chosen. weight is the expected font weight.
struct StyleCase {
  int flags;
  COLORREF colour;
  LONG height;  // with a chosen size of 18
  LONG heightUnsized;
  LONG weight;
};

// Each style is checked twice, once with a sized face and once with none. SelectStyle with colour
// true sets the text colour and returns the font it replaced; with colour false the colour stays
// as it was.
TEST_F(LayoutFixture, StylesPickFontAndColour) {
  const StyleCase cases[] = {
      {0x01, 0x000000, 18, 0, 400},   {0x02, 0x800000, 13, 14, 400}, {0x04, 0x000000, 22, 20, 400},
      {0x06, 0x800000, 22, 20, 400},  {0x08, 0x000000, 18, 0, 700},  {0x0C, 0xFF0000, 22, 20, 700},
      {0x0D, 0xFF0000, 22, 20, 700},  {0x0E, 0x800000, 22, 20, 700}, {0x1B, 0x800000, 13, 14, 700},
  };
  for (int sized = 0; sized < 2; ++sized) {
    struct FontSpec choice = sized ? viewtest::Font(u"Test Fixed", 18) : viewtest::Font(u"", 0);
    RECT box = {0, 0, 50, 50};
    ArticleView* view = CreateArticleView(canvas_.dc(), &box, &choice, 10);
    for (const StyleCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << (sized ? " sized" : " unsized"));
      SetTextColor(canvas_.dc(), 0x123456);
      HFONT before = SelectStyle(view, static_cast<BYTE>(c.flags), true);
      EXPECT_EQ(GetTextColor(canvas_.dc()), c.colour);
      // Puts back the font that was in force, so the next select starts from the same state.
      SelectObject(canvas_.dc(), before);
      SetTextColor(canvas_.dc(), 0x123456);
      // Bits 0x20 to 0x80 added to the flags must not change the font or the colour. Selecting the
      // returned font at once undoes the style's own font.
      SelectObject(canvas_.dc(), SelectStyle(view, static_cast<BYTE>(c.flags | 0xE0), false));
      EXPECT_EQ(GetTextColor(canvas_.dc()), 0x123456u) << "no colour asked";
      // Only the low five bits are passed here, because BuildSlotFont is given just the style key.
      HFONT font = BuildSlotFont(view, static_cast<BYTE>(c.flags & 0x1F));
      LOGFONTW lf;
      ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
      EXPECT_EQ(lf.lfHeight, sized ? c.height : c.heightUnsized);
      EXPECT_EQ(lf.lfWeight, c.weight);
      if (!sized) {
        EXPECT_EQ(lf.lfCharSet, HEBREW_CHARSET) << "no face: any Hebrew face";
      }
      DeleteObject(font);
    }
    int slots = 0;
    for (FontSlot* slot = view->fontSlots; slot != nullptr; slot = slot->next) ++slots;
    // The nine cases have nine distinct keys. The calls with high bits set added no slot of their
    // own.
    EXPECT_EQ(slots, 9) << "one slot per style key; the bits above it add none";
    DestroyArticleView(view, true);
  }
}

// The first style's slot allocation is made to fail. The layout still completes, measuring with
// the 20-size font already selected, so two characters are 20 wide and 20 high. It keeps no slot,
// and the next layout builds the slot and measures at size 10.
TEST_F(LayoutFixture, AStyleWithoutASlotIsDrawnWithTheFontInForce) {
  ScopedFont big(canvas_.dc(), u"Test Fixed", 20);
  // Mapping eight bytes first gives MapScratch its buffer here, so the allocation that fails at 1
  // below is the slot.
  MapToUnicode(reinterpret_cast<const BYTE*>("abcdefgh"), &MapScratch, 8);
  RECT box = {kLeft, 0, kLeft + 100, 100};
  view_ = CreateArticleView(canvas_.dc(), &box, &choice_, 10);
  BYTE* text = viewtest::MakeArticle({{0x01, 0, "ab"}});
  TestFailAllocationAt(1);  // the slot of the first style
  ASSERT_EQ(LayoutArticle(view_, text, true), LAYOUT_DONE);
  EXPECT_EQ(Lines(), (std::vector<Line>{{2, 2, 10, 0, 20, 20, 0x01}}));
  EXPECT_TRUE(viewtest::IsSelected(canvas_.dc(), big.font()));
  EXPECT_EQ(view_->fontSlots, nullptr);
  ASSERT_EQ(LayoutArticle(view_, view_->text, false), LAYOUT_DONE);
  EXPECT_EQ(Lines(), (std::vector<Line>{{2, 2, 10, 0, 10, 10, 0x01}})) << "the next layout tries again";
}

// Frees the two scratch buffers that outlive single layouts and resets them. Allocation counts and
// leak checks then start from a state without them.
void ReleaseScratch() {
  LocalFree(MapScratch.units);
  MapScratch = {nullptr, 0};
  LocalFree(LineEnds.ends);
  LineEnds = {nullptr, 0};
}

// Every allocation a layout makes fails once in turn: the layout reports
// 0xFFFE or does without, the table stays terminated, the surface gets its
// font back and nothing leaks.
TEST_F(LayoutFixture, EveryAllocationOfALayoutMayFail) {
  // The title, the right-to-left paragraph, the rule and 120 one-line paragraphs together exceed
  // the starting capacity of 100. So style slots, scratch buffers and table growth are all
  // exercised.
  ScopedFont font(canvas_.dc(), u"Test Fixed", 20);
  std::vector<Record> records = {{0xDC, 0, "eltit"}, {0xB1, 0, "ihg fed cba"}, {0x07, 50, ""}};
  for (int k = 0; k < 120; ++k) records.push_back({0x01, 0, "a b"});
  bool sawFailure = false;
  // The loop fails allocation 1, then 2, and so on. It stops once a layout makes fewer allocations
  // than nth, meaning every allocation point has failed once.
  for (unsigned long nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    ReleaseScratch();
    long live = TestLiveAllocations();
    RECT box = {kLeft, 0, kLeft + 45, 100};
    ArticleView* view = CreateArticleView(canvas_.dc(), &box, &choice_, 100);
    ASSERT_NE(view, nullptr);
    BYTE* text = viewtest::MakeArticle(records);
    unsigned long before = TestAllocationCalls();
    TestFailAllocationAt(nth);
    int result = LayoutArticle(view, text, true);
    // The layout reached the armed failure only if it made at least nth allocations after it was
    // armed.
    bool failed = TestAllocationCalls() - before >= nth;
    // Disarms the failure before the checks, so cleanup allocations cannot fail.
    TestFailAllocationAt(0);
    EXPECT_TRUE(viewtest::IsSelected(canvas_.dc(), font.font()));
    EXPECT_EQ(view->lines[view->lineCount].flags, 0);
    // When memory runs out the view does not take the text, so the test must free it. Otherwise
    // DestroyArticleView with release frees it along with the view.
    if (result == LAYOUT_NO_MEMORY) {
      sawFailure = true;
      EXPECT_TRUE(failed);
      EXPECT_EQ(view->text, nullptr) << "the text is not taken over";
      LocalFree(text);
    } else {
      EXPECT_EQ(result, LAYOUT_DONE);
      EXPECT_EQ(view->text, text);
    }
    DestroyArticleView(view, true);
    ReleaseScratch();
    EXPECT_EQ(TestLiveAllocations(), live) << "nothing leaks";
    if (!failed) break;
  }
  EXPECT_TRUE(sawFailure);
}

// The box {3, 4, 53, 24} becomes left 3, top 4 and a 50 x 20 size. Allocation 1 is the view and
// allocation 2 its table; only a failure of the view returns null.
TEST_F(LayoutFixture, CreateArticleView) {
  RECT box = {3, 4, 53, 24};
  EXPECT_EQ(CreateArticleView(nullptr, &box, &choice_, 100), nullptr) << "no surface";
  TestFailAllocationAt(1);
  EXPECT_EQ(CreateArticleView(canvas_.dc(), &box, &choice_, 100), nullptr) << "no memory for the view";
  TestFailAllocationAt(2);
  view_ = CreateArticleView(canvas_.dc(), &box, &choice_, 100);
  ASSERT_NE(view_, nullptr) << "a view without a table";
  EXPECT_EQ(view_->lines, nullptr);
  EXPECT_EQ(view_->lineCapacity, 0);
  EXPECT_EQ(view_->left, 3);
  EXPECT_EQ(view_->top, 4);
  EXPECT_EQ(view_->width, 50);
  EXPECT_EQ(view_->height, 20);
  EXPECT_EQ(std::u16string(view_->fontSpec.faceName), u"Test Fixed");
  DestroyArticleView(view_, true);
  // A null box gives a zero size. Capacity 7 gives a 7-record table already terminated at index 0.
  view_ = CreateArticleView(canvas_.dc(), nullptr, &choice_, 7);
  ASSERT_NE(view_, nullptr);
  EXPECT_EQ(view_->width, 0);
  EXPECT_EQ(view_->lineCapacity, 7);
  EXPECT_EQ(view_->lines[0].flags, 0) << "an empty, terminated table";
  EXPECT_EQ(view_->text, nullptr);
}

// Flags 0xDC and 0xB2 give the view text, a table and font slots to release.
TEST_F(LayoutFixture, DestroyReleasesEverything) {
  ReleaseScratch();  // the buffers that live for the whole run
  long live = TestLiveAllocations();
  ASSERT_EQ(Lay(50, {{0xDC, 0, "ab"}, {0xB2, 0, "cd"}}), LAYOUT_DONE);
  // Without release, DestroyArticleView frees the contents and clears their pointers, but the view
  // itself stays usable and is destroyed next.
  DestroyArticleView(view_, false);
  EXPECT_EQ(view_->text, nullptr);
  EXPECT_EQ(view_->lines, nullptr);
  EXPECT_EQ(view_->fontSlots, nullptr);
  DestroyArticleView(view_, true);
  view_ = nullptr;
  ReleaseScratch();
  EXPECT_EQ(TestLiveAllocations(), live);
}

// A null view returns -1. A null spec returns 0 and drops every slot's font while keeping the
// slots.
TEST_F(LayoutFixture, SetArticleFont) {
  EXPECT_EQ(SetArticleFont(nullptr, &choice_), -1);
  ASSERT_EQ(Lay(50, {{0x01, 0, "abc def"}}), LAYOUT_DONE);
  ASSERT_NE(view_->fontSlots, nullptr);
  EXPECT_EQ(SetArticleFont(view_, nullptr), 0);
  for (FontSlot* slot = view_->fontSlots; slot != nullptr; slot = slot->next) EXPECT_EQ(slot->font, nullptr);

  struct FontSpec larger = viewtest::Font(u"Test Fixed", 20);
  // A sentinel: pageLines can only become 2 if the new font's layout was followed by painting.
  view_->pageLines = -7;
  EXPECT_EQ(SetArticleFont(view_, &larger), 0) << "laid out again and painted";
  EXPECT_EQ(view_->fontSpec.size, 20);
  EXPECT_EQ(Lines(), (std::vector<Line>{{2, 3, 10, 0, 30, 20, 0x01}, {6, 3, 10, 0, 30, 20, 0x01}}));
  EXPECT_EQ(view_->pageLines, 2);
  for (FontSlot* slot = view_->fontSlots; slot != nullptr; slot = slot->next) EXPECT_NE(slot->font, nullptr);

  // With the text gone, SetArticleFont has nothing to lay out and returns 1.
  ASSERT_EQ(LayoutArticle(view_, nullptr, true), LAYOUT_NO_TEXT);
  EXPECT_EQ(SetArticleFont(view_, &choice_), 1) << "nothing to lay out";
}

}  // namespace
