// The Choose Font dialog in the running reader: what it shows and stores
// for the choices a reader makes, its layout on screens of other sizes, the
// first start, the choice reaching both panes and the registry, and a face
// list cut short by memory.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "reader_fixture.h"

namespace {

HWND FontDialogWindow() {
  HWND dialog = FindWindowW(u"Dialog", u"Choose Font");
  return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

std::u16string ItemText(HWND list, LRESULT index) {
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return u"";
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::vector<std::u16string> Items(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  std::vector<std::u16string> items;
  for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) items.push_back(ItemText(list, i));
  return items;
}

// The selected item's text; empty when nothing is selected.
std::u16string Selected(HWND dialog, int id) {
  HWND list = GetDlgItem(dialog, id);
  LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  return at < 0 ? u"" : ItemText(list, at);
}

// The checked letter-base button, 0 when none is; -1 when more than one is.
int CheckedBase(HWND dialog) {
  int checked = 0;
  for (int id : {IDC_BASE_97, IDC_BASE_224, IDC_BASE_5D0})
    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) checked = checked == 0 ? id : -1;
  return checked;
}

// The preview of a letter base: its 27 letters from the last down to the first.
std::u16string Letters(LONG base) {
  std::u16string letters;
  for (int k = 26; k >= 0; --k) letters.push_back(static_cast<char16_t>(static_cast<unsigned long>(base) + k));
  return letters;
}

std::u16string PreviewText(HWND dialog) {
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, IDC_FONT_PREVIEW, text, 64);
  return text;
}

// The font the preview draws in, as it was made.
LOGFONTW PreviewFont(HWND dialog) {
  LOGFONTW font{};
  auto handle = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDC_FONT_PREVIEW, WM_GETFONT, 0, 0));
  EXPECT_NE(handle, nullptr) << "the preview has no font of its own";
  GetObjectW(handle, sizeof font, &font);
  return font;
}

POINT Centre(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A tap on the item of a list that reads `text`, scrolled into view first.
void TapItem(HWND dialog, int id, const std::u16string& text) {
  HWND list = GetDlgItem(dialog, id);
  LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  ASSERT_GE(at, 0) << "the list has no such item";
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
  LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  POINT p{4, static_cast<LONG>((at - top) * height + height / 2)};
  ClientToScreen(list, &p);
  TestTap(p.x, p.y);
}

void TapControl(HWND dialog, int id) {
  POINT p = Centre(GetDlgItem(dialog, id));
  TestTap(p.x, p.y);
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The face a font made without a face name draws in.
std::string DefaultFace() {
  LOGFONTW font{};
  HFONT made = CreateFontIndirectW(&font);
  GetObjectW(made, sizeof font, &font);
  DeleteObject(made);
  return Narrow(font.lfFaceName);
}

struct StoredFont {
  const char16_t* face;
  LONG size;
  LONG base;
};

// One reader's visit to the dialog: what is stored, what the dialog shows
// when it opens, what the reader does there and what the dialog then shows,
// and the FontSpec after OK or Cancel.
struct Case {
  const char* name;
  StoredFont stored;
  int openChecked;
  LONG openLetters;
  std::vector<std::u16string> firstSizes;
  const char16_t* openSize;  // selected size, "" none
  const char16_t* chooseFace;
  const char16_t* chooseSize;
  int tapBase;
  int thenChecked;
  LONG thenLetters;
  bool lettersRewritten;  // by the choice: the preview's text or the buttons were set again
  const char16_t* previewFace;
  LONG previewHeight;
  bool ok;
  StoredFont result;
};

// Faces the rows rely on: DejaVu Sans Mono lacks the Hebrew letters, the
// other faces have them.
const Case kCases[] = {
    {"base 224, a Hebrew face chosen: 5D0 and its letters",
     {u"DejaVu Sans Mono", 0, 224}, IDC_BASE_224, 224, {u"10", u"11"}, u"",
     u"Frank Ruehl CLM", nullptr, 0,
     IDC_BASE_5D0, 1488, true, u"Frank Ruehl CLM", 0,
     true, {u"Frank Ruehl CLM", 0, 1488}},
    {"base 97, a Hebrew face chosen: 5D0 and its letters",
     {u"DejaVu Sans Mono", 0, 97}, 0, 97, {u"10", u"11"}, u"",
     u"David CLM", nullptr, 0,
     IDC_BASE_5D0, 1488, true, u"David CLM", 0,
     true, {u"David CLM", 0, 1488}},
    {"5D0 already checked, a Hebrew face chosen: only the preview's font changes",
     {u"DejaVu Sans Mono", 0, 1488}, IDC_BASE_5D0, 1488, {u"10", u"11"}, u"",
     u"David CLM", nullptr, 0,
     IDC_BASE_5D0, 1488, false, u"David CLM", 0,
     true, {u"David CLM", 0, 1488}},
    {"base 224 with a Hebrew face: 5D0 from the opening, 224 tapped back",
     {u"David CLM", 0, 224}, IDC_BASE_5D0, 1488, {u"10", u"11"}, u"",
     u"DejaVu Sans Mono", nullptr, IDC_BASE_224,
     IDC_BASE_224, 224, false, u"DejaVu Sans Mono", 0,
     true, {u"DejaVu Sans Mono", 0, 224}},
    {"size 8: listed first and selected",
     {u"DejaVu Sans", 8, 1488}, IDC_BASE_5D0, 1488, {u"8", u"10", u"11"}, u"8",
     nullptr, nullptr, 0,
     IDC_BASE_5D0, 1488, false, u"DejaVu Sans", 8,
     true, {u"DejaVu Sans", 8, 1488}},
    {"size 13: nothing selected, OK keeps it",
     {u"DejaVu Sans", 13, 1488}, IDC_BASE_5D0, 1488, {u"10", u"11"}, u"",
     nullptr, nullptr, 0,
     IDC_BASE_5D0, 1488, false, u"DejaVu Sans", 0,
     true, {u"DejaVu Sans", 13, 1488}},
    {"size 0: nothing selected until a size is chosen",
     {u"DejaVu Sans", 0, 1488}, IDC_BASE_5D0, 1488, {u"10", u"11"}, u"",
     nullptr, u"16", 0,
     IDC_BASE_5D0, 1488, false, u"DejaVu Sans", 16,
     true, {u"DejaVu Sans", 16, 1488}},
    {"a character height keeps its sign",
     {u"DejaVu Sans", -12, 1488}, IDC_BASE_5D0, 1488, {u"-12", u"10"}, u"-12",
     nullptr, nullptr, 0,
     IDC_BASE_5D0, 1488, false, u"DejaVu Sans", -12,
     true, {u"DejaVu Sans", -12, 1488}},
    {"base 97: no button, the Latin letters, OK keeps it",
     {u"DejaVu Sans Mono", 20, 97}, 0, 97, {u"10", u"11"}, u"20",
     nullptr, u"24", 0,
     0, 97, false, u"DejaVu Sans Mono", 24,
     true, {u"DejaVu Sans Mono", 24, 97}},
    {"Cancel keeps everything but a base of 0",
     {u"DejaVu Sans Mono", 12, 0}, IDC_BASE_5D0, 1488, {u"10", u"11"}, u"12",
     u"David CLM", u"20", IDC_BASE_224,
     IDC_BASE_224, 224, false, u"David CLM", 20,
     false, {u"DejaVu Sans Mono", 12, 1488}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FontDialogCase : public Reader, public ::testing::WithParamInterface<Case> {};

TEST_P(FontDialogCase, ShowsAndStoresTheChoice) {
  const Case& c = GetParam();
  Put(SETTINGS_KEY, u"FontName", REG_SZ, Text(c.stored.face));
  PutSetting(u"FontSize", static_cast<DWORD>(c.stored.size));
  PutSetting(u"FontAsciiBase", static_cast<DWORD>(c.stored.base));
  HWND preview = nullptr;
  int rewrites = 0;
  Watch([&](HWND window, UINT message, WPARAM, LPARAM) {
    if ((window == preview && message == WM_SETTEXT) || message == BM_SETCHECK) ++rewrites;
  });
  struct FontSpec before{};
  std::vector<Step> steps = {
      [&] {
        before = FontSpec;
        TestCommand(IDM_FONT);
      },
      [&] {
        HWND d = FontDialogWindow();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(GetDlgItem(d, IDC_BASE_97), nullptr) << "the template has no button for 97";
        EXPECT_EQ(CheckedBase(d), c.openChecked);
        EXPECT_EQ(PreviewText(d), Letters(c.openLetters));
        EXPECT_EQ(FontSpec.letterBase, c.stored.base != 0 ? c.stored.base : 1488)
            << "only a base of 0 changes as the dialog opens, to 1488";
        EXPECT_EQ(Narrow(Selected(d, IDC_FONT_FACES)), Narrow(c.stored.face));
        std::vector<std::u16string> sizes = Items(d, IDC_FONT_SIZES);
        sizes.resize(std::min(sizes.size(), c.firstSizes.size()));
        EXPECT_EQ(sizes, c.firstSizes);
        EXPECT_EQ(Narrow(Selected(d, IDC_FONT_SIZES)), Narrow(c.openSize));
        preview = GetDlgItem(d, IDC_FONT_PREVIEW);
        rewrites = 0;
        if (c.chooseFace != nullptr) TapItem(d, IDC_FONT_FACES, c.chooseFace);
      },
      [&] {
        HWND d = FontDialogWindow();
        ASSERT_NE(d, nullptr);
        if (c.chooseSize != nullptr) TapItem(d, IDC_FONT_SIZES, c.chooseSize);
      },
      [&] {
        HWND d = FontDialogWindow();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(rewrites > 0, c.lettersRewritten);
        if (c.tapBase != 0) TapControl(d, c.tapBase);
      },
      [&] {
        HWND d = FontDialogWindow();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(CheckedBase(d), c.thenChecked);
        EXPECT_EQ(PreviewText(d), Letters(c.thenLetters));
        LOGFONTW font = PreviewFont(d);
        EXPECT_EQ(Narrow(font.lfFaceName), Narrow(c.previewFace));
        EXPECT_EQ(font.lfHeight, c.previewHeight);
        EXPECT_EQ(std::memcmp(FontSpec.faceName, before.faceName, sizeof before.faceName), 0)
            << "the stored font changes only on OK";
        EXPECT_EQ(FontSpec.size, before.size);
        TestKey(c.ok ? "RETURN" : "ESCAPE");
      },
      [&] {
        EXPECT_EQ(FontDialogWindow(), nullptr);
        EXPECT_EQ(Narrow(FontSpec.faceName), Narrow(c.result.face));
        EXPECT_EQ(FontSpec.size, c.result.size);
        EXPECT_EQ(FontSpec.letterBase, c.result.base);
        if (c.ok) {
          EXPECT_EQ(std::memcmp(&MainView->fontSpec, &FontSpec, sizeof FontSpec), 0) << "OK applies the choice";
          EXPECT_EQ(std::memcmp(&CommentaryView->fontSpec, &FontSpec, sizeof FontSpec), 0);
        } else {
          EXPECT_EQ(Narrow(MainView->fontSpec.faceName), Narrow(c.stored.face)) << "Cancel applies nothing";
        }
      },
  };
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(StoredBytes(u"FontName"), Text(c.result.face));
  EXPECT_EQ(StoredNumber(u"FontSize"), static_cast<DWORD>(c.result.size));
  EXPECT_EQ(StoredNumber(u"FontAsciiBase"), c.result.base);
}

INSTANTIATE_TEST_SUITE_P(Choices, FontDialogCase, ::testing::ValuesIn(kCases), ByCaseName());

RECT InDialog(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ScreenToClient(dialog, &corners[0]);
  ScreenToClient(dialog, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// Every control where the last WM_SIZE put it: the faces over the left two
// thirds of the upper two thirds, the base buttons over the sizes in the
// right third, the preview across the lower third; none overlapping.
void ExpectLaidOut(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  int W = client.right - 14, H = client.bottom - 14, c = 2 * W / 3, r = 2 * H / 3;
  struct Place {
    int id;
    RECT box;
  } places[] = {
      {IDC_FONT_FACES, {7, 7, c, r}},           {IDC_FONT_SIZES, {c + 7, 59, W + 7, r}},
      {IDC_FONT_PREVIEW, {7, r, W + 7, H}},     {IDC_BASE_224, {c + 7, 24, W + 7, 34}},
      {IDC_BASE_5D0, {c + 7, 41, W + 7, 51}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.id);
    RECT got = InDialog(dialog, GetDlgItem(dialog, p.id));
    EXPECT_EQ(Show(got), Show(p.box));
    EXPECT_TRUE(got.left >= 0 && got.top >= 0 && got.right <= client.right && got.bottom <= client.bottom);
    EXPECT_LT(got.left, got.right);
    EXPECT_LT(got.top, got.bottom);
    for (const Place& q : places) {
      if (q.id == p.id) continue;
      EXPECT_FALSE(p.box.left < q.box.right && q.box.left < p.box.right && p.box.top < q.box.bottom &&
                   q.box.top < p.box.bottom)
          << "overlaps " << q.id;
    }
  }
}

// The dialog fills the screen below the taskbar (in full-screen mode, the
// whole screen) and lays its controls out for it, again when the screen
// turns while it is open.
TEST_F(Reader, FontDialogLaysItsControlsOutForTheScreen) {
  struct Row {
    const char* name;
    int width, height;
    bool fullScreen;
  } rows[] = {
      {"the device's screen", 240, 320, false},
      {"a wide screen", 320, 240, false},
      {"a large screen", 480, 640, false},
      {"full-screen mode", 240, 320, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UseScreen(row.width, row.height);
    PutSwitch(u"FullScreen", row.fullScreen ? 1 : 0);
    int top = row.fullScreen ? 0 : 26;
    int code = Run({
        [&] { TestCommand(IDM_FONT); },
        [&] {
          HWND d = FontDialogWindow();
          ASSERT_NE(d, nullptr);
          RECT outer{};
          GetWindowRect(d, &outer);
          EXPECT_EQ(Show(outer), Show({0, top, row.width, row.height}));
          ExpectLaidOut(d);
          HWND taskbar = FindWindowW(u"HHTaskBar", u"");
          EXPECT_EQ(IsWindowVisible(taskbar) != FALSE, !row.fullScreen);
          if (row.fullScreen) {
            // Whatever showed the taskbar, the dialog hides it again when it
            // comes back to the front.
            ShowWindow(taskbar, SW_SHOW);
            SendMessageW(d, WM_ACTIVATE, WA_INACTIVE, 0);
            EXPECT_TRUE(IsWindowVisible(taskbar));
            SendMessageW(d, WM_ACTIVATE, WA_ACTIVE, 0);
            EXPECT_FALSE(IsWindowVisible(taskbar));
          }
          ASSERT_TRUE(ResizeDeviceScreen(row.height, row.width));
        },
        [&] {
          HWND d = FontDialogWindow();
          ASSERT_NE(d, nullptr);
          RECT outer{};
          GetWindowRect(d, &outer);
          EXPECT_EQ(outer.right, row.height) << "the dialog follows the turned screen";
          ExpectLaidOut(d);
          TestKey("ESCAPE");
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// The first start asks once; the face and size chosen there reach both
// panes' fonts and the registry, and the next start does not ask again.
TEST_F(Reader, TheFaceChosenAtTheFirstStartIsKept) {
  FirstStart();
  int code = Run({
      [&] {
        HWND d = FontDialogWindow();
        ASSERT_NE(d, nullptr) << "no font dialog at the first start";
        EXPECT_EQ(GetParent(d), MainWindow);
        TapItem(d, IDC_FONT_FACES, u"David CLM");
      },
      [&] { TapItem(FontDialogWindow(), IDC_FONT_SIZES, u"16"); },
      [&] {
        HWND d = FontDialogWindow();
        LOGFONTW font = PreviewFont(d);
        EXPECT_EQ(Narrow(font.lfFaceName), "David CLM");
        EXPECT_EQ(font.lfHeight, 16);
        TestKey("RETURN");
      },
      [&] {
        EXPECT_EQ(FontDialogWindow(), nullptr);
        EXPECT_EQ(Narrow(FontSpec.faceName), "David CLM");
        EXPECT_EQ(FontSpec.size, 16);
        for (ArticleView* view : {MainView, CommentaryView}) {
          EXPECT_EQ(Narrow(view->fontSpec.faceName), "David CLM");
          EXPECT_EQ(view->fontSpec.size, 16);
          ASSERT_NE(view->fontSlots, nullptr) << "the pane drew nothing";
          for (FontSlot* slot = view->fontSlots; slot != nullptr; slot = slot->next) {
            LOGFONTW font{};
            ASSERT_NE(GetObjectW(slot->font, sizeof font, &font), 0);
            EXPECT_EQ(Narrow(font.lfFaceName), "David CLM");
          }
        }
      },
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(StoredBytes(u"FontName"), Text(u"David CLM"));
  EXPECT_EQ(StoredNumber(u"FontSize"), 16);

  code = Run({[&] {
    EXPECT_EQ(FontDialogWindow(), nullptr) << "a second start asks again";
    EXPECT_EQ(Narrow(MainView->fontSpec.faceName), "David CLM");
    EXPECT_EQ(MainView->fontSpec.size, 16);
  }});
  EXPECT_EQ(code, 0);
}

// At the first start no face is selected, so the preview draws in the
// default face; Cancel and OK alike then leave the face unchosen, give both
// panes the FontSpec with the letter base the dialog set as it opened, and
// the next start asks again.
TEST_F(Reader, NoFaceChosenAtTheFirstStartAsksAgain) {
  for (const char* key : {"ESCAPE", "RETURN"}) {
    SCOPED_TRACE(key);
    FirstStart();
    PutSetting(u"FontAsciiBase", 0);
    PutSetting(u"FontSize", 14);
    int code = Run({
        [&] {
          HWND d = FontDialogWindow();
          ASSERT_NE(d, nullptr);
          EXPECT_EQ(MainView->fontSpec.letterBase, 0) << "the panes were made before the dialog";
          EXPECT_EQ(Narrow(Selected(d, IDC_FONT_FACES)), "") << "an empty face name selects no face";
          EXPECT_EQ(Narrow(PreviewFont(d).lfFaceName), DefaultFace()) << "the preview is not in the default face";
          TestKey(key);
        },
        [&] {
          EXPECT_EQ(FontSpec.letterBase, 1488);
          EXPECT_EQ(FontSpec.size, 14);
          EXPECT_EQ(FontSpec.faceName[0], 0);
          EXPECT_EQ(std::memcmp(&MainView->fontSpec, &FontSpec, sizeof FontSpec), 0);
          EXPECT_EQ(std::memcmp(&CommentaryView->fontSpec, &FontSpec, sizeof FontSpec), 0);
        },
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(StoredNumber(u"FontAsciiBase"), 1488);
    EXPECT_EQ(StoredBytes(u"FontName"), std::vector<uint8_t>{}) << "no face was chosen";

    code = Run({[&] {
      ASSERT_NE(FontDialogWindow(), nullptr) << "the next start does not ask for a face";
      TestKey("ESCAPE");
    }});
    EXPECT_EQ(code, 0);
  }
}

// Ctrl+F and the toolbar's font button: the face chosen changes the text of
// both panes in one step.
TEST_F(Reader, ANewFaceChangesBothPanesAtOnce) {
  struct Visit {
    const char* how;
    std::function<void()> open;
    const char16_t* face;
  };
  const Visit visits[] = {
      {"Ctrl+F", [] { TestKey("Ctrl+F"); }, u"DejaVu Sans"},
      {"the toolbar's font button",
       [] {
         // The bar's buttons: the two menus, then the six tools; the font is the fourth.
         LRESULT count = SendMessageW(MenuBarWindow, TB_BUTTONCOUNT, 0, 0);
         RECT r{};
         SendMessageW(MenuBarWindow, TB_GETITEMRECT, static_cast<WPARAM>(count - 6 + 3), reinterpret_cast<LPARAM>(&r));
         POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
         ClientToScreen(MenuBarWindow, &p);
         TestTap(p.x, p.y);
       },
       u"Frank Ruehl CLM"},
  };
  uint64_t mainBefore = 0, lowerBefore = 0;
  std::vector<Step> steps;
  for (const Visit& v : visits) {
    steps.push_back([&] {
      mainBefore = Digest(ViewRect(MainView));
      lowerBefore = Digest(ViewRect(CommentaryView));
      v.open();
    });
    steps.push_back([&] {
      SCOPED_TRACE(v.how);
      HWND d = FontDialogWindow();
      ASSERT_NE(d, nullptr);
      TapItem(d, IDC_FONT_FACES, v.face);
    });
    steps.push_back([&] { TestKey("RETURN"); });
    steps.push_back([&] {
      SCOPED_TRACE(v.how);
      EXPECT_EQ(FontDialogWindow(), nullptr);
      EXPECT_EQ(Narrow(MainView->fontSpec.faceName), Narrow(v.face));
      EXPECT_EQ(Narrow(CommentaryView->fontSpec.faceName), Narrow(v.face));
      EXPECT_NE(Digest(ViewRect(MainView)), mainBefore) << "the upper pane kept its face";
      EXPECT_NE(Digest(ViewRect(CommentaryView)), lowerBefore) << "the lower pane kept its face";
    });
  }
  EXPECT_EQ(Run(steps), 0);
  EXPECT_EQ(StoredBytes(u"FontName"), Text(u"Frank Ruehl CLM"));
}

// Without memory for the first block of faces the list stays empty; the
// sizes, the buttons and OK still work, and the stored face stays.
TEST_F(Reader, FontDialogWorksWithoutItsFaceList) {
  int code = Run({
      [&] {
        TestFailAllocationAt(1);
        TestCommand(IDM_FONT);
      },
      [&] {
        TestFailAllocationAt(0);
        HWND d = FontDialogWindow();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(FontDialog.faces, nullptr);
        EXPECT_TRUE(Items(d, IDC_FONT_FACES).empty());
        TapItem(d, IDC_FONT_SIZES, u"18");
      },
      [&] { TapControl(FontDialogWindow(), IDC_BASE_224); },
      [&] {
        HWND d = FontDialogWindow();
        EXPECT_EQ(PreviewText(d), Letters(224));
        EXPECT_EQ(PreviewFont(d).lfHeight, 18);
        TestKey("RETURN");
      },
      [&] {
        EXPECT_EQ(Narrow(FontSpec.faceName), Narrow(kFaceChosenBefore));
        EXPECT_EQ(FontSpec.size, 18);
        EXPECT_EQ(FontSpec.letterBase, 224);
      },
  });
  EXPECT_EQ(code, 0);
}

// A size no font can have and a letter base past the 16-bit letters, as a
// damaged registry may give them: the preview keeps the dialog's font and
// wraps the letters, and a size chosen then is what OK stores.
TEST_F(Reader, FontDialogBearsValuesNoFontCanShow) {
  const LONG base = 0x7FFF0100;  // shows as U+0100 to U+011A
  int code = Run({
      [&] {
        std::copy_n(u"DejaVu Sans Mono", 17, FontSpec.faceName);  // a face without the Hebrew letters
        FontSpec.size = -100000;  // listed, being below 10
        FontSpec.letterBase = base;
        TestCommand(IDM_FONT);
      },
      [&] {
        HWND d = FontDialogWindow();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(PreviewText(d), Letters(0x100));
        EXPECT_EQ(CheckedBase(d), 0);
        EXPECT_EQ(Narrow(Selected(d, IDC_FONT_SIZES)), "-100000");
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_FONT_PREVIEW, WM_GETFONT, 0, 0), SendMessageW(d, WM_GETFONT, 0, 0))
            << "the preview is back in the dialog's font";
        TapItem(d, IDC_FONT_SIZES, u"16");
      },
      [&] {
        EXPECT_EQ(PreviewFont(FontDialogWindow()).lfHeight, 16);
        TapItem(FontDialogWindow(), IDC_FONT_SIZES, u"-100000");
      },
      [&] {
        HWND d = FontDialogWindow();
        EXPECT_EQ(SendDlgItemMessageW(d, IDC_FONT_PREVIEW, WM_GETFONT, 0, 0), SendMessageW(d, WM_GETFONT, 0, 0))
            << "the preview kept a font that is gone";
        TapItem(d, IDC_FONT_SIZES, u"16");
      },
      [&] { TestKey("RETURN"); },
      [&] {
        EXPECT_EQ(FontSpec.size, 16);
        EXPECT_EQ(FontSpec.letterBase, base);
        EXPECT_EQ(MainView->fontSpec.size, 16);
      },
  });
  EXPECT_EQ(code, 0);
}

LOGFONTW Face(int n) {
  LOGFONTW font{};
  std::u16string name = u"Face " + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) +
                        std::u16string(1, static_cast<char16_t>(u'a' + n / 26));
  std::copy(name.begin(), name.end(), font.lfFaceName);
  return font;
}

// Face records come 25 to a block; a block that cannot be had ends the
// enumeration with the faces found so far, and every block goes back.
TEST(FaceList, RecordsComeInBlocksAndAFailedBlockEndsTheList) {
  struct Row {
    int offered;
    unsigned long failAt;  // the allocation that fails, 0 none
    int listed;
    int blocks;
  } rows[] = {{1, 0, 1, 1}, {25, 0, 25, 1}, {26, 0, 26, 2}, {60, 0, 60, 3},
              {10, 1, 0, 0}, {40, 2, 25, 1}, {80, 3, 50, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.offered << " faces, allocation " << row.failAt << " fails");
    long live = TestLiveAllocations();
    ResetFaceList();
    TestFailAllocationAt(row.failAt);
    int answered = 1, calls = 0;
    for (int n = 0; n < row.offered && answered != 0; ++n, ++calls) {
      LOGFONTW face = Face(n);
      TEXTMETRICW metrics{};
      metrics.tmCharSet = n % 2 == 0 ? HEBREW_CHARSET : ANSI_CHARSET;
      answered = AddFaceRecord(&face, &metrics, TRUETYPE_FONTTYPE, 0);
    }
    TestFailAllocationAt(0);
    EXPECT_EQ(calls, row.failAt != 0 ? row.listed + 1 : row.offered) << "the enumeration went on after a 0";
    int listed = 0, blocks = 0;
    for (const FaceRecord* r = FontDialog.faces; r != nullptr; r = r->next, ++listed) {
      LOGFONTW face = Face(listed);
      EXPECT_EQ(Narrow(r->faceName), Narrow(face.lfFaceName)) << "out of order at " << listed;
      EXPECT_EQ(r->charSet, listed % 2 == 0 ? HEBREW_CHARSET : ANSI_CHARSET);
      EXPECT_EQ(r->firstOfBlock != 0, listed % 25 == 0);
      blocks += r->firstOfBlock;
    }
    EXPECT_EQ(listed, row.listed);
    EXPECT_EQ(blocks, row.blocks);
    EXPECT_EQ(TestLiveAllocations(), live + row.blocks);
    FreeFaceList();
    EXPECT_EQ(TestLiveAllocations(), live) << "a block was not freed";
    EXPECT_EQ(FontDialog.faces, nullptr);
  }
}

}  // namespace
