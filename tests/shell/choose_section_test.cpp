// The Choose Section dialog in the running reader: opened from the menu, the
// toolbar and Ctrl+D; groups opened by taps; a side tapped is the side shown;
// Done, OK and Cancel change nothing; bookmarks at the head; the scroll bar
// and the keys; a screen that changes size; full-screen mode.
#include <string>
#include <vector>

#include "index/index_list.h"
#include "index/index_test_support.h"
#include "reader_fixture.h"

namespace {

using indextest::LineOf;
using indextest::ShownIds;
using indextest::TopOf;

HWND Dialog() { return SectionDialog.dialog; }
IndexList* List() { return SectionDialog.list; }

// A point of the dialog's client area on the screen.
POINT OnScreen(int x, int y) {
  POINT p{x, y};
  ClientToScreen(Dialog(), &p);
  return p;
}

// Taps the first shown line of an entry, on its text.
void TapEntry(int id) {
  IndexList* list = List();
  int line = LineOf(list, id);
  ASSERT_GE(line, 0) << std::hex << id;
  const IndexLine& l = list->lines[line];
  POINT p = OnScreen(l.x + l.width / 2, TopOf(list, line) + l.height / 2);
  TestTap(p.x, p.y);
}

SCROLLINFO DialogBar() {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_POS;
  GetScrollInfo(Dialog(), SB_VERT, &info);
  return info;
}

// The scroll bar agrees with the list.
void ExpectBarFollows() {
  SCROLLINFO bar = DialogBar();
  EXPECT_EQ(bar.nMin, 0);
  EXPECT_EQ(bar.nMax, List()->maxTopLine);
  EXPECT_EQ(bar.nPos, List()->topLine);
}

// What an open dialog shows at first: the stored headers, the bookmark group
// when there are bookmarks, and the current side with the one after it.
void ExpectOpened(WORD side) {
  ASSERT_NE(Dialog(), nullptr);
  ASSERT_NE(List(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Dialog()));
  WCHAR title[32] = {};
  GetWindowTextW(Dialog(), title, 32);
  EXPECT_EQ(std::u16string(title), u"Choose Section");
  EXPECT_EQ(TestModalLoops(), std::vector<HWND>{Dialog()});
  EXPECT_EQ(GetActiveWindow(), Dialog());
  EXPECT_EQ(List()->topLine, 0);
  int line = LineOf(List(), 0x4000 | side);
  EXPECT_GE(line, 0) << "the current side is shown";
  ExpectBarFollows();
  // The settings' icons beside the lines: a closed group's plus box.
  int header = LineOf(List(), 0xBFFE);
  ASSERT_GE(header, 0);
  const IndexLine& h = List()->lines[header];
  POINT icon = OnScreen(h.x + h.width + 4, TopOf(List(), header) + (h.height - 9) / 2);
  std::vector<std::string> rows;
  for (int y = 0; y < 9; ++y) {
    std::string row;
    for (int x = 0; x < 9; ++x) row += TestScreenPixel(icon.x + x, icon.y + y) == RGB(0, 0, 0) ? '#' : '.';
    rows.push_back(row);
  }
  EXPECT_EQ(rows, indextest::kPlus);
  // Blue headers on white, in the client area.
  RECT client{};
  GetClientRect(Dialog(), &client);
  int blue = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = client.right / 2; x < client.right; ++x) {
      POINT p = OnScreen(x, y);
      blue += TestScreenPixel(p.x, p.y) == RGB(0, 0, 255);
    }
  EXPECT_GT(blue, 20);
}

// The reader's own state, to see that nothing changed.
struct Side {
  WORD article;
  WORD topLine;
  const BYTE* text;
  static Side Now() { return {CurrentArticle, MainView->topLine, MainView->text}; }
};

class ChooseSection_ : public Reader {
 protected:
  void TearDown() override {
    TaskbarWindow = nullptr;
    Reader::TearDown();
  }
  // The "Bookmarks" value as a start reads it.
  static void PutBookmarks(const std::vector<WORD>& marks) {
    std::vector<uint8_t> bytes;
    for (WORD m : marks) bytes.insert(bytes.end(), {static_cast<uint8_t>(m), static_cast<uint8_t>(m >> 8)});
    bytes.insert(bytes.end(), {0, 0});
    Put(SETTINGS_KEY, u"Bookmarks", REG_BINARY, bytes);
  }
};

RECT ButtonOnScreen(HWND bar, int index) {
  RECT r{};
  SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  POINT origin{0, 0};
  ClientToScreen(bar, &origin);
  return {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
}

void TapMiddle(const RECT& r) { TestTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace

// The menu's "&Index", the toolbar's index button and Ctrl+D open the dialog
// on the current side; Escape closes it and leaves the side as it was.
TEST_F(ChooseSection_, OpensFromTheMenuTheToolbarAndCtrlD) {
  struct Opener {
    const char* name;
    std::vector<Step> open;
  } openers[] = {
      {"menu", {[] { TapMiddle(ButtonOnScreen(MenuBarWindow, 0)); }, [] { ASSERT_TRUE(TestKey("I")); }}},
      {"toolbar", {[] { TapMiddle(ButtonOnScreen(MenuBarWindow, 3)); }}},
      {"Ctrl+D", {[] { ASSERT_TRUE(TestKey("Ctrl+D")); }}},
  };
  PutSetting(u"Lesson", 41);
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.name);
    std::vector<UINT> commands;
    Watch([&](HWND window, UINT message, WPARAM wParam, LPARAM) {
      if (window == MainWindow && MainWindow != nullptr && message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    });
    Side before{};
    std::vector<Step> steps = {[&] { before = Side::Now(); }};
    steps.insert(steps.end(), o.open.begin(), o.open.end());
    steps.push_back([] {
      ExpectOpened(41);
      // Side 41 is in the second group, which stays closed.
      EXPECT_EQ(ShownIds(List()), (std::vector<int>{0xBFFE, 0xBFFD, 0x4029, 0x402B, 0xBFFC, 0xBFFB, 0xBFFA, 0xBFF9}));
      ASSERT_TRUE(TestKey("VK_ESCAPE"));
    });
    steps.push_back([&] {
      EXPECT_EQ(Dialog(), nullptr);
      EXPECT_TRUE(TestModalLoops().empty());
      EXPECT_EQ(commands, std::vector<UINT>{IDM_INDEX});
      Side now = Side::Now();
      EXPECT_EQ(now.article, before.article);
      EXPECT_EQ(now.text, before.text) << "the side was not fetched again";
    });
    EXPECT_EQ(Run(steps), 0);
  }
}

// A tap on a closed group opens it without closing the dialog; a tap on one
// of its sides closes the dialog and shows that side from its top. Command
// 107, from no menu, does the same as 119.
TEST_F(ChooseSection_, OpenAGroupAndTapASide) {
  int shownBefore = 0;
  int code = Run({
      [] { MainView->topLine = 4; },
      [] { TestCommand(IDM_CHOOSE_SECTION); },
      [&] {
        ExpectOpened(1);
        shownBefore = List()->shownLines;
        // The index asked for again while it is up: one dialog at a time.
        IndexList* list = List();
        SendMessageW(MainWindow, WM_COMMAND, IDM_INDEX, 0);
        EXPECT_EQ(TestModalLoops().size(), 1u);
        EXPECT_EQ(List(), list);
        EXPECT_EQ(CurrentArticle, 1);
        TapEntry(0xBFFD);
      },
      [&] {
        ASSERT_NE(Dialog(), nullptr) << "a group tap keeps the dialog";
        EXPECT_EQ(List()->shownLines, shownBefore + 20);
        EXPECT_TRUE(List()->lines[LineOf(List(), 0xBFFD)].flags & IE_EXPANDED);
        ExpectBarFollows();
        EXPECT_GT(DialogBar().nMax, 0) << "the list is longer than the box now";
        TapEntry(0x4000 | 37);
      },
      [] {
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_EQ(CurrentArticle, 37);
        EXPECT_TRUE(Shows(MainView, 37));
        EXPECT_TRUE(Shows(CommentaryView, 38));
        EXPECT_EQ(MainView->topLine, 0);
        EXPECT_EQ(GetActiveWindow(), MainWindow);
      },
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(StoredNumber(u"Lesson"), 37);
}

// Done (the caption's OK), Enter, Escape and a tap on the current side's own
// entry close the dialog; the reader neither moves nor fetches the side again.
TEST_F(ChooseSection_, OkCancelAndTheCurrentSideChangeNothing) {
  struct Closer {
    const char* name;
    Step close;
  } closers[] = {
      {"Done", [] {
         RECT r{};
         GetWindowRect(Dialog(), &r);
         TestTap(r.right - 16, r.top + GetSystemMetrics(SM_CYCAPTION) / 2);
       }},
      {"Enter", [] { TestKey("VK_RETURN"); }},
      {"Escape", [] { TestKey("VK_ESCAPE"); }},
      {"the current side", [] { TapEntry(0x4000 | 7); }},
  };
  PutSetting(u"Lesson", 7);
  for (const Closer& c : closers) {
    SCOPED_TRACE(c.name);
    Side before{};
    int code = Run({
        [&] {
          MainView->topLine = 3;
          RepaintPanes(MainWindow, 0x1FF);
          before = Side::Now();
          TestCommand(IDM_INDEX);
        },
        [&] {
          ExpectOpened(7);
          c.close();
        },
        [&] {
          EXPECT_EQ(Dialog(), nullptr);
          Side now = Side::Now();
          EXPECT_EQ(now.article, 7);
          EXPECT_EQ(now.topLine, 3);
          EXPECT_EQ(now.text, before.text);
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// Bookmarks open the list with their group in front, expanded, in the order
// they were added; a bookmarked side is reached from there. Bookmarks that
// name no side are left out.
TEST_F(ChooseSection_, ABookmarkedSideFromTheBookmarkGroup) {
  PutBookmarks({9, 300, 0x4001, 151});
  int code = Run({
      [] { TestCommand(IDM_INDEX); },
      [] {
        ExpectOpened(1);
        std::vector<int> shown = ShownIds(List());
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 3), (std::vector<int>{0x8877, 0x4009, 0x4097}));
        EXPECT_TRUE(List()->lines[0].flags & IE_EXPANDED);
        TapEntry(0x4097);
      },
      [] {
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_EQ(CurrentArticle, 151);
        EXPECT_TRUE(Shows(MainView, 151));
        // The same side's entry in its own group stays hidden: reached once is enough.
        TestCommand(IDM_INDEX);
      },
      [] {
        ExpectOpened(151);
        int first = LineOf(List(), 0x4097);
        EXPECT_LT(first, LineOf(List(), 0xBFFE)) << "the bookmark's entry comes first";
        int own = -1;
        for (int i = first + 1; i < List()->lineCount; ++i)
          if (List()->lines[i].id == 0x4097) own = i;
        ASSERT_GT(own, first);
        EXPECT_FALSE(List()->lines[own].flags & IE_SHOWN) << "a bookmarked side is not revealed again";
        TestKey("VK_ESCAPE");
      },
  });
  EXPECT_EQ(code, 0);
}

// Keys, the dialog's scroll bar and the wheel move the list: the arrows and
// Page Up and Down a line, the bar's arrows a line, its page areas the lines
// painted last, its thumb to where it is dropped, the wheel three lines a
// notch; never above the top or below the last page.
TEST_F(ChooseSection_, KeysAndTheScrollBarMoveTheList) {
  enum Part { kUpArrow, kDownArrow, kAboveThumb, kBelowThumb };
  // The bar's parts on the screen: x, the arrows' and the thumb's tops, w.
  struct Bar {
    int x, top, bottom, thumb, w;
  };
  auto bar = [] {
    RECT client{};
    GetClientRect(Dialog(), &client);
    POINT top = OnScreen(client.right, 0), bottom = OnScreen(client.right, client.bottom);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    SCROLLINFO info = DialogBar();
    int track = bottom.y - top.y - 3 * w;  // between the arrows, less the thumb
    return Bar{top.x + w / 2, top.y, bottom.y, top.y + w + (info.nMax > 0 ? track * info.nPos / info.nMax : 0), w};
  };
  auto tapBar = [bar](Part part) {
    return [bar, part] {
      Bar b = bar();
      int y = part == kUpArrow ? b.top + b.w / 2
              : part == kDownArrow ? b.bottom - b.w / 2
              : part == kAboveThumb ? b.thumb - 2
                                    : b.thumb + b.w + 2;
      TestTap(b.x, y);
    };
  };
  auto dragThumb = [bar](int rows) {
    return [bar, rows] {
      Bar b = bar();
      int y = b.thumb + b.w / 2;
      TestInjectInput({InputEvent::kPress, b.x, y, 0, 0});
      for (int step = 1; step <= 4; ++step) TestInjectInput({InputEvent::kMove, b.x, y + rows * step / 4, 0, 0});
      TestInjectInput({InputEvent::kRelease, b.x, y + rows, 0, 0});
    };
  };
  // A turn of the wheel over the middle of the list: positive away from the user.
  auto wheel = [](int turn) {
    return [turn] {
      RECT client{};
      GetClientRect(Dialog(), &client);
      POINT p = OnScreen(client.right / 2, client.bottom / 2);
      TestWheel(p.x, p.y, turn);
    };
  };
  const int kLast = -1;  // the last page
  const int kPage = -2;  // the lines painted last
  struct Move {
    const char* name;
    int from;
    Step act;
    int to;  // or kLast; kPage: from + pageLines; -kPage: from - pageLines
  } moves[] = {
      {"Down", 0, [] { TestKey("VK_DOWN"); }, 1},
      {"Page Down", 0, [] { TestKey("VK_NEXT"); }, 1},
      {"Up", 5, [] { TestKey("VK_UP"); }, 4},
      {"Page Up", 5, [] { TestKey("VK_PRIOR"); }, 4},
      {"Up at the top", 0, [] { TestKey("VK_UP"); }, 0},
      {"Down at the end", kLast, [] { TestKey("VK_DOWN"); }, kLast},
      {"another key", 5, [] { TestKey("VK_HOME"); }, 5},
      {"bar's down arrow", 0, tapBar(kDownArrow), 1},
      {"bar's up arrow", 5, tapBar(kUpArrow), 4},
      {"bar's up arrow at the top", 0, tapBar(kUpArrow), 0},
      {"page area below the thumb", 0, tapBar(kBelowThumb), kPage},
      {"page area above the thumb", kLast, tapBar(kAboveThumb), -kPage},
      {"thumb dragged down", 0, dragThumb(1000), kLast},
      {"thumb dragged up", kLast, dragThumb(-1000), 0},
      {"wheel a notch towards the user", 0, wheel(-WHEEL_DELTA), 3},
      {"wheel a notch away", 7, wheel(WHEEL_DELTA), 4},
      {"wheel two notches away near the top", 5, wheel(2 * WHEEL_DELTA), 0},
      {"wheel a notch towards the user at the end", kLast, wheel(-WHEEL_DELTA), kLast},
  };
  std::vector<Step> steps = {
      [] { TestCommand(IDM_INDEX); },
      // Three groups opened, from the third up, so that each header stays where it is.
      [] { TapEntry(0xBFFC); },
      [] { TapEntry(0xBFFD); },
      [] { TapEntry(0xBFFE); },
      [] {
        ASSERT_NE(List(), nullptr);
        ASSERT_GT(List()->maxTopLine, 20);
        ASSERT_GT(List()->pageLines, 5);
      },
  };
  int start = 0, pageLines = 0;
  for (const Move& m : moves) {
    steps.push_back([&] {
      start = m.from == kLast ? List()->maxTopLine : m.from;
      ScrollIndex(List(), start - List()->topLine, 2, 1);
      UpdateIndexScrollBar();
      pageLines = List()->pageLines;
      m.act();
    });
    steps.push_back([&] {
      SCOPED_TRACE(m.name);
      ASSERT_NE(Dialog(), nullptr);
      int want = m.to == kLast ? List()->maxTopLine : m.to == kPage ? start + pageLines
                                                    : m.to == -kPage ? start - pageLines
                                                                     : m.to;
      EXPECT_EQ(List()->topLine, want);
      ExpectBarFollows();
    });
  }
  steps.push_back([] { TestKey("VK_ESCAPE"); });
  EXPECT_EQ(Run(steps), 0);
}

// The screen turns while the dialog is up: the dialog follows it, the list
// is laid out at the new width with its open groups still open, and the scroll
// bar follows the new list; and back. A dialog opened in a reader started on
// a larger screen fits it from the start.
TEST_F(ChooseSection_, AScreenThatChangesSizeWhileTheDialogIsUp) {
  std::vector<int> shown;
  auto expectFits = [&](int width) {
    RECT window{}, client{};
    GetWindowRect(Dialog(), &window);
    GetClientRect(Dialog(), &client);
    EXPECT_EQ(window.right - window.left, width);
    EXPECT_EQ(List()->width, client.right) << "the list has the whole client width";
    EXPECT_EQ(List()->height, client.bottom);
    EXPECT_EQ(ShownIds(List()), shown);
    EXPECT_TRUE(List()->lines[LineOf(List(), 0xBFFD)].flags & IE_EXPANDED);
    ExpectBarFollows();
    // Each header's text ends 13 pixels short of the list's right edge, with its icon between.
    const IndexLine& header = List()->lines[LineOf(List(), 0xBFFE)];
    EXPECT_EQ(header.x + header.width, List()->width - 13);
  };
  int code = Run({
      [] { TestCommand(IDM_INDEX); },
      [] { TapEntry(0xBFFD); },
      [&] {
        shown = ShownIds(List());
        ASSERT_TRUE(ResizeDeviceScreen(320, 240));
      },
      [&] {
        SCOPED_TRACE("landscape");
        expectFits(320);
        EXPECT_GT(List()->maxTopLine, 0) << "the list no longer fits";
        ASSERT_TRUE(ResizeDeviceScreen(240, 320));
      },
      [&] {
        SCOPED_TRACE("portrait again");
        expectFits(240);
        TestKey("VK_ESCAPE");
      },
  });
  EXPECT_EQ(code, 0);

  // A reader started on a larger screen (--screen 480x360).
  UseScreen(480, 360);
  code = Run({
      [] { TestCommand(IDM_INDEX); },
      [&] {
        SCOPED_TRACE("opened on a larger screen");
        ExpectOpened(1);
        TapEntry(0xBFFD);
      },
      [&] {
        shown = ShownIds(List());
        expectFits(480);
        TestKey("VK_ESCAPE");
      },
  });
  EXPECT_EQ(code, 0);
}

// The handheld set-up: with the full-screen switch off the shell is asked for
// a Done button and sizes the dialog below the taskbar; with it on no Done
// button is asked for, the dialog reaches the top of the screen and the
// taskbar stays hidden while it is up.
TEST_F(ChooseSection_, FullScreenModeStretchesTheDialogToTheTop) {
  for (DWORD full : {0u, 1u}) {
    SCOPED_TRACE(full);
    PutSwitch(u"FullScreen", full);
    int code = Run({
        [] { TestCommand(IDM_INDEX); },
        [&] {
          ExpectOpened(1);
          EXPECT_EQ(TestShellState().lastInitDialogFlags, full ? 30u : 31u);
          RECT r{};
          GetWindowRect(Dialog(), &r);
          EXPECT_EQ(r.left, 0);
          EXPECT_EQ(r.right, TestScreenWidth());
          EXPECT_EQ(r.bottom, TestScreenHeight());
          EXPECT_EQ(r.top, full ? 0 : 26);
          HWND taskbar = FindWindowW(u"HHTaskBar", u"");
          EXPECT_EQ(IsWindowVisible(taskbar) != FALSE, full == 0);
          TestKey("VK_ESCAPE");
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// Pictures of the dialog for the documentation (LUMORA_WRITE_DOCS=1): the
// index as it opens on side 41 with a bookmark, and with a group open.
TEST_F(ChooseSection_, PicturesForTheDocumentation) {
  PutSetting(u"Lesson", 41);
  PutBookmarks({41, 5});
  int code = Run({
      [] { TestCommand(IDM_INDEX); },
      [] {
        ExpectOpened(41);
        SaveForDocs("index-collapsed.png");
        TapEntry(0xBFFE);
      },
      [] {
        EXPECT_TRUE(List()->lines[LineOf(List(), 0xBFFE)].flags & IE_EXPANDED);
        SaveForDocs("index-expanded.png");
        TestKey("VK_ESCAPE");
      },
  });
  EXPECT_EQ(code, 0);
}

// A dialog whose list could not be made (no surface to draw on) ends as
// cancelled, and no message touches the missing list.
TEST(ChooseSectionProcedure, WithoutAListEveryMessageIsSafe) {
  SectionDialogState saved = SectionDialog;
  std::memset(&SectionDialog, 0, sizeof SectionDialog);
  SectionDialog.result = 7;
  HWND gone = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0));  // no window: no surface
  EXPECT_FALSE(ChooseSectionProc(gone, WM_INITDIALOG, 0, 0));
  EXPECT_EQ(SectionDialog.list, nullptr);
  EXPECT_EQ(SectionDialog.result, 0) << "closed as cancelled";
  ChooseSectionProc(gone, WM_SIZE, 0, MAKELPARAM(240, 200));
  ChooseSectionProc(gone, WM_PAINT, 0, 0);
  ChooseSectionProc(gone, WM_KEYDOWN, VK_DOWN, 0);
  ChooseSectionProc(gone, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  ChooseSectionProc(gone, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
  ChooseSectionProc(gone, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 10));
  EXPECT_EQ(SectionDialog.result, 0);
  ChooseSectionProc(gone, WM_DESTROY, 0, 0);
  EXPECT_EQ(SectionDialog.dialog, nullptr);
  SectionDialog = saved;
}
