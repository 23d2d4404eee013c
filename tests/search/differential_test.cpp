// FindInArticle against a plain reference of the same rules: over every
// article of the book with patterns cut from its own text and blurred with
// wildcards, and over small generated articles whose text is full of
// literal '*' and '?'. Both must give the same hit, or both none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/stored.h"
#include "platform/memory.h"
#include "random.h"
#include "reference_matcher.h"
#include "search/matcher.h"

namespace {

using reference::Hit;
using reference::ReferenceFind;

Hit Find(const std::vector<BYTE>& article, int start, const std::string& pattern) {
  int length = -1;
  WORD end = FindInArticle(article.data(), static_cast<unsigned>(article.size()), static_cast<WORD>(start),
                           pattern.c_str(), &length);
  return {end, length};
}

// A piece of the article's text (no zero bytes), blurred: a byte turned into
// '?', a middle run into '*', a letter put in front, a star in front.
std::string PatternFrom(Random* rnd, const std::vector<BYTE>& article) {
  std::string piece;
  for (int tries = 0; piece.empty() && tries < 20; ++tries) {
    size_t at = rnd->Below(article.size());
    size_t n = 1 + rnd->Below(10);
    while (at < article.size() && article[at] != 0 && piece.size() < n) piece += static_cast<char>(article[at++]);
  }
  if (piece.empty()) piece = "a";
  int stars = 0;
  for (int edits = static_cast<int>(rnd->Below(4)); edits > 0; --edits) {
    switch (rnd->Below(4)) {
      case 0: piece[rnd->Below(piece.size())] = '?'; break;
      case 1:
        if (piece.size() > 2 && stars < 2) {
          size_t from = 1 + rnd->Below(piece.size() - 2);
          piece.replace(from, rnd->Below(piece.size() - from), "*");
          ++stars;
        }
        break;
      case 2: piece.insert(piece.begin(), static_cast<char>('a' + rnd->Below(27))); break;
      default:
        if (stars < 2) piece.insert(piece.begin(), '*'), ++stars;
        break;
    }
  }
  return piece;
}

void ExpectSame(const std::vector<BYTE>& article, int start, const std::string& pattern, int* hits) {
  Hit want = ReferenceFind(article, start, pattern), got = Find(article, start, pattern);
  if (want.end != 0) ++*hits;
  ASSERT_EQ(got, want) << "pattern \"" << pattern << "\" from " << start;
}

TEST(MatcherDifferential, EveryArticleOfTheBook) {
  Random rnd{12};
  int articles = 0, hits = 0, runs = 0;
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) {
    BYTE* block = FetchStored(n, nullptr);
    if (block == nullptr) continue;
    ++articles;
    std::vector<BYTE> article(block, block + StoredLength(block));
    LocalFree(block);
    for (int p = 0; p < 40; ++p) {
      SCOPED_TRACE(testing::Message() << "article " << n);
      std::string pattern = PatternFrom(&rnd, article);
      int start = p % 4 == 0 ? 0 : static_cast<int>(rnd.Below(article.size() + 8));
      // From a start, then on from just before each hit, as Search Again does.
      for (int step = 0; step < 4; ++step, ++runs) {
        ASSERT_NO_FATAL_FAILURE(ExpectSame(article, start, pattern, &hits));
        Hit h = Find(article, start, pattern);
        if (h.end == 0) break;
        start = h.end - h.length;
      }
    }
  }
  EXPECT_EQ(articles, LAST_ARTICLE);
  // The patterns come from the text: most of them must be found.
  EXPECT_GT(hits, runs / 2);
}

TEST(MatcherDifferential, GeneratedArticlesWithLiteralWildcards) {
  Random rnd{7};
  const char alphabet[] = "ab*? ";
  int hits = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<BYTE> article;
    for (size_t paras = 1 + rnd.Below(3); paras > 0; --paras) {
      article.push_back(0xB1);
      article.push_back(static_cast<BYTE>(rnd.Next()));
      for (size_t n = rnd.Below(24); n > 0; --n) article.push_back(static_cast<BYTE>(alphabet[rnd.Below(5)]));
      article.push_back(0);
    }
    // Sometimes the end mark, sometimes a text cut short by the data.
    if (rnd.Below(4) == 0) article.pop_back();  // the last text's zero
    else article.push_back(0);
    std::string pattern;
    for (size_t n = 1 + rnd.Below(6); n > 0; --n) pattern += alphabet[rnd.Below(4)];
    int start = static_cast<int>(rnd.Below(article.size() + 3));
    ASSERT_NO_FATAL_FAILURE(ExpectSame(article, start, pattern, &hits)) << "round " << round;
  }
  EXPECT_GT(hits, 2000);
}

}  // namespace
