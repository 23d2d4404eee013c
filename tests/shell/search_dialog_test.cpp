// The search dialog end to end on the headless backend: letters tapped on
// its keyboard picture and typed from a keyboard, each put in front of the
// one before; the picture and the tap test agreeing to the pixel; the limit
// of 33 characters from every source; OK, Cancel and "Not Found!"; the
// input panel button; Reverse; and the edit text turned into the search
// string.
#include <functional>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "search_fixture.h"
#include "shell/search_keyboard.h"

namespace {

HWND SearchDialog() {
  HWND dialog = FindWindowW(u"Dialog", u"Lumora");
  return dialog != nullptr && IsWindowVisible(dialog) ? dialog : nullptr;
}

HWND EditOf(HWND dialog) { return GetDlgItem(dialog, IDC_SEARCH_EDIT); }

HWND KeyboardOf(HWND dialog) {
  for (HWND w = GetWindow(dialog, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    if ((GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) return w;
  return nullptr;
}

std::u16string EditText(HWND dialog) {
  char16_t text[64] = {};
  GetDlgItemTextW(dialog, IDC_SEARCH_EDIT, text, 64);
  return text;
}

std::pair<DWORD, DWORD> Selection(HWND dialog) {
  DWORD start = 0, end = 0;
  SendDlgItemMessageW(dialog, IDC_SEARCH_EDIT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                      reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// A point of the keyboard picture, in screen pixels.
POINT OnKeyboard(HWND dialog, int x, int y) {
  RECT r{};
  GetWindowRect(KeyboardOf(dialog), &r);
  return {r.left + x, r.top + y};
}

// The middle of a cell of the picture: its row and column from the cell
// number, right to left.
POINT CellMiddle(int cell) {
  if (cell == 0) return {4 * KEYBOARD_CELL_WIDTH + 8, 3 * KEYBOARD_CELL_HEIGHT + 10};
  int row = (cell - 1) / KEYBOARD_COLUMNS, column = (row + 1) * KEYBOARD_COLUMNS - cell;
  return {column * KEYBOARD_CELL_WIDTH + 8, row * KEYBOARD_CELL_HEIGHT + 12};
}

void TapCell(HWND dialog, int cell) {
  POINT m = CellMiddle(cell);
  POINT p = OnKeyboard(dialog, m.x, m.y);
  TestTap(p.x, p.y);
}

std::string Stored() { return std::string(SearchString); }

class SearchDialogs : public Reader {
 protected:
  static void PutSearchString(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    Put(SETTINGS_KEY, u"SearchString", REG_BINARY, bytes);
  }
};

// The letters of a BookCode word as the keyboard layout types them: Hebrew
// letters in reading order, the reverse of the stored order.
std::u16string ReadingOrder(const std::string& stored) {
  std::u16string typed;
  for (auto it = stored.rbegin(); it != stored.rend(); ++it) typed.push_back(static_cast<char16_t>(0x05D0 + (*it - 'a')));
  return typed;
}

bool HebrewLettersOnly(const std::string& w) {
  return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= '{'; });
}

}  // namespace

// Taps on the keyboard in reading order: the text already there (the stored
// search string, all selected) is replaced, each letter lands in front of
// the one before, the caret stays in front of the last. The letter a cell
// inserts follows the letter base; the final forms sit after their letters.
TEST_F(SearchDialogs, KeyboardTapsBuildTheTextInDisplayOrder) {
  struct Row {
    LONG base;
    char16_t first;  // the unit of stored 'a'
  } rows[] = {{1488, u'\u05D0'}, {224, u'\u00E0'}, {97, u'a'}};
  const int cells[] = {1, 2, 3, 0, 11, 12, 27};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.base);
    PutSetting(u"FontAsciiBase", static_cast<DWORD>(r.base));
    PutSearchString("abc");
    auto unit = [&r](int offset) { return static_cast<char16_t>(r.first + offset); };
    int code = Run({
        [] { TestCommand(IDM_SEARCH); },
        [&] {
          HWND dialog = SearchDialog();
          ASSERT_NE(dialog, nullptr);
          EXPECT_EQ(GetFocus(), EditOf(dialog));
          EXPECT_EQ(EditText(dialog), (std::u16string{unit(0), unit(1), unit(2)}));
          EXPECT_EQ(Selection(dialog), (std::pair<DWORD, DWORD>{0, 3}));
          for (int cell : cells) TapCell(dialog, cell);
        },
        [&] {
          HWND dialog = SearchDialog();
          EXPECT_EQ(EditText(dialog), (std::u16string{unit(26), unit(10), unit(11), u' ', unit(2), unit(1), unit(0)}));
          EXPECT_EQ(Selection(dialog), (std::pair<DWORD, DWORD>{0, 0}));
          if (r.base == 1488) SaveForDocs("search-dialog.png");
          TestKey("ESCAPE");
        },
        [&] {
          EXPECT_EQ(SearchDialog(), nullptr);
          EXPECT_EQ(Stored(), "abc") << "Cancel keeps the search string";
          const ShellState& shell = TestShellState();
          EXPECT_FALSE(shell.sipUp);
          EXPECT_EQ(shell.sipPreference, SIP_FORCEDOWN);
          EXPECT_FALSE(shell.sipButtonShown);
          EXPECT_TRUE(TestMessageBoxes().empty());
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// Taps through the window system on the space bar, on the cells around it
// and on the keyboard's edges: the space bar is cell columns 2 to 6, the
// rightmost pixel column is the border, and taps off the picture do nothing.
TEST_F(SearchDialogs, KeyboardSpaceBarAndEdges) {
  struct Row {
    const char* name;
    int x, y;  // on the picture
    std::u16string inserts;
  } rows[] = {
      {"space bar, its left end", 2 * KEYBOARD_CELL_WIDTH, 80, u" "},
      {"space bar, its right end", 7 * KEYBOARD_CELL_WIDTH - 1, 94, u" "},
      {"band left of the bar", 2 * KEYBOARD_CELL_WIDTH - 1, 80, u""},
      {"band right of the bar", 7 * KEYBOARD_CELL_WIDTH, 80, u""},
      {"band's first column", 0, 75, u""},
      {"the border column", KEYBOARD_WIDTH - 1, 10, u""},
      {"the column before the border", KEYBOARD_WIDTH - 2, 10, u"\u05D0"},
      {"the top-left pixel", 0, 0, u"\u05D8"},
      {"the last row of letters", 0, 74, u"\u05EA"},
      {"below the picture", 60, KEYBOARD_HEIGHT, u""},
      {"left of the picture", -1, 10, u""},
      {"above the picture", 60, -1, u""},
  };
  std::vector<Step> steps = {[] { TestCommand(IDM_SEARCH); }};
  for (const Row& r : rows) {
    steps.push_back([&r] {
      HWND dialog = SearchDialog();
      ASSERT_NE(dialog, nullptr);
      SetWindowTextW(EditOf(dialog), u"");
      POINT p = OnKeyboard(dialog, r.x, r.y);
      TestTap(p.x, p.y);
    });
    steps.push_back([&r] {
      SCOPED_TRACE(r.name);
      EXPECT_EQ(EditText(SearchDialog()), r.inserts);
    });
  }
  EXPECT_EQ(Run(steps), 0);
}

// Every pixel of the picture, as the dialog shows it, against the tap test
// at that pixel: each letter's tap area is a cell whose left and top lines
// are drawn, its inside holds the glyph of the letter the tap inserts (read
// by comparing it with each letter drawn alone), and the space bar's area
// is the outlined bar.
TEST_F(SearchDialogs, KeyboardPictureAndTapTestAgreeToThePixel) {
  // Each letter alone, as rows of ink cropped to the ink.
  auto inkOf = [](HDC dc, int width, int height) {
    auto dark = [dc](int x, int y) {
      COLORREF c = GetPixel(dc, x, y);
      return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000 < 128;
    };
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (dark(x, y)) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    std::vector<std::string> rows;
    for (int y = top; y <= bottom; ++y) {
      std::string row;
      for (int x = left; x <= right; ++x) row += dark(x, y) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  };
  std::vector<std::vector<std::string>> glyphs(KEYBOARD_CELLS);
  {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    LOGFONTW lf{};
    lf.lfHeight = -KEYBOARD_LETTER_HEIGHT;
    std::u16string face = KEYBOARD_FACE;
    face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < KEYBOARD_CELLS; ++i) {
      RECT all{0, 0, 40, 40};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      WCHAR letter[2] = {static_cast<WCHAR>(0x05D0 + i), 0};
      ExtTextOutW(dc, 10, 5, 0, nullptr, letter, 1, nullptr);
      glyphs[i] = inkOf(dc, 40, 40);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }

  int code = Run({[] { TestCommand(IDM_SEARCH); }, [&] {
    HWND dialog = SearchDialog();
    ASSERT_NE(dialog, nullptr);
    HWND keyboard = KeyboardOf(dialog);
    RECT shown{};
    GetClientRect(keyboard, &shown);
    ASSERT_EQ(shown.right, KEYBOARD_WIDTH);
    ASSERT_EQ(shown.bottom, KEYBOARD_HEIGHT);
    // The picture on the screen, and where it sits in the dialog's client area.
    POINT origin = OnKeyboard(dialog, 0, 0), inDialog = origin;
    ScreenToClient(dialog, &inDialog);
    auto black = [&](int x, int y) { return TestScreenPixel(origin.x + x, origin.y + y) == RGB(0, 0, 0); };
    for (int y = 0; y < KEYBOARD_HEIGHT; ++y)
      for (int x = 0; x < KEYBOARD_WIDTH; ++x) {
        COLORREF c = TestScreenPixel(origin.x + x, origin.y + y);
        ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << "one bit a pixel, at " << x << "," << y;
      }
    // What a tap at each pixel inserts: -1 nothing, 0 a space, k the letter k.
    HWND edit = EditOf(dialog);
    std::vector<std::vector<int>> outcome(KEYBOARD_HEIGHT + 4, std::vector<int>(KEYBOARD_WIDTH + 4, -1));
    for (int y = -2; y < KEYBOARD_HEIGHT + 2; ++y)
      for (int x = -2; x < KEYBOARD_WIDTH + 2; ++x) {
        SetWindowTextW(edit, u"");
        int ignored = KeyboardHitTest(dialog, inDialog.x + x, inDialog.y + y);
        std::u16string text = EditText(dialog);
        int got = text.empty() ? -1 : text == u" " ? 0 : static_cast<int>(text[0]) - 0x05D0 + 1;
        ASSERT_EQ(ignored, got < 0 ? 1 : 0) << x << "," << y;
        bool inside = x >= 0 && y >= 0 && x < KEYBOARD_WIDTH && y < KEYBOARD_HEIGHT;
        if (!inside) ASSERT_EQ(got, -1) << "off the picture at " << x << "," << y;
        else outcome[y][x] = got;
      }
    // Each outcome's area and what the picture shows there.
    for (int letter = 0; letter <= KEYBOARD_CELLS; ++letter) {
      SCOPED_TRACE(testing::Message() << "letter " << letter);
      int top = KEYBOARD_HEIGHT, bottom = -1, left = KEYBOARD_WIDTH, right = -1, area = 0;
      for (int y = 0; y < KEYBOARD_HEIGHT; ++y)
        for (int x = 0; x < KEYBOARD_WIDTH; ++x)
          if (outcome[y][x] == letter)
            top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x),
            ++area;
      ASSERT_GT(area, 0) << "no tap inserts it";
      ASSERT_EQ(area, (right - left + 1) * (bottom - top + 1)) << "its area is not a rectangle";
      if (letter == 0) {
        // The bar: outlined left, right and below, under the letters' last line.
        EXPECT_EQ(top, KEYBOARD_LETTER_ROWS * KEYBOARD_CELL_HEIGHT);
        EXPECT_EQ(bottom, KEYBOARD_HEIGHT - 1);
        for (int y = top; y <= bottom; ++y) EXPECT_TRUE(black(left, y) && black(right + 1, y)) << y;
        for (int x = left; x <= right; ++x) EXPECT_TRUE(black(x, top) && black(x, bottom)) << x;
        continue;
      }
      EXPECT_EQ(right - left + 1, KEYBOARD_CELL_WIDTH);
      EXPECT_EQ(bottom - top + 1, KEYBOARD_CELL_HEIGHT);
      // Its lines: the left and top ones its own, the right and bottom ones
      // its neighbours' (or the border).
      for (int y = top; y <= bottom + 1; ++y) EXPECT_TRUE(black(left, y) && black(right + 1, y)) << y;
      for (int x = left; x <= right + 1; ++x) EXPECT_TRUE(black(x, top) && black(x, bottom + 1)) << x;
      // The glyph inside is the letter's, and no other's.
      std::vector<std::string> ink;
      {
        std::vector<std::string> rows;
        int t = bottom, b = top, l = right, rr = left;
        for (int y = top + 1; y <= bottom; ++y)
          for (int x = left + 1; x <= right; ++x)
            if (black(x, y)) t = std::min(t, y), b = std::max(b, y), l = std::min(l, x), rr = std::max(rr, x);
        for (int y = t; y <= b; ++y) {
          std::string row;
          for (int x = l; x <= rr; ++x) row += black(x, y) ? '#' : '.';
          ink.push_back(row);
        }
      }
      ASSERT_FALSE(ink.empty()) << "an empty cell";
      int matches = 0;
      for (int i = 0; i < KEYBOARD_CELLS; ++i)
        if (glyphs[i] == ink) {
          ++matches;
          EXPECT_EQ(i + 1, letter) << "the cell shows letter " << i + 1;
        }
      EXPECT_EQ(matches, 1);
    }
    // No tap on the border column or in the band beside the bar.
    for (int y = 0; y < KEYBOARD_HEIGHT; ++y) EXPECT_EQ(outcome[y][KEYBOARD_WIDTH - 1], -1);
    TestKey("ESCAPE");
  }});
  EXPECT_EQ(code, 0);
}

// The edit holds at most 33 characters, whatever brings them: taps, keys,
// the input panel's characters, a paste. A tap on a full edit leaves the
// caret where it was.
TEST_F(SearchDialogs, SearchEditTakesAtMost33Characters) {
  const std::u16string forty(40, u'x');
  struct Row {
    const char* name;
    std::function<void(HWND dialog)> fill;
  } rows[] = {
      {"taps", [](HWND dialog) { for (int i = 0; i < 40; ++i) TapCell(dialog, 5); }},
      {"typed Latin", [](HWND) { TestType(std::u16string(40, u'X')); }},
      {"typed Hebrew", [](HWND) { TestType(std::u16string(40, u'\u05E9')); }},
      {"input panel characters",
       [](HWND dialog) { for (int i = 0; i < 40; ++i) SendMessageW(EditOf(dialog), WM_CHAR, u'7', 0); }},
      {"paste",
       [&forty](HWND dialog) {
         OpenClipboard(dialog);
         EmptyClipboard();
         HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (forty.size() + 1) * sizeof(WCHAR));
         std::copy(forty.begin(), forty.end(), static_cast<WCHAR*>(block));
         static_cast<WCHAR*>(block)[forty.size()] = 0;
         SetClipboardData(CF_UNICODETEXT, block);
         CloseClipboard();
         TestKey("Ctrl+V");
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::u16string full;
    std::pair<DWORD, DWORD> caret;
    int code = Run({
        [] { TestCommand(IDM_SEARCH); },
        [&] { r.fill(SearchDialog()); },
        [&] {
          HWND dialog = SearchDialog();
          EXPECT_EQ(EditText(dialog).size(), 33u);
          full = EditText(dialog);
          caret = Selection(dialog);
          TapCell(dialog, 1);
          TestType(u"\u05D0y");
        },
        [&] {
          HWND dialog = SearchDialog();
          EXPECT_EQ(EditText(dialog), full);
          EXPECT_EQ(Selection(dialog), caret) << "the caret moved";
          TestQueueMessageBoxAnswer(IDOK);
          TestKey("RETURN");
        },
        [&] {
          EXPECT_EQ(std::string(SearchString).size(), 33u);
          if (SearchDialog() != nullptr) TestKey("ESCAPE");
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// OK with an empty edit closes the dialog without a search and empties the
// search string; OK with text searches at once: a hit closes the dialog,
// "Not Found!" over the dialog keeps it open with the whole text selected;
// runs of spaces are kept as one.
TEST_F(SearchDialogs, SearchDialogOkAndNotFound) {
  std::string word = FindWord({9}, [](const std::string& w) {
    return HebrewLettersOnly(w) && ArticlesHolding(w) == std::vector<int>{9};
  });
  ASSERT_FALSE(word.empty());
  std::u16string shown;  // the word as the edit shows it: stored order
  for (char c : word) shown.push_back(static_cast<char16_t>(0x05D0 + (c - 'a')));
  struct Row {
    const char* name;
    std::u16string text;
    std::string stored;
    bool notFound, closes;
  } rows[] = {
      {"empty", u"", "", false, true},
      {"a word of side 9", shown, word, false, true},
      {"spaces run together", u"\u05D0\u05D1   \u05D2  \u05D3", "ab c d", true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PutSearchString("xyz");
    HWND dialog = nullptr;
    int code = Run({
        [] { TestCommand(IDM_SEARCH); },
        [&] {
          dialog = SearchDialog();
          ASSERT_NE(dialog, nullptr);
          SetWindowTextW(EditOf(dialog), r.text.c_str());
          TestKey("RETURN");
        },
        [&] {
          EXPECT_EQ(Stored(), r.stored);
          if (r.notFound) {
            ASSERT_EQ(TestMessageBoxes().size(), 1u);
            EXPECT_EQ(TestMessageBoxes()[0].text, u"Not Found!");
            EXPECT_EQ(TestMessageBoxes()[0].owner, dialog);
            TestKey("RETURN");
          }
        },
        [&] {
          EXPECT_EQ(SearchDialog() == nullptr, r.closes);
          if (r.notFound) {
            EXPECT_EQ(Selection(dialog), (std::pair<DWORD, DWORD>{0, static_cast<DWORD>(r.text.size())}));
            EXPECT_EQ(GetFocus(), EditOf(dialog));
            TestKey("ESCAPE");
          } else {
            EXPECT_TRUE(TestMessageBoxes().empty());
          }
          if (r.stored.empty()) {
            EXPECT_EQ(CurrentArticle, 1);
            EXPECT_EQ(MainView->hitEnd, 0) << "no search";
          } else if (!r.notFound) {
            ExpectShown(InArticle(9, word).front());
          }
        },
        [&] { EXPECT_EQ(SearchDialog(), nullptr); },
    });
    EXPECT_EQ(code, 0);
  }
}

// While the dialog is active the input panel's button is offered only when
// "AllowSipInHebrewSearch" says so, also after a message over the dialog;
// leaving the dialog puts the panel down and takes the button away.
TEST_F(SearchDialogs, SearchDialogAndTheInputPanelButton) {
  for (DWORD allow : {1u, 0u}) {
    SCOPED_TRACE(allow);
    PutSwitch(u"AllowSipInHebrewSearch", allow);
    int code = Run({
        [] {
          EXPECT_FALSE(TestShellState().sipButtonShown) << "the main window hides it";
          TestCommand(IDM_SEARCH);
        },
        [&] {
          EXPECT_EQ(TestShellState().sipButtonShown, allow == 1);
          SipShowIM(SIPF_ON);
          SetWindowTextW(EditOf(SearchDialog()), u"~~#~~");
          TestKey("RETURN");
        },
        [&] {
          ASSERT_EQ(TestMessageBoxes().size(), 1u);
          TestKey("RETURN");
        },
        [&] {
          ASSERT_NE(SearchDialog(), nullptr);
          EXPECT_EQ(TestShellState().sipButtonShown, allow == 1);
          TestKey("ESCAPE");
        },
        [] {
          EXPECT_EQ(SearchDialog(), nullptr);
          EXPECT_FALSE(TestShellState().sipButtonShown);
          EXPECT_FALSE(TestShellState().sipUp);
          EXPECT_EQ(TestShellState().sipPreference, SIP_FORCEDOWN);
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// In full-screen mode the dialog hides the taskbar again whenever it comes
// back to the front by other means than a tap, here after its message.
TEST_F(SearchDialogs, SearchDialogKeepsTheTaskbarHiddenInFullScreen) {
  PutSwitch(u"FullScreen", 1);
  int code = Run({
      [] { TestCommand(IDM_SEARCH); },
      [] {
        ASSERT_NE(TaskbarWindow, nullptr);
        EXPECT_FALSE(IsWindowVisible(TaskbarWindow));
        ShowWindow(TaskbarWindow, SW_SHOWNA);
        SetWindowTextW(EditOf(SearchDialog()), u"~~#~~");
        TestKey("RETURN");
      },
      [] {
        ASSERT_EQ(TestMessageBoxes().size(), 1u);
        TestKey("RETURN");
      },
      [] {
        ASSERT_NE(SearchDialog(), nullptr);
        EXPECT_FALSE(IsWindowVisible(TaskbarWindow));
        TestKey("ESCAPE");
      },
  });
  EXPECT_EQ(code, 0);
}

// The edit shows the text in the reader's face and size.
TEST_F(SearchDialogs, SearchEditTakesTheReadersFont) {
  MemoryRegistry::Put(SETTINGS_KEY, u"FontName", REG_SZ, Text(u"David CLM"));
  PutSetting(u"FontSize", 22);
  int code = Run({
      [] { TestCommand(IDM_SEARCH); },
      [] {
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(EditOf(SearchDialog()), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW description{};
        ASSERT_NE(GetObjectW(font, sizeof description, &description), 0);
        EXPECT_EQ(std::u16string(description.lfFaceName), u"David CLM");
        EXPECT_EQ(description.lfHeight, 22);
        TestKey("ESCAPE");
      },
  });
  EXPECT_EQ(code, 0);
}

// With Reverse on, the dialog shows the search string in its stored order
// (as the keyboard builds it) and OK on the unchanged text keeps it as it was.
TEST_F(SearchDialogs, SearchDialogUnderReverseKeepsTheSearchString) {
  PutSetting(u"Flags", 0xD1140040u | FLAG_REVERSE);
  PutSearchString("abc(");
  int code = Run({
      [] { TestCommand(IDM_SEARCH); },
      [] {
        ASSERT_TRUE(Flags & FLAG_REVERSE);
        EXPECT_EQ(EditText(SearchDialog()), u"\u05D0\u05D1\u05D2(");
        TestQueueMessageBoxAnswer(IDOK);
        TestKey("RETURN");
      },
      [] {
        EXPECT_EQ(Stored(), "abc(");
        TestKey("ESCAPE");
      },
  });
  EXPECT_EQ(code, 0);
}

// Text typed from a keyboard goes in as the book stores it: reversed (each
// Hebrew letter in front of the one before, as a tapped letter goes), each
// bracket turned, each number (with a single mark between two digits) the
// right way round. A word typed in reading order finds that word of the
// book, marks included.
TEST_F(SearchDialogs, HebrewTypedIntoTheSearchEdit) {
  std::string word = FindWord({5}, [](const std::string& w) {
    return HebrewLettersOnly(w) && w.size() >= 3 && ArticlesHolding(w) == std::vector<int>{5};
  });
  ASSERT_FALSE(word.empty());
  struct Row {
    const char* name;
    std::u16string typed;
    std::u16string shown;
  } rows[] = {
      {"a word", u"\u05E9\u05DC\u05D5\u05DD", u"\u05DD\u05D5\u05DC\u05E9"},
      {"digits between words", u"\u05D0\u05D112\u05D2\u05D3", u"\u05D3\u05D212\u05D1\u05D0"},
      {"a space between words", u"\u05D0\u05D1 \u05D2\u05D3", u"\u05D3\u05D2 \u05D1\u05D0"},
      {"Latin as the book stores it", u"AB1", u"1BA"},
      // The marks the book puts another character for, the points it drops,
      // and what it cannot hold (lowercase Latin is its letters).
      {"a maqaf", u"\u05DB\u05DC\u05BE\u05D0", u"\u05D0 \u05DC\u05DB"},
      {"points", u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD", u"\u05DD\u05D5\u05DC\u05E9"},
      {"geresh and gershayim", u"\u05E8\u05F3 \u05E8\u05DE\u05D1\u05F4\u05DD", u"\u05DD\"\u05D1\u05DE\u05E8 '\u05E8"},
      {"what the book cannot hold", u"\u05D0\U0001F600x\u0430\u05D1", u"\u05D1\u05D0"},
      {"a star between letters", u"\u05D0*\u05D1", u"\u05D1*\u05D0"},
      // Once kept in the order typed, and never found.
      {"two marks after a word", u"\u05D5\u05DB\u05D5'.", u".'\u05D5\u05DB\u05D5"},
      {"a bracket", u"(\u05D8\u05D9\u05DD", u"\u05DD\u05D9\u05D8)"},
      {"a verse number", u"\u05D0 1:13 \u05D1", u"\u05D1 1:13 \u05D0"},
      {"a number and a full stop", u"\u05E4 12.", u".12 \u05E4"},
      {"two marks between digits", u"1..2", u"2..1"},
      {"a word of side 5", ReadingOrder(word), u""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    bool search = r.shown.empty();
    int code = Run({
        [] { TestCommand(IDM_SEARCH); },
        [&] { TestType(r.typed); },
        [&] {
          if (!search) {
            EXPECT_EQ(EditText(SearchDialog()), r.shown);
            TestKey("ESCAPE");
            return;
          }
          TestKey("RETURN");
        },
        [&] {
          if (search) ExpectShown(InArticle(5, word).front());
          EXPECT_EQ(SearchDialog(), nullptr);
        },
    });
    EXPECT_EQ(code, 0);
  }
}

// Whatever the letter base, typed text comes to the search string as the
// book stores it: braces too, which the book keeps as '~' (an opening one)
// and '}'.
TEST_F(SearchDialogs, TypedTextIsSearchedAsTheBookStoresIt) {
  struct Row {
    LONG base;
    std::u16string typed;
    std::string stored;
  } rows[] = {
      {1488, u"(\u05D0}", "~a)"},
      {224, u"(\u05D0}", "~a)"},
      {97, u"(a}", "~a)"},  // 'a' to '{' are the letters themselves
      {1488, u"{\u05D0 12.", ".12 a}"},
      {97, u"a 12.", ".12 a"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.base << " " << r.stored);
    int code = Run({
        [&] {
          FontSpec.letterBase = r.base;  // the reader's own, read at its start
          TestCommand(IDM_SEARCH);
        },
        [&] { TestType(r.typed); },
        [&] {
          EditTextToSearchString(EditText(SearchDialog()).c_str());
          EXPECT_EQ(std::string(SearchString), r.stored);
          TestKey("ESCAPE");
        },
    });
    EXPECT_EQ(code, 0);
  }

  // The dialog opened again on what was stored gives it back unchanged:
  // with the letter base 97 the book's '{' once came back as the last letter.
  for (LONG base : {1488, 97}) {
    SCOPED_TRACE(base);
    int code = Run({
        [&] {
          FontSpec.letterBase = base;
          std::strcpy(SearchString, "~a)}");
          TestCommand(IDM_SEARCH);
        },
        [&] {
          EditTextToSearchString(EditText(SearchDialog()).c_str());
          EXPECT_EQ(std::string(SearchString), "~a)}");
          TestKey("ESCAPE");
        },
    });
    EXPECT_EQ(code, 0);
  }
  SearchString[0] = 0;
}

// The toolbar's two search buttons, the last two on the bar at the bottom or
// the command bar at the top: the first opens the dialog, the second
// searches again.
TEST_F(SearchDialogs, ToolbarButtonsOpenTheDialogAndSearchAgain) {
  std::string once = FindWord({11}, [](const std::string& w) { return Total(w) == 1; });
  ASSERT_FALSE(once.empty());
  auto tapButton = [](int fromEnd) {
    int count = static_cast<int>(SendMessageW(MenuBarWindow, TB_BUTTONCOUNT, 0, 0));
    RECT r{};
    ASSERT_TRUE(SendMessageW(MenuBarWindow, TB_GETITEMRECT, static_cast<WPARAM>(count - fromEnd),
                             reinterpret_cast<LPARAM>(&r)));
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(MenuBarWindow, &middle);
    TestTap(middle.x, middle.y);
  };
  for (bool commandBar : {false, true}) {
    SCOPED_TRACE(commandBar ? "command bar" : "menu bar");
    UseCommandBar(commandBar);
    int code = Run({
        [&] { tapButton(2); },
        [&] {
          EXPECT_NE(SearchDialog(), nullptr);
          TestKey("ESCAPE");
        },
        [&] {
          EXPECT_EQ(SearchDialog(), nullptr);
          SetSearchString(once);
          tapButton(1);
        },
        [&] { ExpectShown(InArticle(11, once).front()); },
    });
    EXPECT_EQ(code, 0);
  }
}

// The edit text to the stored search string: the letters of the letter base
// to BookCode, everything else its low byte, '{' to the book's '~', runs of
// spaces to one.
TEST(SearchString, FromTheEditText) {
  struct Row {
    LONG base;
    std::u16string text;
    std::string stored;
  } rows[] = {
      {1488, u"\u05D0\u05EA\u05DA", "a{k"},
      {1488, u"a*?1 Z", "a*?1 Z"},
      {1488, u"  \u05D0   \u05D1  ", " a b "},
      {1488, u"{x}", "~x}"},
      {1488, u"\u00E0", "\xE0"},
      {224, u"\u00E0\u00FA\u05D0", "a{\xD0"},
      {97, u"a{~", "a{~"},
      {97, u"\u05D0", "\xD0"},
      {1488, std::u16string(33, u'\u05D1'), std::string(33, 'b')},
  };
  LONG kept = FontSpec.letterBase;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.base << " " << r.stored);
    FontSpec.letterBase = r.base;
    std::memset(SearchString, 'q', SEARCH_STRING_SIZE);
    EditTextToSearchString(r.text.c_str());
    EXPECT_EQ(std::string(SearchString), r.stored);
  }
  FontSpec.letterBase = kept;
  SearchString[0] = 0;
}
