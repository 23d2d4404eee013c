// What the search tests share: the stored book read once, the occurrences
// of a word in the order Search Again meets them, and what the screen must
// show after a hit.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "content/article.h"
#include "reader_fixture.h"

inline const COLORREF kYellow = RGB(255, 255, 0);

// The stored book, read once: articles 1 to 220.
inline const std::vector<std::vector<BYTE>>& Book() {
  static const std::vector<std::vector<BYTE>> book = [] {
    std::vector<std::vector<BYTE>> articles(LAST_ARTICLE + 1);
    for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) {
      BYTE* block = FetchStored(n, nullptr);
      if (block == nullptr) continue;
      articles[n].assign(block, block + StoredLength(block));
      LocalFree(block);
    }
    return articles;
  }();
  return book;
}

struct Occurrence {
  int article;
  int start;  // offset of the first byte
  int length;
  bool operator==(const Occurrence&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Occurrence& o) {
  return os << "{article " << o.article << ", offset " << o.start << ", length " << o.length << "}";
}

// The occurrences of a plain word in article n that a search from `from`
// meets, in its order: the paragraph holding `from` from there back to its
// first text byte, then every later paragraph from its end.
inline std::vector<Occurrence> InArticle(int n, const std::string& word, unsigned from = 0) {
  const std::vector<BYTE>& a = Book()[n];
  std::vector<Occurrence> found;
  unsigned at = 0;
  ParagraphRecord r;
  while (NextParagraph(a.data(), static_cast<unsigned>(a.size()), &at, &r)) {
    unsigned end = r.textOffset + r.textLength;
    if (end < from || r.textLength == 0) continue;
    unsigned last = from >= r.textOffset && from < end ? from : end - 1;
    std::vector<Occurrence> here;
    for (unsigned s = r.textOffset; s + word.size() <= end; ++s)
      if (std::equal(word.begin(), word.end(), a.begin() + s) && s + word.size() - 1 <= last)
        here.push_back({n, static_cast<int>(s), static_cast<int>(word.size())});
    found.insert(found.end(), here.rbegin(), here.rend());
  }
  return found;
}

// The articles a pass from `start` visits after its own, in order.
inline std::vector<int> Ring(int start, bool mainOnly) {
  std::vector<int> ring;
  for (int step = 1; step < LAST_ARTICLE; ++step) {
    int n = (start + step - 1) % LAST_ARTICLE + 1;
    if (!mainOnly || n % 2 == 1) ring.push_back(n);
  }
  return ring;
}

// Every hit that Search Again shows, one after another, for `count` searches
// from offset `from` of the start article: the rest of the start article,
// the ring, then the start article whole, and round again.
inline std::vector<Occurrence> Expected(int start, unsigned from, bool mainOnly, const std::string& word, size_t count) {
  std::vector<Occurrence> all = InArticle(start, word, from), round;
  for (int n : Ring(start, mainOnly)) {
    std::vector<Occurrence> here = InArticle(n, word);
    round.insert(round.end(), here.begin(), here.end());
  }
  std::vector<Occurrence> own = InArticle(start, word);
  round.insert(round.end(), own.begin(), own.end());
  while (all.size() < count && !round.empty()) all.insert(all.end(), round.begin(), round.end());
  all.resize(std::min(all.size(), count));
  return all;
}

// A word no proper end of which is also its start: occurrences never
// overlap, so continuing before a hit passes over none.
inline bool BorderFree(const std::string& w) {
  for (size_t k = 1; k < w.size(); ++k)
    if (w.compare(0, k, w, w.size() - k, k) == 0) return false;
  return true;
}

// The words of article n's stored text, each once, in stored order.
inline std::vector<std::string> Words(int n) {
  std::vector<std::string> words;
  std::string w;
  for (BYTE b : Book()[n]) {
    if (b > ' ' && b != 0) {
      w.push_back(static_cast<char>(b));
      continue;
    }
    if (w.size() >= 2 && BorderFree(w) && std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
    w.clear();
  }
  return words;
}

inline std::vector<int> ArticlesHolding(const std::string& word) {
  std::vector<int> holding;
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n)
    if (!InArticle(n, word).empty()) holding.push_back(n);
  return holding;
}

inline int Total(const std::string& word) {
  int total = 0;
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) total += static_cast<int>(InArticle(n, word).size());
  return total;
}

// The first word of the given articles that the test can use.
template <class Fits>
inline std::string FindWord(std::initializer_list<int> articles, Fits fits) {
  for (int n : articles)
    for (const std::string& w : Words(n))
      if (fits(w)) return w;
  return "";
}

// A word only article n holds.
inline std::string OnlyIn(int n) {
  return FindWord({n}, [n](const std::string& w) { return ArticlesHolding(w) == std::vector<int>{n}; });
}

inline void SetSearchString(const std::string& word) {
  ASSERT_LT(word.size(), static_cast<size_t>(SEARCH_STRING_SIZE));
  std::memset(SearchString, 0, SEARCH_STRING_SIZE);
  std::memcpy(SearchString, word.data(), word.size());
}

// The display line that holds a stored offset.
inline int DisplayLineOf(const ArticleView* v, int offset) {
  int d = 0;
  for (const LineRecord* l = v->lines; l->flags != 0; ++l) {
    if (l->offset <= offset && offset <= l->offset + l->length) return d;
    d += (l->flags & PF_BLANK_AFTER) ? 2 : 1;
  }
  return -1;
}

// The first record whose display line is at or past `line`; the end record
// when there is none.
inline const LineRecord* RecordAtLine(const ArticleView* v, int line) {
  int d = 0;
  const LineRecord* l = v->lines;
  while (l->flags != 0 && d < line) d += (l++->flags & PF_BLANK_AFTER) ? 2 : 1;
  return l;
}

inline int DisplayLines(const ArticleView* v) {
  int d = 0;
  for (const LineRecord* l = v->lines; l->flags != 0; ++l) d += (l->flags & PF_BLANK_AFTER) ? 2 : 1;
  return d;
}

// The band of the pane that shows display line `line`; empty when it is not shown.
inline RECT LineBand(const ArticleView* v, int line) {
  int d = 0, y = v->top;
  for (const LineRecord* l = v->lines; l->flags != 0; ++l) {
    if (d == line) return d >= v->topLine ? RECT{v->left, y, v->left + v->width, y + l->height} : RECT{};
    int lines = (l->flags & PF_BLANK_AFTER) ? 2 : 1;
    if (d >= v->topLine) y += lines * l->height;
    d += lines;
  }
  return {};
}

inline int CountColour(const RECT& r, COLORREF colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += Reader::At(x, y) == colour;
  return n;
}

// The screen after a hit: the pane of its kind active, its side current,
// the hit's line on top as far as the pane scrolls, highlighted, and the
// title box over the pane's foot when the article has a title.
inline void ExpectShown(const Occurrence& o, bool onScreen = true) {
  SCOPED_TRACE(testing::Message() << "expected " << o);
  bool commentary = o.article % 2 == 0;
  ArticleView* v = commentary ? CommentaryView : MainView;
  EXPECT_EQ(ActiveView, v);
  EXPECT_EQ(ActiveScrollBar, commentary ? CommentaryScrollBar : MainScrollBar);
  EXPECT_EQ(CurrentArticle, commentary ? o.article - 1 : o.article);
  EXPECT_TRUE(Reader::Shows(v, o.article));
  EXPECT_EQ(v->hitStart, o.start);
  EXPECT_EQ(v->hitEnd, o.start + o.length);
  int line = DisplayLineOf(v, o.start + o.length - 1);
  ASSERT_GE(line, 0);
  EXPECT_EQ(v->topLine, std::min(line, static_cast<int>(v->maxTopLine)));
  EXPECT_TRUE(TestMessageBoxes().empty());
  if (!onScreen) return;
  EXPECT_GT(CountColour(LineBand(v, line), kYellow), 0) << "the highlight";
  TitleLine first, second;
  GetTitleLines(v->text, &first, &second);
  if (first.length != 0 || second.length != 0) {
    EXPECT_EQ(Reader::At(v->left + v->width / 2, v->top + v->height - 3), kRed) << "the title box";
  }
}

// Everything a search that finds nothing must leave as it was.
struct Screen {
  WORD current;
  ArticleView* active;
  HWND activeBar;
  BYTE *mainText, *lowerText;
  WORD mainTop, lowerTop, mainHit[2], lowerHit[2];
  uint64_t picture;
  bool operator==(const Screen&) const = default;

  static Screen Now() {
    RECT client{};
    GetClientRect(MainWindow, &client);
    return {CurrentArticle,
            ActiveView,
            ActiveScrollBar,
            MainView->text,
            CommentaryView->text,
            MainView->topLine,
            CommentaryView->topLine,
            {MainView->hitStart, MainView->hitEnd},
            {CommentaryView->hitStart, CommentaryView->hitEnd},
            Reader::Digest(client)};
  }
};

// A step for each hit expected, one after another: it checks the hit and
// asks for the next one with F3.
inline void ExpectEachHit(std::vector<Step>* steps, const std::vector<Occurrence>& want) {
  for (size_t i = 0; i < want.size(); ++i) {
    steps->push_back([want, i] {
      SCOPED_TRACE(testing::Message() << "search " << i + 1);
      ExpectShown(want[i]);
      TestKey("F3");
    });
  }
}

// Makes a pane the active one without moving it.
inline void Activate(ArticleView* view) {
  HWND bar = view == CommentaryView ? CommentaryScrollBar : MainScrollBar;
  SendMessageW(MainWindow, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
}
