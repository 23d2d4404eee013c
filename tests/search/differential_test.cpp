// FindInArticle against a plain reference of the same rules: over every
// article of the book with patterns cut from its own text and blurred with
// wildcards, and over small generated articles whose text is full of
// literal '*' and '?'. Both must give the same hit, or both none.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/stored.h"
#include "platform/memory.h"
#include "search/matcher.h"

namespace {

struct Hit {
  int end;
  int length;
  bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Hit& h) { return os << "{end " << h.end << ", length " << h.length << "}"; }

// The rules, written out plainly on one paragraph text: the anchor compared
// literally, equal bytes taken as they are, '?' any byte, and at a '*' the
// nearest occurrence of the prefix ending at or before the facing byte; a
// missing prefix fails only that position.
std::optional<Hit> Reference(const std::string& text, const std::string& pattern, int from) {
  char anchor = pattern.empty() ? '\0' : pattern.back();
  for (int pos = from; pos >= 0; --pos) {
    if (text[static_cast<size_t>(pos)] != anchor) continue;
    int k = static_cast<int>(pattern.size()) - 2, d = pos - 1;
    for (;;) {
      if (k < 0) return Hit{pos, pos - d};
      if (d < 0) break;
      char p = pattern[static_cast<size_t>(k)], t = text[static_cast<size_t>(d)];
      if (t == p || p == '?') {
        --k, --d;
        continue;
      }
      if (p == '*') {
        if (std::optional<Hit> prefix = Reference(text, pattern.substr(0, static_cast<size_t>(k)), d))
          return Hit{pos, pos - prefix->end + prefix->length};
      }
      break;
    }
  }
  return std::nullopt;
}

// Paragraphs in stored order: flags, parameter, text up to a zero (or the end
// of the data); a zero flags byte, or a flags byte with no parameter after
// it, ends the article.
Hit ReferenceFind(const std::vector<BYTE>& article, int start, std::string pattern) {
  pattern = pattern.substr(0, SEARCH_PATTERN_MAX);
  if (pattern.empty()) return {0, 0};
  size_t at = 0, size = article.size();
  while (at + 1 < size && article[at] != 0) {
    size_t begin = at + 2, end = begin;
    while (end < size && article[end] != 0) ++end;
    if (end > begin && static_cast<int>(end) >= start) {
      int from = start >= static_cast<int>(begin) && start < static_cast<int>(end) ? start : static_cast<int>(end) - 1;
      std::string text(article.begin() + static_cast<long>(begin), article.begin() + static_cast<long>(end));
      if (std::optional<Hit> h = Reference(text, pattern, from - static_cast<int>(begin)))
        return {static_cast<int>(begin) + h->end, h->length};
    }
    at = end + 1;
  }
  return {0, 0};
}

Hit Find(const std::vector<BYTE>& article, int start, const std::string& pattern) {
  int length = -1;
  WORD end = FindInArticle(article.data(), static_cast<unsigned>(article.size()), static_cast<WORD>(start),
                           pattern.c_str(), &length);
  return {end, length};
}

// splitmix64: a fixed sequence, so a failure repeats.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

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
