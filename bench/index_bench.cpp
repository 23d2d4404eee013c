// Opening the index, as the Choose Section dialog does it: fetch the stored
// index, put a bookmark group in front, lay it out in the dialog's box,
// reveal the current side and paint the list once; beside one repaint of
// the main window (both panes of side 1 painted), the reader's most common
// piece of work. The handheld's 240 x 320 screen, in David CLM.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bookmarks/bookmark_list.h"
#include "content/stored.h"
#include "index/bookmark_group.h"
#include "index/index_list.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/resource.h"
#include "settings/program_state.h"
#include "view/article_view.h"
#include "view/font_choice.h"

namespace {

constexpr int kScreenWidth = 240;
constexpr int kDialogHeight = 268;  // the dialog's client area below its caption
constexpr int kPaneWidth = 227;     // a pane beside its scroll bar
constexpr int kPaneHeight = 132;    // each pane at the half-and-half ratio

struct Setting {
  HDC surface = nullptr;
  struct FontSpec choice;
};

Setting& TheSetting() {
  static Setting* setting = [] {
    Setting* s = new Setting;
    s->surface = CreateCompatibleDC(nullptr);
    SelectObject(s->surface, CreateCompatibleBitmap(s->surface, kScreenWidth, 320));
    std::memset(&s->choice, 0, sizeof s->choice);
    std::memcpy(s->choice.faceName, u"David CLM", sizeof u"David CLM");
    s->choice.letterBase = DEFAULT_LETTER_BASE;
    FontSpec = s->choice;
    Flags = DEFAULT_FLAGS;
    for (int i = 0; i < 3; ++i) IndexIcons[i] = LoadBitmapW(nullptr, MAKEINTRESOURCEW(201 + i));
    // A reader with a few bookmarks: the group is built every time.
    BookmarkList = static_cast<WORD*>(LocalAlloc(LPTR, 6 * sizeof(WORD)));
    const WORD marks[] = {41, 5, 219, 101, 77};
    std::memcpy(BookmarkList, marks, sizeof marks);
    BookmarkCount = 5;
    return s;
  }();
  return *setting;
}

void BM_Index_Open(benchmark::State& state) {
  Setting& s = TheSetting();
  const RECT box = {0, 0, kScreenWidth - 13, kDialogHeight};
  for (auto _ : state) {
    BYTE* entries = MergeBookmarkGroup(FetchStored(INDEX_NUMBER, nullptr));
    IndexList* list = CreateIndexList(s.surface, &box, &s.choice, 100);
    if (LayoutIndex(list, entries, false) != INDEX_DONE) state.SkipWithError("the index did not lay out");
    RevealArticle(list, 121);
    benchmark::DoNotOptimize(PaintIndex(list, true));
    DestroyIndexList(list);
  }
}

void BM_Index_MainRepaint(benchmark::State& state) {
  Setting& s = TheSetting();
  const RECT upper = {0, 0, kPaneWidth, kPaneHeight};
  const RECT lower = {0, kPaneHeight + 4, kPaneWidth, 2 * kPaneHeight + 4};
  ArticleView* main = CreateArticleView(s.surface, &upper, &s.choice, 100);
  ArticleView* commentary = CreateArticleView(s.surface, &lower, &s.choice, 100);
  if (LayoutArticle(main, FetchStored(121, nullptr), true) != LAYOUT_DONE ||
      LayoutArticle(commentary, FetchStored(122, nullptr), true) != LAYOUT_DONE)
    state.SkipWithError("side 61 did not lay out");
  for (auto _ : state) {
    benchmark::DoNotOptimize(PaintArticle(main, true));
    benchmark::DoNotOptimize(PaintArticle(commentary, true));
  }
  DestroyArticleView(main, true);
  DestroyArticleView(commentary, true);
}

}  // namespace

BENCHMARK(BM_Index_Open)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Index_MainRepaint)->Unit(benchmark::kMicrosecond);
