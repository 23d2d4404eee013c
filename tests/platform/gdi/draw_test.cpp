// Shapes, lines, pixels and blits, probed pixel by pixel on small bitmaps.
#include <gtest/gtest.h>

#include <climits>

#include "canvas.h"
#include "case_name.h"
#include "platform/gdi/screen.h"
#include "platform/testing.h"

namespace {

// Colours read back from the canvases. The legend below maps only black, red and blue, so white,
// the ground of every new Canvas, shows as '.' in the expected pictures.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
const std::map<COLORREF, char> kLegend = {{kBlack, '#'}, {kRed, 'r'}, {kBlue, 'b'}};

using Picture = std::vector<std::string>;

// One FillRect probe: a rectangle in bitmap coordinates, which may be inverted, empty or reach
// past the bitmap, and the 6 x 4 picture the red brush must leave.
struct FillCase {
  const char* name;
  RECT rect;
  Picture expected;  // 6 x 4
};

class FillRectCases : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectCases, PaintsTheRectangleClippedToTheBitmap) {
  const FillCase& c = GetParam();
  Canvas canvas(6, 4);
  HBRUSH red = CreateSolidBrush(kRed);
  // FillRect must return nonzero even when nothing lands on the bitmap, as in the inverted, empty
  // and wholly outside rows. The rectangle is clipped: {-3, 2, 100, 9} keeps columns 0 to 5 of
  // rows 2 and 3. Right and bottom are exclusive, so {5, 3, 6, 4} paints only pixel (5, 3).
  EXPECT_NE(FillRect(canvas.dc(), &c.rect, red), 0);
  EXPECT_EQ(canvas.Picture(kLegend), c.expected);
  DeleteObject(red);
}

INSTANTIATE_TEST_SUITE_P(
    Draw, FillRectCases,
    ::testing::Values(
        FillCase{"inside", {1, 1, 4, 3}, {"......", ".rrr..", ".rrr..", "......"}},
        FillCase{"one pixel", {5, 3, 6, 4}, {"......", "......", "......", ".....r"}},
        FillCase{"over the edges", {-3, 2, 100, 9}, {"......", "......", "rrrrrr", "rrrrrr"}},
        FillCase{"huge", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {"rrrrrr", "rrrrrr", "rrrrrr", "rrrrrr"}},
        FillCase{"inverted", {4, 3, 1, 1}, {"......", "......", "......", "......"}},
        FillCase{"empty", {2, 2, 2, 4}, {"......", "......", "......", "......"}},
        FillCase{"wholly outside", {-10, -10, 0, 0}, {"......", "......", "......", "......"}}),
    ByCaseName());

// The null brush succeeds but leaves all 9 pixels white. A pen, an unknown handle and a null
// rectangle each make FillRect return 0, and the last count shows those refusals painted nothing
// either.
TEST(Draw, FillRectWithTheNullBrushDrawsNothingAndAForeignBrushIsRefused) {
  Canvas canvas(3, 3);
  RECT all{0, 0, 3, 3};
  EXPECT_NE(FillRect(canvas.dc(), &all, GetStockObject(NULL_BRUSH)), 0);
  EXPECT_EQ(canvas.Count(kWhite), 9);
  EXPECT_EQ(FillRect(canvas.dc(), &all, GetStockObject(BLACK_PEN)), 0) << "a pen is not a brush";
  EXPECT_EQ(FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(0x1234)), 0);
  EXPECT_EQ(FillRect(canvas.dc(), nullptr, GetStockObject(BLACK_BRUSH)), 0);
  EXPECT_EQ(canvas.Count(kWhite), 9);
}

// pen and brush are stock object indices handed to GetStockObject by the test.
struct RectangleCase {
  const char* name;
  int pen;    // stock object
  int brush;  // stock object
  RECT rect;
  Picture expected;  // 8 x 6; the brush is the black one, the pen black or null
};

class RectangleCases : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleCases, OutlineWithThePenInsideWithTheBrush) {
  const RectangleCase& c = GetParam();
  Canvas canvas(8, 6);
  HPEN red = CreatePen(PS_SOLID, 0, kRed);
  // Only BLACK_PEN is swapped for the red pen; NULL_PEN is selected as the stock object itself.
  // The previous pen and brush are put back before the red pen is deleted.
  HGDIOBJ oldPen = SelectObject(canvas.dc(), c.pen == BLACK_PEN ? red : GetStockObject(c.pen));
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(c.brush));
  // The pen outline runs on the pixels just inside right and bottom. For {1, 1, 6, 5} the red
  // border covers columns 1 to 5 and rows 1 to 4, and the brush fills columns 2 to 4 of rows 2 and
  // 3. With the null pen the brush alone fills one pixel less on the right and bottom: columns 1
  // to 4 of rows 1 to 3. Inverted corners give the same picture as ordered ones, and a
  // one-pixel-high rectangle is all outline.
  EXPECT_TRUE(Rectangle(canvas.dc(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
  EXPECT_EQ(canvas.Picture(kLegend), c.expected);
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(red);
}

// BLACK_PEN in a row stands for a red pen, so that outline and inside differ.
INSTANTIATE_TEST_SUITE_P(
    Draw, RectangleCases,
    ::testing::Values(
        RectangleCase{"pen and brush", BLACK_PEN, BLACK_BRUSH, {1, 1, 6, 5},
                      {"........", ".rrrrr..", ".r###r..", ".r###r..", ".rrrrr..", "........"}},
        RectangleCase{"inverted corners", BLACK_PEN, BLACK_BRUSH, {6, 5, 1, 1},
                      {"........", ".rrrrr..", ".r###r..", ".r###r..", ".rrrrr..", "........"}},
        RectangleCase{"null brush", BLACK_PEN, NULL_BRUSH, {1, 1, 6, 5},
                      {"........", ".rrrrr..", ".r...r..", ".r...r..", ".rrrrr..", "........"}},
        RectangleCase{"null pen", NULL_PEN, BLACK_BRUSH, {1, 1, 6, 5},
                      {"........", ".####...", ".####...", ".####...", "........", "........"}},
        RectangleCase{"neither", NULL_PEN, NULL_BRUSH, {1, 1, 6, 5},
                      {"........", "........", "........", "........", "........", "........"}},
        RectangleCase{"one pixel high: a rule", BLACK_PEN, BLACK_BRUSH, {2, 3, 7, 4},
                      {"........", "........", "........", "..rrrrr.", "........", "........"}},
        RectangleCase{"over the edges", BLACK_PEN, BLACK_BRUSH, {-2, 2, 20, 40},
                      {"........", "........", "rrrrrrrr", "########", "########", "########"}},
        RectangleCase{"huge", BLACK_PEN, BLACK_BRUSH, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                      {"########", "########", "########", "########", "########", "########"}},
        RectangleCase{"empty", BLACK_PEN, BLACK_BRUSH, {3, 3, 3, 5},
                      {"........", "........", "........", "........", "........", "........"}}),
    ByCaseName());

struct LineCase {
  const char* name;
  POINT from, to;
  Picture expected;  // 6 x 5
};

class LineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineCases, DrawsUpToTheEndPointWithoutIt) {
  const LineCase& c = GetParam();
  Canvas canvas(6, 5);
  POINT previous{};
  // Moving to (99, 99) first gives the previous position a known value, so the check on previous.x
  // proves that MoveToEx fills it in.
  MoveToEx(canvas.dc(), 99, 99, nullptr);
  EXPECT_TRUE(MoveToEx(canvas.dc(), c.from.x, c.from.y, &previous));
  EXPECT_EQ(previous.x, 99);
  // The line runs up to but not including the end point. "right" from (1, 1) to (5, 1) inks
  // columns 1 to 4. "left" from (5, 1) to (1, 1) inks columns 5 down to 2.
  EXPECT_TRUE(LineTo(canvas.dc(), c.to.x, c.to.y));
  EXPECT_EQ(canvas.Picture(kLegend), c.expected);
  // Moving again reads the current position, which LineTo leaves at the end point it did not ink.
  MoveToEx(canvas.dc(), 0, 0, &previous);
  EXPECT_EQ(previous.x, c.to.x) << "the line moves the current position to its end";
  EXPECT_EQ(previous.y, c.to.y);
}

// "shallow" from (0, 0) to (4, 2) inks (0, 0), (1, 1), (2, 1) and (3, 2). "a point" inks nothing
// because its only pixel is the end point. The far cases take coordinates near INT_MIN and INT_MAX
// and must still clip to the bitmap; the diagonal from -1e9 to 1e9 crosses (0, 0) through (4, 4).
INSTANTIATE_TEST_SUITE_P(
    Draw, LineCases,
    ::testing::Values(
        LineCase{"right", {1, 1}, {5, 1}, {"......", ".####.", "......", "......", "......"}},
        LineCase{"left", {5, 1}, {1, 1}, {"......", "..####", "......", "......", "......"}},
        LineCase{"down", {2, 0}, {2, 3}, {"..#...", "..#...", "..#...", "......", "......"}},
        LineCase{"diagonal", {0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#..", "......"}},
        LineCase{"shallow", {0, 0}, {4, 2}, {"#.....", ".##...", "...#..", "......", "......"}},
        LineCase{"up steep", {1, 4}, {3, 0}, {"......", "...#..", "..#...", "..#...", ".#...."}},
        LineCase{"a point", {3, 3}, {3, 3}, {"......", "......", "......", "......", "......"}},
        LineCase{"across from far away", {INT_MIN, 2}, {INT_MAX, 2},
                 {"......", "......", "######", "......", "......"}},
        LineCase{"far diagonal", {-1000000000, -1000000000}, {1000000000, 1000000000},
                 {"#.....", ".#....", "..#...", "...#..", "....#."}},
        LineCase{"far away, missing", {-2000000000, -5}, {2000000000, -7},
                 {"......", "......", "......", "......", "......"}}),
    ByCaseName());

// After the null-pen line the current position is (4, 1), though nothing was drawn. The black line
// from there to (4, 3) lies in column 4, one past the 4-pixel-wide bitmap. The last line back to
// (0, 3) inks columns 3, 2 and 1 of row 3 and leaves out its end point.
TEST(Draw, TheNullPenMovesWithoutDrawing) {
  Canvas canvas(4, 4);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  MoveToEx(canvas.dc(), 0, 1, nullptr);
  LineTo(canvas.dc(), 4, 1);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  LineTo(canvas.dc(), 4, 3);
  EXPECT_EQ(canvas.Picture(kLegend), (Picture{"....", "....", "....", "...."}))
      << "the black line runs in column 4, outside the bitmap";
  LineTo(canvas.dc(), 0, 3);
  EXPECT_EQ(canvas.Picture(kLegend), (Picture{"....", "....", "....", ".###"}));
}

TEST(Draw, PixelsInsideAreSetAndReadOutsideAreInvalid) {
  Canvas canvas(3, 2);
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {2, 1, true}, {3, 0, false}, {0, 2, false},
               {-1, 0, false}, {INT_MAX, INT_MAX, false}, {INT_MIN, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // SetPixel returns the colour it stored. 0x12345678 loses its top byte, so inside pixels read
    // back 0x345678. Outside points, including INT_MAX and INT_MIN coordinates, give CLR_INVALID
    // for both set and get. Only the two inside cases change a pixel, hence the count of 2 at the
    // end.
    COLORREF set = SetPixel(canvas.dc(), c.x, c.y, 0x12345678);
    if (!c.inside) {
      EXPECT_EQ(set, CLR_INVALID);
      EXPECT_EQ(GetPixel(canvas.dc(), c.x, c.y), CLR_INVALID);
      continue;
    }
    EXPECT_EQ(set, 0x345678u) << "the top byte of a colour is not a colour";
    EXPECT_EQ(GetPixel(canvas.dc(), c.x, c.y), 0x345678u);
  }
  EXPECT_EQ(canvas.Count(0x345678), 2);
}

// A source whose pixels say where they are: red x * 10, green y * 10.
COLORREF Marker(int x, int y) { return RGB(x * 10, y * 10, 100); }

// Gives every pixel its Marker colour, so a copied pixel still tells the position it came from.
void PaintMarkers(const Canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) SetPixel(c.dc(), x, y, Marker(x, y));
}

// sw == 0 picks BitBlt, otherwise StretchBlt with a source of sw x sh. Expected positions must be
// single digits, since the test reads them from characters 0 and 2 of strings such as "2,1".
struct BlitCase {
  const char* name;
  int x, y, w, h, sx, sy, sw, sh;  // sw == 0: BitBlt
  // Each destination pixel of the 4 x 4 target: the source pixel "x,y" it
  // shows, or "." where the white ground stays.
  std::vector<std::vector<const char*>> expected;
};

class BlitCases : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitCases, CopiesTheNearestSourcePixel) {
  const BlitCase& c = GetParam();
  Canvas source(4, 4), dest(4, 4);
  PaintMarkers(source);
  BOOL done = c.sw == 0 ? BitBlt(dest.dc(), c.x, c.y, c.w, c.h, source.dc(), c.sx, c.sy, SRCCOPY)
                        : StretchBlt(dest.dc(), c.x, c.y, c.w, c.h, source.dc(), c.sx, c.sy, c.sw,
                                     c.sh, SRCCOPY);
  EXPECT_TRUE(done);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << "destination " << x << "," << y);
      std::string want = c.expected[y][x];
      if (want == ".") {
        EXPECT_EQ(dest.At(x, y), kWhite);
        continue;
      }
      int sx = want[0] - '0', sy = want[2] - '0';
      EXPECT_EQ(dest.At(x, y), Marker(sx, sy)) << "want source " << want;
    }
  }
}

// "copy with offset" sends source (2, 1) to destination (1, 2) and source (3, 2) to (2, 3). In
// "shrink half" each destination pixel takes the source pixel under its scaled centre: column 0
// maps to 0.5 x 2 = 1 and column 1 to 1.5 x 2 = 3, hence "1,1" and "3,1". In "mirror", source x 4
// with width -4 reads columns 3, 2, 1, 0. In "source partly outside", only source (3, 0) exists in
// the 2 x 2 read from (3, -1), and it lands at (0, 1).
INSTANTIATE_TEST_SUITE_P(
    Draw, BlitCases,
    ::testing::Values(
        BlitCase{"copy with offset", 1, 2, 2, 2, 2, 1, 0, 0,
                 {{".", ".", ".", "."}, {".", ".", ".", "."}, {".", "2,1", "3,1", "."},
                  {".", "2,2", "3,2", "."}}},
        BlitCase{"copy over the destination edge", 3, 3, 4, 4, 0, 0, 0, 0,
                 {{".", ".", ".", "."}, {".", ".", ".", "."}, {".", ".", ".", "."},
                  {".", ".", ".", "0,0"}}},
        BlitCase{"source partly outside", 0, 0, 2, 2, 3, -1, 0, 0,
                 {{".", ".", ".", "."}, {"3,0", ".", ".", "."}, {".", ".", ".", "."},
                  {".", ".", ".", "."}}},
        BlitCase{"stretch double", 0, 0, 4, 4, 1, 1, 2, 2,
                 {{"1,1", "1,1", "2,1", "2,1"}, {"1,1", "1,1", "2,1", "2,1"},
                  {"1,2", "1,2", "2,2", "2,2"}, {"1,2", "1,2", "2,2", "2,2"}}},
        BlitCase{"shrink half", 0, 0, 2, 2, 0, 0, 4, 4,
                 {{"1,1", "3,1", ".", "."}, {"1,3", "3,3", ".", "."}, {".", ".", ".", "."},
                  {".", ".", ".", "."}}},
        BlitCase{"mirror", 0, 0, 4, 1, 4, 0, -4, 1,
                 {{"3,0", "2,0", "1,0", "0,0"}, {".", ".", ".", "."}, {".", ".", ".", "."},
                  {".", ".", ".", "."}}},
        BlitCase{"huge destination", INT_MIN / 2, 0, INT_MAX, 1, 0, 0, 1, 1,
                 {{"0,0", "0,0", "0,0", "0,0"}, {".", ".", ".", "."}, {".", ".", ".", "."},
                  {".", ".", ".", "."}}}),
    ByCaseName());

TEST(Draw, BlitWithinOneBitmapReadsBeforeItWrites) {
  Canvas canvas(4, 1);
  PaintMarkers(canvas);
  // Source and destination overlap, and each pixel x from 1 to 3 must get the marker of x - 1.
  // Copying left to right in place would spread Marker(0, 0) along the row, so this checks that
  // the source is read before it is overwritten.
  EXPECT_TRUE(BitBlt(canvas.dc(), 1, 0, 3, 1, canvas.dc(), 0, 0, SRCCOPY));
  for (int x = 1; x < 4; ++x) EXPECT_EQ(canvas.At(x, 0), Marker(x - 1, 0)) << x;
}

// An operation other than SRCCOPY, an unknown source context and a null destination each make the
// blit fail.
TEST(Draw, BlitRefusesOtherOperationsAndForeignContexts) {
  Canvas a(2, 2), b(2, 2);
  EXPECT_FALSE(BitBlt(a.dc(), 0, 0, 2, 2, b.dc(), 0, 0, 0x00EE0086));
  EXPECT_FALSE(BitBlt(a.dc(), 0, 0, 2, 2, reinterpret_cast<HDC>(0x40), 0, 0, SRCCOPY));
  EXPECT_FALSE(StretchBlt(nullptr, 0, 0, 2, 2, b.dc(), 0, 0, 1, 1, SRCCOPY));
}

TEST(Draw, TransparentBlitLeavesTheDestinationWhereTheSourceIsTheKey) {
  // Source row: red, key, blue, key; the destination is black, and the blit
  // lands one pixel in, so its last pixel falls outside.
  Canvas source(4, 1), dest(4, 2);
  constexpr COLORREF kKey = RGB(192, 192, 192);
  const COLORREF row[] = {kRed, kKey, kBlue, kKey};
  for (int x = 0; x < 4; ++x) SetPixel(source.dc(), x, 0, row[x]);
  RECT all{0, 0, 4, 2};
  FillRect(dest.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Destination (1, 1) turns red. (2, 1) gets a key pixel and stays black. (3, 1) turns blue. The
  // fourth source pixel would land at x 4, past the edge, and row 0 is never touched.
  EXPECT_TRUE(TransparentBlt(dest.dc(), 1, 1, 4, 1, source.dc(), 0, 0, 4, 1, kKey));
  EXPECT_EQ(dest.Picture(kLegend), Picture({"####", "#r#b"}));
  EXPECT_FALSE(TransparentBlt(dest.dc(), 0, 0, 1, 1, reinterpret_cast<HDC>(0x40), 0, 0, 1, 1, kKey));
}

// Every screen test starts on a 40 x 30 screen. TearDown resizes back to 240 x 320, the size the
// first test expects as the default, so later tests start from it.
class ScreenDrawing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ScreenResize(40, 30)); }
  void TearDown() override { ScreenResize(240, 320); }
};

// ScreenResize(0, 10) must fail and leave the width at 240. Pixel (240, 0) is one column past the
// last.
TEST_F(ScreenDrawing, TheScreenStartsWhiteAndTakesItsDefaultSizeBack) {
  ScreenResize(240, 320);
  EXPECT_EQ(TestScreenWidth(), 240);
  EXPECT_EQ(TestScreenHeight(), 320);
  for (POINT p : {POINT{0, 0}, POINT{239, 319}, POINT{120, 160}})
    EXPECT_EQ(TestScreenPixel(p.x, p.y), kWhite);
  EXPECT_EQ(TestScreenPixel(240, 0), CLR_INVALID);
  EXPECT_FALSE(ScreenResize(0, 10));
  EXPECT_EQ(TestScreenWidth(), 240);
}

// A context of no window draws on the whole screen. The huge fill is clipped to 40 x 30, blackens
// both corners and raises ScreenChanges. HORZRES follows the current 40-pixel width. A second
// ReleaseDC of the same handle returns 0. A window handle gets no context while no window-area
// procedure is set.
TEST_F(ScreenDrawing, GetDcOfNoWindowCoversTheScreen) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  uint64_t before = ScreenChanges();
  RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  FillRect(dc, &huge, GetStockObject(BLACK_BRUSH));
  EXPECT_GT(ScreenChanges(), before);
  EXPECT_EQ(TestScreenPixel(0, 0), kBlack);
  EXPECT_EQ(TestScreenPixel(39, 29), kBlack);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 40);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "released once only";
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x500)), nullptr) << "no window system yet";
}

// The area gives the context its origin and extent on the screen, here (10, 5) to (20, 12). The
// clip is in screen coordinates and cuts at x 18. So context (0, 0) is screen (10, 5), context (8,
// 0) is screen (18, 5) and reads CLR_INVALID, and the loop expects black only for x 10 to 17 and y
// 5 to 11, with red at (10, 5).
TEST_F(ScreenDrawing, AnAreaContextDrawsFromItsCornerAndStaysInside) {
  RECT area{10, 5, 20, 12};
  RECT clip{0, 0, 18, 30};
  HDC dc = CreateScreenDC(area, &clip);
  ASSERT_NE(dc, nullptr);
  RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  FillRect(dc, &huge, GetStockObject(BLACK_BRUSH));
  SetPixel(dc, 0, 0, kRed);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(dc, 8, 0), CLR_INVALID) << "clipped away";
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 10 && x < 18 && y >= 5 && y < 12;
      COLORREF want = x == 10 && y == 5 ? kRed : inside ? kBlack : kWhite;
      ASSERT_EQ(TestScreenPixel(x, y), want) << x << "," << y;
    }
  }
  RECT moved{0, 0, 2, 2};
  // The same context moves to the top-left 2 x 2 with no clip. Context (1, 1) is now screen (1,
  // 1), and (2, 2) falls outside the area.
  EXPECT_TRUE(SetScreenDCArea(dc, moved, nullptr));
  SetPixel(dc, 1, 1, kBlue);
  EXPECT_EQ(TestScreenPixel(1, 1), kBlue);
  EXPECT_EQ(SetPixel(dc, 2, 2, kBlue), CLR_INVALID);
  EXPECT_TRUE(DeleteDC(dc));
}

// The procedure supplies area {5, 6, 15, 16} and clip {0, 0, 12, 100} for one window and returns
// false for any other, so GetDC of another handle yields nullptr. Filling {0, 0, 10, 10} covers
// screen x 5 to 14 and y 6 to 15, clipped to x below 12. So (11, 15) turns black while (12, 6),
// (4, 6) and (5, 16) stay white. Clearing the procedure makes even the known window fail.
TEST_F(ScreenDrawing, GetDcOfAWindowAsksTheWindowSystemForItsArea) {
  SetWindowAreaProc([](HWND window, RECT* area, RECT* clip) {
    if (window != reinterpret_cast<HWND>(0x600)) return false;
    *area = {5, 6, 15, 16};
    *clip = {0, 0, 12, 100};
    return true;
  });
  HDC dc = GetDC(reinterpret_cast<HWND>(0x600));
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x700)), nullptr);
  RECT all{0, 0, 10, 10};
  FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(TestScreenPixel(5, 6), kBlack);
  EXPECT_EQ(TestScreenPixel(11, 15), kBlack);
  EXPECT_EQ(TestScreenPixel(12, 6), kWhite) << "clipped";
  EXPECT_EQ(TestScreenPixel(4, 6), kWhite);
  EXPECT_EQ(TestScreenPixel(5, 16), kWhite);
  EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(0x600), dc), 1);
  SetWindowAreaProc(nullptr);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x600)), nullptr);
}

// The context is taken on the 40 x 30 screen and used after the resize to 8 x 8. Its fill reaches
// (7, 7) and x 8 is outside, so its extent follows the new size.
TEST_F(ScreenDrawing, ContextsFollowTheScreenWhenItChangesSize) {
  HDC dc = GetDC(nullptr);
  ASSERT_TRUE(ScreenResize(8, 8));
  RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  FillRect(dc, &huge, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(TestScreenPixel(7, 7), kBlack);
  EXPECT_EQ(TestScreenPixel(8, 0), CLR_INVALID);
  ReleaseDC(nullptr, dc);
}

}  // namespace
