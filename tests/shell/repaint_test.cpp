// What the screen shows once a pop-up, a menu or a dialog has closed: the
// same pixels as a fresh paint of the same state.
#include <string>
#include <vector>

#include "reader_fixture.h"

namespace {

std::vector<COLORREF> WholeScreen() {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < TestScreenHeight(); ++y)
    for (int x = 0; x < TestScreenWidth(); ++x) pixels.push_back(TestScreenPixel(x, y));
  return pixels;
}

int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// A button of the menu bar, by its place on the bar.
void TapBarButton(int index) {
  RECT r{};
  ASSERT_TRUE(SendMessageW(MenuBarWindow, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(MenuBarWindow, &p);
  TestTap(p.x, p.y);
}

HWND OpenPopup() {
  HWND popup = FindWindowW(u"MenuPopup", nullptr);
  return popup != nullptr && IsWindowVisible(popup) ? popup : nullptr;
}

}  // namespace

// Each way in opens something over the panes (or changes the ratio), the way
// out closes it; the screen then must not change when everything is painted
// again from scratch.
TEST_F(Reader, AfterAPopUpClosesTheScreenEqualsAFreshPaint) {
  struct Row {
    const char* name;
    std::vector<Step> open;  // the last step leaves nothing open
    LONG ratio;              // BottomSection afterwards
  } rows[] = {
      {"ratio pop-up, 1/3 chosen",
       {[] { TapBarButton(1); },
        [] {
          ASSERT_NE(OpenPopup(), nullptr);
          TestKey("3");
        }},
       13},
      {"ratio pop-up, 1/4 chosen, then 1/2",
       {[] { TapBarButton(1); }, [] { TestKey("4"); }, [] { TapBarButton(1); }, [] { TestKey("2"); }},
       12},
      {"ratio command", {[] { TestCommand(IDM_RATIO_1_3); }}, 13},
      {"ratio pop-up, cancelled",
       {[] { TapBarButton(1); },
        [] {
          ASSERT_NE(OpenPopup(), nullptr);
          TestKey("ESCAPE");
        }},
       12},
      {"Go menu, cancelled",
       {[] { TapBarButton(0); },
        [] {
          ASSERT_NE(OpenPopup(), nullptr);
          TestKey("ESCAPE");
        }},
       12},
      {"About box",
       {[] { TestCommand(IDM_ABOUT); },
        [] {
          ASSERT_EQ(TestModalLoops().size(), 1u);
          TestKey("RETURN");
        }},
       12},
      {"message box",
       {[] { TestCommand(IDM_BOOKMARK); }, [] { TestCommand(IDM_BOOKMARK); },
        [] {
          ASSERT_EQ(TestMessageBoxes().size(), 1u);
          TestKey("RETURN");
        }},
       12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<COLORREF> closed;
    std::vector<Step> steps = r.open;
    steps.push_back([&] {
      EXPECT_EQ(OpenPopup(), nullptr);
      EXPECT_TRUE(TestModalLoops().empty());
      EXPECT_EQ(BottomSection, r.ratio);
      closed = WholeScreen();
      InvalidateRect(nullptr, nullptr, TRUE);
    });
    steps.push_back([&] { EXPECT_EQ(Differing(closed, WholeScreen()), 0); });
    EXPECT_EQ(Run(steps), 0);
    std::filesystem::remove(RegistryFile());
    UseRegistryFile();
  }
}

// A ratio chosen from its pop-up leaves the screen a later start shows with
// that ratio stored.
TEST_F(Reader, ARatioChosenLooksAsAStartWithIt) {
  std::vector<COLORREF> chosen, started;
  EXPECT_EQ(Run({[] { TapBarButton(1); }, [] { TestKey("3"); }, [&] { chosen = WholeScreen(); }}), 0);
  std::filesystem::remove(RegistryFile());
  UseRegistryFile();
  PutSetting(u"BottomSection", 13);
  EXPECT_EQ(Run({[&] { started = WholeScreen(); }}), 0);
  EXPECT_EQ(Differing(chosen, started), 0);
}
