// Text with the built-in face "Test Fixed", whose metrics and box glyphs
// gdi.h defines, so every position here is exact.
#include <gtest/gtest.h>

#include <climits>

#include "canvas.h"
#include "case_name.h"

namespace {

// kWhite is what an untouched canvas pixel reads, kBlack the default text colour, and kRed a
// background colour that matches neither, so it can be counted on its own.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// height is what is asked for: 0 takes the default cell, and a negative value asks for the em,
// which equals the cell here because internal leading is 0. In every case ascent plus descent
// equals the cell, for example 10 + 3 = 13 and 1 + 0 = 1.
struct MetricsCase {
  const char* name;
  LONG height;
  LONG weight;
  LONG cell, ascent, descent, advance;
};

class TestFixedMetrics : public ::testing::TestWithParam<MetricsCase> {};

// Each expected value comes from the case table, so this one body checks rounding at every size,
// including the one-pixel cell.
TEST_P(TestFixedMetrics, FollowTheCellHeight) {
  const MetricsCase& c = GetParam();
  Canvas canvas(1, 1);
  ScopedFont font(canvas.dc(), u"Test Fixed", c.height, c.weight);
  TEXTMETRICW tm = font.Metrics();
  EXPECT_EQ(tm.tmHeight, c.cell);
  EXPECT_EQ(tm.tmAscent, c.ascent);
  EXPECT_EQ(tm.tmDescent, c.descent);
  EXPECT_EQ(tm.tmAveCharWidth, c.advance);
  EXPECT_EQ(tm.tmMaxCharWidth, c.advance);
  EXPECT_EQ(tm.tmInternalLeading, 0);
  EXPECT_EQ(tm.tmCharSet, HEBREW_CHARSET);
  EXPECT_EQ(tm.tmWeight, c.weight);
  EXPECT_EQ(font.Face(), u"Test Fixed");
  // Every character has the same advance, whether it is a letter, a space, a Hebrew letter, '&' or
  // U+FFFF. '&' is measured as a glyph because only DrawText treats it as a prefix.
  for (char16_t ch : {u'a', u' ', u'\u05D0', u'&', u'\uFFFF'}) {
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), &ch, 1, &size));
    // The code point is streamed so that a failure names the character.
    EXPECT_EQ(size.cx, c.advance) << static_cast<int>(ch);
    EXPECT_EQ(size.cy, c.cell);
  }
}

// The face has no internal leading, so "cell 12" and "em 12" must give identical metrics. With a
// cell of 1, the advance is still 1, not 0.
INSTANTIATE_TEST_SUITE_P(Text, TestFixedMetrics,
                         ::testing::Values(MetricsCase{"default", 0, FW_NORMAL, 16, 12, 4, 8},
                                           MetricsCase{"cell 12", 12, FW_NORMAL, 12, 9, 3, 6},
                                           MetricsCase{"em 12", -12, FW_NORMAL, 12, 9, 3, 6},
                                           MetricsCase{"cell 24", 24, FW_NORMAL, 24, 18, 6, 12},
                                           MetricsCase{"bold 13", 13, FW_BOLD, 13, 10, 3, 6},
                                           MetricsCase{"cell 1", 1, FW_NORMAL, 1, 1, 0, 1}),
                         ByCaseName());

// The lowercase request still reports the face's own spelling. The height loop then checks that
// out-of-range heights make creation fail instead of clamping.
TEST(Text, FontNamesAreMatchedWithoutCaseAndAbsurdHeightsRefused) {
  Canvas canvas(1, 1);
  ScopedFont font(canvas.dc(), u"tEST fIXED", 10);
  EXPECT_EQ(font.Face(), u"Test Fixed");
  LOGFONTW lf{};
  // INT_MIN is included because its magnitude cannot be represented as a positive int.
  for (LONG height : {LONG{INT_MIN}, LONG{-100000}, LONG{100000}}) {
    lf.lfHeight = height;
    EXPECT_EQ(CreateFontIndirectW(&lf), nullptr) << height;
  }
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

// The description comes back as it was given: -11 is not turned into a cell height, and weight 800
// is not snapped to FW_BOLD.
TEST(Text, GetObjectGivesTheDescriptionBack) {
  Canvas canvas(1, 1);
  ScopedFont font(canvas.dc(), u"Test Fixed", -11, 800);
  LOGFONTW lf{};
  EXPECT_EQ(GetObjectW(font.font(), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_EQ(lf.lfWeight, 800);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Test Fixed");
}

// maxExtent is the pixel limit passed in, and fit is how many characters are expected to fit
// within it.
struct ExtentCase {
  const char* name;
  int maxExtent;
  int fit;
};

class Extents : public ::testing::TestWithParam<ExtentCase> {};

// "abcdef" in a 10-pixel cell: every character 5 pixels.
TEST_P(Extents, FitCountsCharactersWhoseEndIsWithinTheLimit) {
  const ExtentCase& c = GetParam();
  Canvas canvas(1, 1);
  ScopedFont font(canvas.dc(), u"Test Fixed", 10);
  // fit starts at -1, so a call that never writes it fails the check.
  int fit = -1, dx[6] = {};
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(canvas.dc(), u"abcdef", 6, c.maxExtent, &fit, dx, &size));
  EXPECT_EQ(fit, c.fit);
  EXPECT_EQ(size.cx, 30) << "the whole run, not the part that fits";
  EXPECT_EQ(size.cy, 10);
  // dx holds cumulative ends, 5, 10, ... 30. All six are filled even when fewer characters fit.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dx[i], 5 * (i + 1)) << i;
}

// Each limit is compared with a character's end: with 14, the ends 5 and 10 fit but 15 does not,
// giving 2. A negative limit counts like 0.
INSTANTIATE_TEST_SUITE_P(Text, Extents,
                         ::testing::Values(ExtentCase{"no room", 0, 0}, ExtentCase{"negative", -1, 0},
                                           ExtentCase{"just short of one", 4, 0},
                                           ExtentCase{"exactly one", 5, 1},
                                           ExtentCase{"just short of three", 14, 2},
                                           ExtentCase{"exactly three", 15, 3},
                                           ExtentCase{"exactly all", 30, 6},
                                           ExtentCase{"plenty", INT_MAX, 6}),
                         ByCaseName());

// An empty run still reports the cell height as cy, while cx is 0.
TEST(Text, ExtentsOfNothingAndOfBadArguments) {
  Canvas canvas(1, 1);
  ScopedFont font(canvas.dc(), u"Test Fixed", 10);
  int fit = -1;
  SIZE size{-1, -1};
  EXPECT_TRUE(GetTextExtentExPointW(canvas.dc(), u"", 0, 100, &fit, nullptr, &size));
  EXPECT_EQ(fit, 0);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 10);
  // A null string is accepted when its length is 0.
  EXPECT_TRUE(GetTextExtentExPointW(canvas.dc(), nullptr, 0, 100, nullptr, nullptr, &size));
  EXPECT_FALSE(GetTextExtentExPointW(canvas.dc(), nullptr, 3, 100, &fit, nullptr, &size));
  // For this call -1 is refused as a length, although DrawText takes -1 to mean a nul-terminated
  // string.
  EXPECT_FALSE(GetTextExtentExPointW(canvas.dc(), u"abc", -1, 100, &fit, nullptr, &size));
  EXPECT_FALSE(GetTextExtentExPointW(nullptr, u"abc", 3, 100, &fit, nullptr, &size));
  EXPECT_TRUE(GetTextExtentExPointW(canvas.dc(), u"abc", 3, 7, nullptr, nullptr, nullptr))
      << "every output is optional";
}

// ink is the bounding rectangle of the drawn pixels, right and bottom exclusive. Each glyph box
// starts at its character's left edge and one row below the cell top.
struct AlignCase {
  const char* name;
  RECT rect;
  UINT format;
  RECT ink;  // of "ab" in an 8-pixel cell: 4 pixels a character, boxes 3 x 6
};

class DrawTextAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(DrawTextAlignment, PlacesTheTextBoxInTheRectangle) {
  const AlignCase& c = GetParam();
  Canvas canvas(32, 20);
  ScopedFont font(canvas.dc(), u"Test Fixed", 8);
  // In transparent mode only the glyph boxes become ink. In opaque mode the cell would be filled
  // too.
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT rect = c.rect;
  // DrawText returns the text height: one 8-pixel line.
  EXPECT_EQ(DrawTextW(canvas.dc(), u"ab", -1, &rect, c.format), 8);
  EXPECT_EQ(canvas.Ink(), c.ink);
  EXPECT_EQ(rect, c.rect) << "drawing leaves the rectangle alone";
}

// Centring takes half the spare room, rounded down. With 20 spare pixels (20 - 8) / 2 = 6 gives x
// = 8, and 21 gives 6.5, which rounds to 6, so x is again 8. DT_VCENTER moves the text only with
// DT_SINGLELINE, and a clipped run keeps its centred position but loses the pixels outside the
// rectangle.
INSTANTIATE_TEST_SUITE_P(
    Text, DrawTextAlignment,
    ::testing::Values(
        AlignCase{"top left", {2, 1, 22, 13}, DT_LEFT | DT_SINGLELINE, {2, 2, 9, 8}},
        AlignCase{"centre", {2, 1, 22, 13}, DT_CENTER | DT_SINGLELINE, {8, 2, 15, 8}},
        AlignCase{"centre, odd room", {2, 1, 23, 13}, DT_CENTER | DT_SINGLELINE, {8, 2, 15, 8}},
        AlignCase{"right", {2, 1, 22, 13}, DT_RIGHT | DT_SINGLELINE, {14, 2, 21, 8}},
        AlignCase{"middle", {2, 1, 22, 13}, DT_VCENTER | DT_SINGLELINE, {2, 4, 9, 10}},
        AlignCase{"bottom", {2, 1, 22, 13}, DT_BOTTOM | DT_SINGLELINE, {2, 6, 9, 12}},
        AlignCase{"middle only with a single line", {2, 1, 22, 13}, DT_VCENTER, {2, 2, 9, 8}},
        AlignCase{"the box exactly", {5, 3, 13, 11}, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                  {5, 4, 12, 10}},
        AlignCase{"wider than the room: clipped", {10, 0, 14, 8},
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE, {10, 1, 14, 7}},
        AlignCase{"wider than the room, no clip", {10, 0, 14, 8},
                  DT_CENTER | DT_SINGLELINE | DT_NOCLIP, {8, 1, 15, 7}}),
    ByCaseName());

// The negative offset shows that centring does not clamp the start to the rectangle's left edge.
TEST(Text, DrawTextCentresARunWiderThanItsBoxAboutTheBox) {
  Canvas canvas(32, 10);
  ScopedFont font(canvas.dc(), u"Test Fixed", 8);
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT rect{10, 0, 14, 8};  // "abcd" is 16 wide: it starts (4 - 16) / 2 = -6 from the left
  DrawTextW(canvas.dc(), u"abcd", 4, &rect, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(canvas.Ink(), (RECT{4, 1, 19, 7}));
}

// DT_CALCRECT keeps left and top and sets right and bottom to the widest line and the line count
// times 8. Alignment flags do not move the result. A word wider than the room, "abcdefgh" at 32
// pixels, is not split and widens the result. A trailing newline adds no line, and an empty string
// collapses the rectangle to zero size.
TEST(Text, CalcRectMeasuresWithoutDrawing) {
  Canvas canvas(8, 8);
  ScopedFont font(canvas.dc(), u"Test Fixed", 8);
  struct Case {
    const char16_t* text;
    UINT format;
    LONG right, bottom;
    int height;
  } cases[] = {
      {u"abc", DT_SINGLELINE, 3 + 12, 4 + 8, 8},
      {u"abc", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 3 + 12, 4 + 8, 8},
      {u"&abc", DT_SINGLELINE, 3 + 12, 4 + 8, 8},
      {u"&abc", DT_SINGLELINE | DT_NOPREFIX, 3 + 16, 4 + 8, 8},
      {u"a&&b", 0, 3 + 12, 4 + 8, 8},
      {u"ab\nabcd", 0, 3 + 16, 4 + 16, 16},
      {u"ab\r\nabcd\n", 0, 3 + 16, 4 + 16, 16},
      {u"ab cd ef", DT_WORDBREAK, 3 + 20, 4 + 16, 16},
      {u"abcdefgh ij", DT_WORDBREAK, 3 + 32, 4 + 16, 16},
      {u"", 0, 3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " text length "
                                    << std::u16string(c.text).size());
    // The rectangle is reset for each case because DT_CALCRECT overwrites it.
    RECT rect{3, 4, 23, 5};
    EXPECT_EQ(DrawTextW(canvas.dc(), c.text, -1, &rect, c.format | DT_CALCRECT), c.height);
    EXPECT_EQ(rect, (RECT{3, 4, c.right, c.bottom}));
  }
  // Nothing was drawn, so the ink rectangle is empty.
  EXPECT_EQ(canvas.Ink(), (RECT{0, 0, 0, 0}));
}

TEST(Text, WordBreakPutsEachLineInTheRectangle) {
  Canvas canvas(24, 20);
  ScopedFont font(canvas.dc(), u"Test Fixed", 8);
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT rect{0, 0, 20, 20};
  // The return of 16 means two lines. "ab cd" is exactly 20 pixels, so right alignment starts it
  // at x = 0.
  EXPECT_EQ(DrawTextW(canvas.dc(), u"ab cd ef", -1, &rect, DT_WORDBREAK | DT_RIGHT), 16);
  // "ab cd" fills the first line; "ef" stands at the right of the second.
  EXPECT_EQ(canvas.At(0, 1), kBlack);
  // The space takes the columns from 8 to 11 and draws no box.
  EXPECT_EQ(canvas.At(8, 1), kWhite) << "the space";
  EXPECT_EQ(canvas.At(11, 9), kWhite);
  // "ef" is 8 pixels wide, so right alignment starts it at 20 - 8 = 12. Its box rows begin at 9
  // because the second cell starts at row 8.
  EXPECT_EQ(canvas.At(12, 9), kBlack) << "'ef' stands at the right of the second line";
  EXPECT_EQ(canvas.At(18, 9), kBlack);
  EXPECT_EQ(canvas.At(19, 9), kWhite);
  EXPECT_EQ(canvas.Ink(), (RECT{0, 1, 19, 15}));
}

// Row 7 is the cell's last row, below every glyph box. An underline covers the full 4-pixel
// advance of the character after '&'. A trailing '&' draws nothing and underlines nothing.
TEST(Text, PrefixUnderlinesTheNextCharacterUnlessNoPrefix) {
  struct Case {
    const char16_t* text;
    UINT format;
    int boxes;          // glyph boxes drawn
    int underlinedAt;   // character position whose advance is underlined, or -1
  } cases[] = {
      {u"&ab", 0, 2, 0},
      {u"a&b", 0, 2, 1},
      {u"a&&b", 0, 3, -1},
      {u"ab&", 0, 2, -1},
      {u"&ab", DT_NOPREFIX, 3, -1},
  };
  for (const Case& c : cases) {
    // The pointer difference gives the index of the case.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Canvas canvas(16, 8);
    ScopedFont font(canvas.dc(), u"Test Fixed", 8);
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT rect{0, 0, 16, 8};
    DrawTextW(canvas.dc(), c.text, -1, &rect, c.format | DT_SINGLELINE);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(canvas.At(4 * i, 1), i < c.boxes ? kBlack : kWhite) << "box top-left corner";
      for (int x = 4 * i; x < 4 * i + 4; ++x)
        EXPECT_EQ(canvas.At(x, 7), i == c.underlinedAt ? kBlack : kWhite) << x;
    }
  }
}

// Each glyph box is a hollow outline of 3 × 6 pixels, which is 2 × 3 + 2 × 4 = 14 pixels, and the
// space draws none. In opaque mode the rest of the 12 × 8 cell, including the hollow insides,
// turns red. In this mode Ink covers the red cell as well.
TEST(Text, OpaqueModeFillsTheTextCellAndTransparentLeavesTheGround) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    SCOPED_TRACE(mode);
    Canvas canvas(20, 12);
    ScopedFont font(canvas.dc(), u"Test Fixed", 8);
    SetBkMode(canvas.dc(), mode);
    SetBkColor(canvas.dc(), kRed);
    RECT rect{2, 2, 18, 12};
    DrawTextW(canvas.dc(), u"a b", 3, &rect, DT_CENTER | DT_SINGLELINE);
    // "a b" is 12 wide, centred from x = 4; its cell is rows 2 to 9.
    int boxPixels = 2 * (2 * 3 + 2 * 4);
    EXPECT_EQ(canvas.Count(kBlack), boxPixels);
    EXPECT_EQ(canvas.Count(kRed), mode == OPAQUE ? 12 * 8 - boxPixels : 0);
    if (mode == OPAQUE) {
      EXPECT_EQ(canvas.Ink(), (RECT{4, 2, 16, 10}));
    }
  }
}

// The background mode is left at its default, so the inside of the box shows the default
// background colour.
TEST(Text, TextColourPaintsTheGlyphs) {
  Canvas canvas(8, 8);
  ScopedFont font(canvas.dc(), u"Test Fixed", 8);
  SetTextColor(canvas.dc(), RGB(0, 128, 255));
  ExtTextOutW(canvas.dc(), 0, 0, 0, nullptr, u"x", 1, nullptr);
  EXPECT_EQ(canvas.At(0, 1), RGB(0, 128, 255));
  EXPECT_EQ(canvas.At(1, 2), RGB(255, 255, 255)) << "inside the box: the background colour";
}

// The rectangle covers 10 × 9 = 90 pixels. ETO_OPAQUE fills it even in transparent mode, except
// where box pixels lie inside it. Without ETO_CLIPPED the third box is drawn fully past the
// rectangle's right edge.
TEST(Text, ExtTextOutOpaqueFillsTheRectangleAndClippedStaysInIt) {
  // The boxes of "abc" from (2, 2): columns 2-4, 6-8 and 10-12, rows 3-8;
  // the rectangle holds the first two and the left side of the third.
  const int insideRect = 14 + 14 + 6;
  struct Case {
    UINT options;
    RECT ink;
    int red;
  } cases[] = {
      {0, {2, 3, 13, 9}, 0},
      {ETO_OPAQUE, {1, 1, 13, 10}, 10 * 9 - insideRect},
      {ETO_CLIPPED, {2, 3, 11, 9}, 0},
      {ETO_OPAQUE | ETO_CLIPPED, {1, 1, 11, 10}, 10 * 9 - insideRect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Canvas canvas(16, 12);
    ScopedFont font(canvas.dc(), u"Test Fixed", 8);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetBkColor(canvas.dc(), kRed);
    RECT rect{1, 1, 11, 10};
    EXPECT_TRUE(ExtTextOutW(canvas.dc(), 2, 2, c.options, &rect, u"abc", 3, nullptr));
    EXPECT_EQ(canvas.Ink(), c.ink);
    EXPECT_EQ(canvas.Count(kRed), c.red);
  }
}

// The advances put 'a' at x = 1, 'b' at 11 and 'c' at 15. Column 5, where 'b' would stand at its
// own advance, stays white.
TEST(Text, ExtTextOutStepsByTheGivenAdvances) {
  Canvas canvas(24, 8);
  ScopedFont font(canvas.dc(), u"Test Fixed", 8);
  SetBkMode(canvas.dc(), TRANSPARENT);
  const int dx[] = {10, 4, 4};
  EXPECT_TRUE(ExtTextOutW(canvas.dc(), 1, 0, 0, nullptr, u"abc", 3, dx));
  for (int x : {1, 11, 15}) EXPECT_EQ(canvas.At(x, 1), kBlack) << x;
  EXPECT_EQ(canvas.At(5, 1), kWhite);
  EXPECT_FALSE(ExtTextOutW(canvas.dc(), 0, 0, 0, nullptr, nullptr, 2, nullptr));
  // A handle that is not a DC is refused.
  EXPECT_FALSE(ExtTextOutW(reinterpret_cast<HDC>(0x10), 0, 0, 0, nullptr, u"a", 1, nullptr));
}

// These start points place a 100000-character run so far out that pixel positions would overflow
// or lie off the canvas, yet each call must succeed and draw nothing.
TEST(Text, FarAwayTextCostsNothingAndDrawsNothing) {
  Canvas canvas(8, 8);
  ScopedFont font(canvas.dc(), u"Test Fixed", 8);
  std::u16string line(100000, u'a');
  for (POINT at : {POINT{INT_MIN, 0}, POINT{INT_MAX - 10, 0}, POINT{0, INT_MIN}, POINT{-400000, 0}}) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    EXPECT_TRUE(ExtTextOutW(canvas.dc(), at.x, at.y, 0, nullptr, line.data(),
                            static_cast<UINT>(line.size()), nullptr));
  }
  EXPECT_EQ(canvas.Count(kBlack), 0);
  RECT rect{INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10};
  DrawTextW(canvas.dc(), u"ab", 2, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(canvas.Count(kBlack), 0) << "centred far outside";
  // Centring in this rectangle puts "ab" at x = INT_MIN + (4294967295 - 8) / 2 = -5, and the same
  // for y. That places the box of 'b' at columns -1 to 1 and rows -4 to 1, so only pixels 0 and 1
  // show.
  RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  DrawTextW(canvas.dc(), u"ab", 2, &huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(canvas.Ink(), (RECT{0, 0, 2, 2})) << "centred about (-1, -1): the corner of 'b' shows";
}

}  // namespace
