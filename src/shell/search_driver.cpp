// Search Again: the search string through the whole book, from just after
// what the reader has seen in the active pane, through the following
// articles in a ring, and back into the article it started in. The first
// hit is shown at the top of the pane of its kind, highlighted, with the
// title box. The driver keeps no state: it reads and changes the shell's.
#include "content/article.h"
#include "content/stored.h"
#include "search/matcher.h"
#include "shell/shell_state.h"

namespace {

ArticleView* SearchedView() { return ActiveView != nullptr ? ActiveView : MainView; }

WORD Clip16(unsigned value) { return static_cast<WORD>(value & 0xFFFF); }

// The line at the top of a view: the first record whose display line is at
// or past topLine (the one after a blank line on top), or the terminator.
const LineRecord* TopRecord(const ArticleView* view) {
  static const LineRecord kNoLine = {};
  if (view->lines == nullptr) return &kNoLine;
  int d = 0;
  const LineRecord* line = view->lines;
  while (line->flags != 0 && d < view->topLine) {
    d += (line->flags & PF_BLANK_AFTER) ? 2 : 1;
    ++line;
  }
  return line;
}

// Where a search continues before a hit that begins at `hitStart`: the byte
// before it, or, when the hit begins its paragraph's text, the next record,
// so that the paragraph is not searched whole again from its end.
WORD BeforeHit(const ArticleView* view, WORD hitStart) {
  if (view->text != nullptr) {
    unsigned size = StoredLength(view->text), at = 0;
    ParagraphRecord record;
    while (NextParagraph(view->text, size, &at, &record)) {
      if (record.textOffset == hitStart) return Clip16(at);
      if (record.textOffset > hitStart) break;
    }
  }
  return Clip16(hitStart - 1u);
}

// The hit at offset `end` (its last byte) with `length` in the active pane:
// its line on top, the panes painted afresh, the highlight, the bookmark
// mark, the title box.
int ShowHit(HWND owner, WORD end, int length) {
  ArticleView* view = SearchedView();
  if (view == nullptr) return 0;
  LineOfOffset(view, end);
  RepaintPanes(MainWindow, 511);
  view->hitStart = Clip16(end - length + 1u);
  view->hitEnd = Clip16(end + 1u);
  // Drawn again with the highlight; each run's opaque box wipes the
  // previous hit's yellow.
  RepaintPanes(MainWindow, 255);
  UpdateBookmarkCheck(owner, MENU_CHECK_SET);
  DrawTitleBox(view);
  return 1;
}

// The start article's own text from `start`: a hit there is shown in its pane.
int SearchOwnArticle(HWND owner, WORD startArticle, WORD start) {
  ArticleView* view = SearchedView();
  if (view == nullptr || view->text == nullptr) return 0;
  int length = 0;
  WORD end = FindInArticle(view->text, StoredLength(view->text), start, SearchString, &length);
  if (end == 0) return 0;
  ActivateHitPane(owner, startArticle, 1);
  return ShowHit(owner, end, length);
}

// Article n, fetched: a hit there makes it the current side and goes to the
// pane of its kind. Returns 1 when shown; the article is freed otherwise.
int SearchOtherArticle(HWND owner, WORD startArticle, WORD n) {
  BYTE* text = FetchStored(n, nullptr);
  if (text == nullptr) return 0;
  int length = 0;
  WORD end = FindInArticle(text, StoredLength(text), 0, SearchString, &length);
  if (end == 0) {
    LocalFree(text);
    return 0;
  }
  SetCurrentArticle(n);
  ActivateHitPane(owner, startArticle, 0);
  ArticleView* view = SearchedView();
  if (view == nullptr || LayoutArticle(view, text, true) != LAYOUT_DONE) {
    if (view == nullptr || view->text != text) LocalFree(text);
    return 0;
  }
  return ShowHit(owner, end, length);
}

}  // namespace

WORD SearchStartOffset() {
  ArticleView* view = SearchedView();
  if (view == nullptr) return 0;
  const LineRecord* top = TopRecord(view);
  unsigned ls = top->offset, ll = top->length;
  bool hitOnTop = ls <= view->hitEnd && view->hitEnd <= ls + ll;
  bool hitSet = view->hitStart != 0 || view->hitEnd != 0;
  // The top line's last stored byte, which in a right-to-left paragraph
  // covers the top line and those below it.
  WORD fromTop = Clip16(ls + ll - 1u);
  // Scrolled away from the last hit: from the top line.
  if (!hitOnTop && view->topLine < view->maxTopLine) return fromTop;
  // After the top line. Scrolled past the last line, the top is the end
  // record and this is 0: the article again from its beginning.
  if (view->hitStart == ls) {
    const LineRecord* next = top->flags != 0 ? top + 1 : top;
    return Clip16(static_cast<unsigned>(next->offset) + next->length);
  }
  // No hit yet to continue before, on the last page: from the top line, as
  // when scrolled away.
  if (!hitSet) return fromTop;
  return BeforeHit(view, view->hitStart);
}

int SearchAgain(HWND owner) {
  ArticleView* view = SearchedView();
  WORD startArticle = static_cast<WORD>(view == CommentaryView && view != nullptr ? CurrentArticle + 1 : CurrentArticle);
  if (SearchString[0] == 0) return 0;

  if (SearchOwnArticle(owner, startArticle, SearchStartOffset())) return 1;

  // Every other number once, in a ring after the start article; with the
  // commentary pane set to none only the main texts. Counting the trip, not
  // waiting to meet the start article again, ends it even when the start
  // article is a commentary that the ring passes over.
  for (int step = 1; step < LAST_ARTICLE; ++step) {
    int n = startArticle + step;
    if (BottomSection < 10 && n % 2 == 0) continue;
    if (n > LAST_ARTICLE) n -= LAST_ARTICLE;
    if (SearchOtherArticle(owner, startArticle, static_cast<WORD>(n))) return 1;
  }

  // Back at the start article, whole, from its beginning.
  if (SearchOwnArticle(owner, startArticle, 0)) return 1;
  MessageBoxW(owner, u"Not Found!", u"Lumora", MB_OK);
  return 0;
}

void ActivateHitPane(HWND owner, WORD startArticle, int ownArticle) {
  if (ownArticle == 1 && ActiveView == CommentaryView) ++CurrentArticle;
  WORD c = CurrentArticle;
  if (c % 2 == 1) {
    ActiveView = MainView;
    ActiveScrollBar = MainScrollBar;
    if (startArticle != c && startArticle != c + 1) LoadCommentary(owner);
  } else {
    ActiveView = CommentaryView;
    ActiveScrollBar = CommentaryScrollBar;
    CurrentArticle = static_cast<WORD>(c - 1);
    if (startArticle != c - 1 && startArticle != c) GoToArticle(owner, RELOAD_MAIN_ONLY);
  }
}
