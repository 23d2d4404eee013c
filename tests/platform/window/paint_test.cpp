// Painting: geometry, WM_PAINT when the queue is empty, clipping to the
// update rectangle, windows painted back to front, the caption and its OK
// button, and the window scroll bar.
#include <map>

#include "platform/controls.h"
#include "platform/gdi/screen.h"
#include "window_fixture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNavy = RGB(0, 0, 128);

// Fixture whose handler paints each window registered in colours with that colour and records the
// rectangle BeginPaint reported, so tests can check both the pixels and the clipping rectangle.
class PaintTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Only WM_PAINT for a registered window is handled here; every other message, and WM_PAINT for
    // unregistered windows, is left unhandled.
    handler = [this](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
      if (m != WM_PAINT || colours.find(h) == colours.end()) return 0;
      *handled = true;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      painted[h] = ps.rcPaint;
      // The fill covers far more than any window, so only the clipping of the paint context keeps
      // it inside the update rectangle; the clipping tests rely on this.
      RECT everything{-1000, -1000, 1000, 1000};
      HBRUSH brush = CreateSolidBrush(colours[h]);
      FillRect(dc, &everything, brush);
      DeleteObject(brush);
      EndPaint(h, &ps);
      return 0;
    };
  }
  // The colour is registered after creation; in the tests below the window is only painted later,
  // when Pump runs.
  HWND Painted(COLORREF colour, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, DWORD ex = 0) {
    HWND window = Make(u"Painted", style, x, y, w, h, parent, ex);
    colours[window] = colour;
    return window;
  }
  std::map<HWND, COLORREF> colours;
  std::map<HWND, RECT> painted;
};

// Expected screen rectangle and client size for a window created with CW_USEDEFAULT for every
// position and size.
struct GeometryCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  int screenWidth, screenHeight;
  RECT window;
  LONG clientWidth, clientHeight;
};

class Geometry : public WindowTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(Geometry, DefaultPlacement) {
  const GeometryCase& c = GetParam();
  // A width of 240 means the default screen is kept; any other width resizes the screen first.
  if (c.screenWidth != 240) {
    ScreenResize(c.screenWidth, c.screenHeight);
  }
  HWND parent = nullptr;
  // A child needs a parent; this one sits just below the 26-pixel taskbar.
  if (c.style & WS_CHILD) parent = Make(u"P", WS_VISIBLE, 0, 26, 100, 100);
  HWND h = CreateWindowExW(c.exStyle, u"Probe", u"", c.style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  RECT r, client;
  GetWindowRect(h, &r);
  GetClientRect(h, &client);
  EXPECT_EQ(r.left, c.window.left);
  EXPECT_EQ(r.top, c.window.top);
  EXPECT_EQ(r.right, c.window.right);
  EXPECT_EQ(r.bottom, c.window.bottom);
  EXPECT_EQ(client.right, c.clientWidth);
  EXPECT_EQ(client.bottom, c.clientHeight);
}

// Frame arithmetic, e.g. Caption: 240 - 2 border = 238 wide, 294 - 2 - 22 caption = 270 high;
// ClientEdge takes 2 per side (236 by 290); a child defaults to zero size at its parent's client
// origin.
const GeometryCase kGeometry[] = {
    {"Plain", WS_VISIBLE, WS_EX_WINDOWEDGE, 240, 320, {0, 26, 240, 320}, 240, 294},
    {"Caption", WS_VISIBLE | WS_CAPTION, 0, 240, 320, {0, 26, 240, 320}, 238, 270},
    {"Border", WS_VISIBLE | WS_BORDER, 0, 240, 320, {0, 26, 240, 320}, 238, 292},
    {"ClientEdge", WS_VISIBLE, WS_EX_CLIENTEDGE, 240, 320, {0, 26, 240, 320}, 236, 290},
    {"LargeScreen", WS_VISIBLE, 0, 480, 640, {0, 26, 480, 640}, 480, 614},
    {"Child", WS_CHILD | WS_VISIBLE, 0, 240, 320, {0, 26, 0, 26}, 0, 0},
};

// The case name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Windows, Geometry, ::testing::ValuesIn(kGeometry),
                         [](const ::testing::TestParamInfo<GeometryCase>& i) { return std::string(i.param.name); });

TEST_F(PaintTest, PaintComesWhenTheQueueIsEmptyAndIsClipped) {
  HWND a = Painted(kBlue, WS_VISIBLE, 0, 26, 240, 294);
  // A posted message is delivered before WM_PAINT, which only appears once the queue holds nothing
  // else.
  PostMessageW(a, WM_COMMAND, 9, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_COMMAND));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(m.hwnd, a);
  Pump();
  EXPECT_EQ(TestScreenPixel(120, 150), kBlue);
  // Painting validated the window, so no further WM_PAINT is pending.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));

  colours[a] = kRed;
  RECT part{10, 10, 50, 50};
  // The two invalid rectangles merge into their bounds, 10,10 to 60,60.
  InvalidateRect(a, &part, FALSE);
  RECT more{40, 40, 60, 60};
  InvalidateRect(a, &more, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(a, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.bottom, 60);
  Pump();
  EXPECT_EQ(painted[a].left, 10);
  EXPECT_EQ(painted[a].right, 60);
  // The window's client origin is at screen y 26, so client (10,10) is screen (10,36); (59,85) is
  // the last pixel inside and (60,86) the first outside.
  EXPECT_EQ(TestScreenPixel(10, 36), kRed);
  EXPECT_EQ(TestScreenPixel(59, 85), kRed);
  EXPECT_EQ(TestScreenPixel(60, 86), kBlue);
  EXPECT_EQ(TestScreenPixel(9, 36), kBlue);
  EXPECT_FALSE(GetUpdateRect(a, &update, FALSE));

  // Validating everything straight after invalidating leaves nothing to paint.
  InvalidateRect(a, nullptr, TRUE);
  ValidateRect(a, nullptr);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
}

// A is not registered in colours, so its paint is left to the default handling, which erases with
// the class brush, white here.
TEST_F(PaintTest, EraseFillsWithTheClassBrushAndValidateCuts) {
  HWND a = Make(u"A", WS_VISIBLE, 0, 26, 100, 100);
  Pump();
  HDC dc = GetDC(a);
  RECT all{0, 0, 100, 100};
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(a, dc);
  RECT part{0, 0, 100, 50};
  InvalidateRect(a, &part, TRUE);
  RECT top{0, 0, 100, 20};
  // Cutting the top 20 rows leaves an update rectangle from row 20 to 50; after painting, rows 0
  // to 19 keep the red, 20 to 49 are erased and 50 onwards were never invalid.
  ValidateRect(a, &top);
  RECT update;
  GetUpdateRect(a, &update, FALSE);
  EXPECT_EQ(update.top, 20);
  Pump();
  EXPECT_EQ(TestScreenPixel(50, 26 + 10), kRed);
  EXPECT_EQ(TestScreenPixel(50, 26 + 30), kWhite);
  EXPECT_EQ(TestScreenPixel(50, 26 + 60), kRed);
}

TEST_F(PaintTest, AProcedureThatNeverValidatesIsNotPaintedForEver) {
  int paints = 0;
  // This handler never calls BeginPaint, yet exactly one WM_PAINT must arrive, so the update
  // region is dropped after dispatch.
  handler = [&](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m == WM_PAINT) {
      ++paints;
      *handled = true;
    }
    return 0;
  };
  Make(u"A", WS_VISIBLE, 0, 26, 100, 100);
  Pump();
  EXPECT_EQ(paints, 1);
}

TEST_F(PaintTest, WindowsArePaintedBackToFront) {
  HWND below = Painted(kBlue, WS_VISIBLE, 0, 26, 150, 150);
  HWND child = Painted(kGreen, WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, below);
  HWND above = Painted(kRed, WS_VISIBLE | WS_POPUP, 100, 100, 100, 100);
  Pump();
  // (120,120) lies inside both the 150-pixel window below and the popup from 100 to 200.
  EXPECT_EQ(TestScreenPixel(120, 120), kRed);  // the overlap
  // The child spans client 10 to 30 of below, which is screen x 10 to 30, y 36 to 56.
  EXPECT_EQ(TestScreenPixel(20, 46), kGreen);
  EXPECT_EQ(TestScreenPixel(50, 50), kBlue);

  // A window that draws over everything has what lies above it painted again.
  HDC dc = GetDC(below);
  RECT all{0, 0, 150, 150};
  HBRUSH brush = CreateSolidBrush(kBlue);
  FillRect(dc, &all, brush);
  // Drawing through GetDC is not clipped by overlapping windows or children, so the popup and the
  // child are overwritten until the next Pump repaints them.
  EXPECT_EQ(TestScreenPixel(120, 120), kBlue);
  EXPECT_EQ(TestScreenPixel(20, 46), kBlue);
  Pump();
  EXPECT_EQ(TestScreenPixel(120, 120), kRed);
  EXPECT_EQ(TestScreenPixel(20, 46), kGreen);

  // The same context follows the window when it moves.
  MoveWindow(below, 0, 60, 150, 150, TRUE);
  Pump();
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // After the move the same context's origin is screen (0,60), so the fill starts there and the
  // row above stays white.
  EXPECT_EQ(TestScreenPixel(0, 60), kBlue);
  EXPECT_EQ(TestScreenPixel(0, 59), kWhite);
  ReleaseDC(below, dc);

  // Hiding the window above uncovers what it hid.
  ShowWindow(above, SW_HIDE);
  Pump();
  EXPECT_EQ(TestScreenPixel(120, 120), kBlue);
  // (190,190) was covered only by the popup, so hiding it leaves the white background.
  EXPECT_EQ(TestScreenPixel(190, 190), kWhite);
  DestroyWindow(below);
  Pump();
  EXPECT_EQ(TestScreenPixel(50, 100), kWhite);
  // Destroying a parent destroys its child too.
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(PaintTest, CaptionShowsTitleAndOkButtonSendsIdOk) {
  HWND d = Make(u"Choose Section", WS_POPUP | WS_VISIBLE | WS_CAPTION, 20, 60, 200, 150, nullptr,
                WS_EX_CAPTIONOKBTN);
  Pump();
  // Offsets from the window at (20,60): one black border pixel, a caption whose bottom row is 22
  // pixels down, and an OK button 26 pixels wide ending 4 pixels inside the right edge.
  EXPECT_EQ(TestScreenPixel(20, 60), RGB(0, 0, 0));            // the border
  EXPECT_EQ(TestScreenPixel(100, 60 + 22), kNavy);             // the caption's lower edge
  EXPECT_EQ(TestScreenPixel(20 + 200 - 4, 70), kWhite);        // right of the OK button
  EXPECT_EQ(TestScreenPixel(20 + 200 - 4 - 26, 70), kNavy);    // its frame
  int ink = 0;
  for (int x = 24; x < 120; ++x)
    for (int y = 62; y < 80; ++y) ink += TestScreenPixel(x, y) != kWhite;
  EXPECT_GT(ink, 20);  // the title

  struct Row {
    std::vector<InputEvent> events;
    bool command;
  };
  // The centre of the OK button: 13 pixels into its 26-pixel width and 11 into the 22-pixel
  // caption.
  const int okX = 20 + 200 - 4 - 13, okY = 60 + 11;
  // A command is sent only when both the press and the release land on the button, even if the
  // pointer leaves and returns in between.
  const Row rows[] = {
      {{{InputEvent::kPress, okX, okY}, {InputEvent::kRelease, okX, okY}}, true},
      {{{InputEvent::kPress, okX, okY}, {InputEvent::kMove, 100, 100}, {InputEvent::kRelease, 100, 100}}, false},
      {{{InputEvent::kPress, okX, okY}, {InputEvent::kMove, 100, 100}, {InputEvent::kMove, okX, okY},
        {InputEvent::kRelease, okX, okY}},
       true},
      {{{InputEvent::kPress, 60, 70}, {InputEvent::kRelease, okX, okY}}, false},
  };
  for (const Row& r : rows) {
    log.clear();
    for (const InputEvent& e : r.events) {
      TestInjectInput(e);
      Pump();
      // While the button is held it is drawn in its pressed colour.
      if (e.kind == InputEvent::kPress && e.x == okX) {
        EXPECT_EQ(TestScreenPixel(20 + 200 - 4 - 25, 65), RGB(0, 80, 200));  // pressed
      }
    }
    std::vector<std::string> trace = Trace({{d, "D"}});
    // IDOK is 1, so the OK button shows up as COMMAND(1) in the trace.
    bool sent = std::find(trace.begin(), trace.end(), "D:COMMAND(1)") != trace.end();
    EXPECT_EQ(sent, r.command);
    // Whatever the outcome, the button is back to its resting colour afterwards.
    EXPECT_EQ(TestScreenPixel(20 + 200 - 4 - 25, 65), kWhite);
  }
}

TEST_F(PaintTest, ScrollBarComesWithARangeOutsideTheClientArea) {
  HWND a = Painted(kBlue, WS_VISIBLE, 0, 26, 100, 100);
  Pump();
  std::vector<LPARAM> sizes;
  // The painting handler is kept so the wrappers below can chain to it.
  auto paint = handler;
  handler = [&](HWND h, UINT m, WPARAM w, LPARAM l, bool* handled) -> LRESULT {
    if (m == WM_SIZE) sizes.push_back(l);
    return paint(h, m, w, l, handled);
  };
  // Range 0 to 10, no page, position 3; SetScrollInfo returns the resulting position.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 10, 0, 3, 0};
  EXPECT_EQ(SetScrollInfo(a, SB_VERT, &si, TRUE), 3);
  // Showing the bar sends exactly one WM_SIZE, synchronously: the 13-pixel bar leaves a client
  // width of 100 - 13 = 87.
  EXPECT_EQ(sizes, std::vector<LPARAM>{MAKELPARAM(87, 100)});
  RECT client;
  GetClientRect(a, &client);
  EXPECT_EQ(client.right, 87);
  EXPECT_TRUE(GetWindowLongW(a, GWL_STYLE) & WS_VSCROLL);
  Pump();
  EXPECT_EQ(TestScreenPixel(80, 60), kBlue);
  // The bar is drawn in the strip x 87 to 100, in neither the client's colour nor the background.
  EXPECT_NE(TestScreenPixel(95, 60), kBlue);
  EXPECT_NE(TestScreenPixel(95, 60), kWhite);

  // A press on the bar reaches the window as a non-client press.
  std::vector<Seen> presses;
  handler = [&](HWND h, UINT m, WPARAM w, LPARAM l, bool* handled) -> LRESULT {
    if (m == WM_NCLBUTTONDOWN) {
      presses.push_back({h, m, w, l});
      *handled = true;
      return 0;
    }
    return paint(h, m, w, l, handled);
  };
  TestTap(93, 70);
  Pump();
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].wParam, static_cast<WPARAM>(HTVSCROLL));
  // The tap at screen (93,70) lies in the bar, so it comes as a non-client press with hit code
  // HTVSCROLL and the screen coordinates in lParam.
  EXPECT_EQ(presses[0].lParam, MAKELPARAM(93, 70));

  sizes.clear();
  handler = [&](HWND h, UINT m, WPARAM w, LPARAM l, bool* handled) -> LRESULT {
    if (m == WM_SIZE) sizes.push_back(l);
    return paint(h, m, w, l, handled);
  };
  // With nMin and nMax both 0 the range is empty, so the bar goes and the client width returns to
  // 100.
  si.nMax = 0;
  SetScrollInfo(a, SB_VERT, &si, TRUE);
  EXPECT_EQ(sizes, std::vector<LPARAM>{MAKELPARAM(100, 100)});
  Pump();
  EXPECT_EQ(TestScreenPixel(95, 60), kBlue);
}

TEST_F(PaintTest, ScrollInfoIsClampedAsThePlatformDoes) {
  struct Row {
    int min, max;
    UINT page;
    int pos;
    int wantMax;
    UINT wantPage;
    int wantPos;
    bool bar;
  };
  // Each row: requested min, max, page, pos, then expected max, page, pos and whether a bar shows;
  // e.g. page 4 on 0..10 caps pos at 10 - 4 + 1 = 7, page 20 is cut to the 11-value range, and max
  // below min is raised to min and hides the bar.
  const Row rows[] = {
      {0, 10, 0, 5, 10, 0, 5, true},    {0, 10, 0, 20, 10, 0, 10, true},  {0, 10, 0, -3, 10, 0, 0, true},
      {0, 10, 4, 9, 10, 4, 7, true},    {0, 10, 20, 5, 10, 11, 0, true},  {5, 2, 0, 9, 5, 0, 5, false},
      {-5, 5, 3, -10, 5, 3, -5, true},  {0, 0, 0, 4, 0, 0, 0, false},
  };
  HWND a = Make(u"A", WS_VISIBLE, 0, 26, 100, 100);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pos);
    SCROLLINFO si{sizeof si, SIF_ALL, r.min, r.max, r.page, r.pos, 0};
    EXPECT_EQ(SetScrollInfo(a, SB_VERT, &si, FALSE), r.wantPos);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(a, SB_VERT, &got));
    EXPECT_EQ(got.nMin, r.min);
    EXPECT_EQ(got.nMax, r.wantMax);
    EXPECT_EQ(got.nPage, r.wantPage);
    EXPECT_EQ(got.nPos, r.wantPos);
    RECT client;
    GetClientRect(a, &client);
    EXPECT_EQ(client.right, r.bar ? 87 : 100);
  }
  // Only the position: the range stays.
  SCROLLINFO pos{sizeof pos, SIF_POS, 0, 0, 0, 2, 0};
  SCROLLINFO range{sizeof range, SIF_RANGE | SIF_POS, 0, 10, 0, 0, 0};
  SetScrollInfo(a, SB_VERT, &range, FALSE);
  // With only SIF_POS the earlier 0 to 10 range stays, so 2 is accepted as it is.
  EXPECT_EQ(SetScrollInfo(a, SB_VERT, &pos, FALSE), 2);
  // The horizontal bar has no range, so the position is 0.
  EXPECT_EQ(SetScrollInfo(a, SB_HORZ, &pos, FALSE), 0);
  EXPECT_EQ(SetScrollInfo(a, SB_VERT, nullptr, FALSE), 0);
}

// For SB_CTL the request is sent to the control as SBM_SETSCROLLINFO or SBM_GETSCROLLINFO, and the
// control's reply is returned.
TEST_F(PaintTest, ScrollBarControlsGetTheRequestAsAMessage) {
  std::vector<UINT> messages;
  handler = [&](HWND, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m == SBM_SETSCROLLINFO || m == SBM_GETSCROLLINFO) {
      messages.push_back(m);
      *handled = true;
      return 42;
    }
    return 0;
  };
  HWND bar = Make(u"bar", 0, 0, 0, 13, 100);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 10, 0, 3, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 42);
  EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
  EXPECT_EQ(messages, (std::vector<UINT>{SBM_SETSCROLLINFO, SBM_GETSCROLLINFO}));
}

TEST_F(PaintTest, TaskbarShowsTheActiveTitle) {
  HWND taskbar = FindWindowW(u"HHTaskBar", u"");
  ASSERT_NE(taskbar, nullptr);
  RECT r;
  GetWindowRect(taskbar, &r);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 26);
  // Counts non-navy pixels in the taskbar's title area; zero means no title is drawn.
  auto ink = [] {
    int n = 0;
    for (int x = 30; x < 180; ++x)
      for (int y = 0; y < 26; ++y) n += TestScreenPixel(x, y) != kNavy;
    return n;
  };
  Pump();
  EXPECT_EQ(TestScreenPixel(120, 1), kNavy);
  EXPECT_EQ(ink(), 0);
  // Creating a visible top-level window makes it active, and the taskbar then draws its title.
  Make(u"Lumora", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  Pump();
  EXPECT_GT(ink(), 20);
  EXPECT_EQ(GetForegroundWindow(), FindWindowW(u"Probe", u"Lumora"));
  // The taskbar cannot be made the foreground window.
  EXPECT_FALSE(SetForegroundWindow(taskbar));
}

}  // namespace
