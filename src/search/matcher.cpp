#include "search/matcher.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "content/article.h"

namespace {

constexpr ptrdiff_t kNone = -1;

// One paragraph's search. A star step searches the pattern's prefix before
// the star, ending at or before the byte that faces the star. Whether a
// prefix ends at a position does not depend on where the scan began, so a
// prefix that was not found from some byte is not found from any byte before
// it either: failedFrom keeps that, per prefix length, so that a pattern with
// many stars stays linear in the paragraph instead of retrying every prefix
// from every position.
struct Scan {
  const BYTE* text;
  const BYTE* pattern;
  uint64_t known;  // bit k: failedFrom[k] holds a position
  ptrdiff_t failedFrom[SEARCH_PATTERN_MAX + 1];
};

ptrdiff_t Backward(Scan* scan, int patternLength, ptrdiff_t from, int* length);

bool IsWildcard(BYTE b) { return b == WILDCARD_ANY || b == WILDCARD_ONE; }

// The last position at or before pos that holds the anchor, or -1.
ptrdiff_t LastOf(const BYTE* t, ptrdiff_t pos, BYTE anchor) {
  const void* found = memrchr(t, anchor, static_cast<size_t>(pos) + 1);
  return found != nullptr ? static_cast<const BYTE*>(found) - t : -1;
}

// Sixteen bytes compared at once, by the compiler's vector types.
typedef BYTE Bytes16 __attribute__((vector_size(16)));

// The last position at or before pos that holds the anchor right after the
// byte `before`, or -1. A search of the whole book that finds nothing spends
// its time here, so sixteen positions are tried at once.
ptrdiff_t LastPair(const BYTE* t, ptrdiff_t pos, BYTE before, BYTE anchor) {
  if constexpr (std::endian::native == std::endian::little) {
    while (pos >= 16) {
      Bytes16 here, previous;
      std::memcpy(&here, t + pos - 15, sizeof here);
      std::memcpy(&previous, t + pos - 16, sizeof previous);
      Bytes16 both = (here == anchor) & (previous == before);
      uint64_t halves[2];
      std::memcpy(halves, &both, sizeof halves);
      if (halves[1] != 0) return pos - 7 + (63 - std::countl_zero(halves[1])) / 8;
      if (halves[0] != 0) return pos - 15 + (63 - std::countl_zero(halves[0])) / 8;
      pos -= 16;
    }
  }
  for (; pos >= 1; --pos)
    if (t[pos] == anchor && t[pos - 1] == before) return pos;
  return -1;
}

ptrdiff_t StarStep(Scan* scan, int k, ptrdiff_t d, int* length) {
  uint64_t bit = uint64_t{1} << k;
  if ((scan->known & bit) != 0 && d <= scan->failedFrom[k]) return kNone;
  ptrdiff_t found = Backward(scan, k, d, length);
  if (found == kNone) {
    scan->failedFrom[k] = d;
    scan->known |= bit;
  }
  return found;
}

ptrdiff_t Backward(Scan* scan, int patternLength, ptrdiff_t from, int* length) {
  const BYTE* t = scan->text;
  const BYTE* p = scan->pattern;
  // An empty pattern's anchor is its terminating zero, which no text holds.
  BYTE anchor = patternLength > 0 ? p[patternLength - 1] : 0;
  // Most positions fail on the anchor, or on the plain byte before it.
  bool pair = patternLength >= 2 && !IsWildcard(p[patternLength - 2]);
  BYTE before = pair ? p[patternLength - 2] : 0;
  for (ptrdiff_t pos = from; pos >= 0; --pos) {
    pos = pair ? LastPair(t, pos, before, anchor) : LastOf(t, pos, anchor);
    if (pos < 0) break;
    int k = patternLength - 2;
    ptrdiff_t d = pos - 1;
    bool failed = false;
    while (k >= 0 && !failed) {
      if (d < 0) {
        failed = true;
      } else if (t[d] == p[k] || p[k] == WILDCARD_ONE) {
        --k;
        --d;
      } else if (p[k] == WILDCARD_ANY) {
        int prefixLength = 0;
        ptrdiff_t prefixEnd = StarStep(scan, k, d, &prefixLength);
        if (prefixEnd != kNone) {
          *length = static_cast<int>(pos - prefixEnd) + prefixLength;
          return pos;
        }
        // A prefix missing here may still occur further back, through a
        // literal '*' in the text: the next positions are tried.
        failed = true;
      } else {
        failed = true;
      }
    }
    if (!failed) {
      *length = static_cast<int>(pos - d);
      return pos;
    }
  }
  return kNone;
}

}  // namespace

const BYTE* MatchBackward(const BYTE* textBegin, const BYTE* pattern, int patternLength, const BYTE* from,
                          int* length) {
  if (textBegin == nullptr || pattern == nullptr || from == nullptr || from < textBegin || patternLength < 0 ||
      patternLength > SEARCH_PATTERN_MAX)
    return nullptr;
  Scan scan;
  scan.text = textBegin;
  scan.pattern = pattern;
  scan.known = 0;
  int found = 0;
  ptrdiff_t end = Backward(&scan, patternLength, from - textBegin, &found);
  if (end == kNone) return nullptr;
  if (length != nullptr) *length = found;
  return textBegin + end;
}

WORD FindInArticle(const BYTE* article, unsigned size, WORD startOffset, const char* pattern, int* length) {
  if (length != nullptr) *length = 0;
  if (article == nullptr || pattern == nullptr) return 0;
  int patternLength = 0;
  while (patternLength < SEARCH_PATTERN_MAX && pattern[patternLength] != 0) ++patternLength;
  if (patternLength == 0 || size == 0) return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(pattern);
  // A hit ends on the anchor, after the plain byte before it when there is
  // one: an article that holds neither anywhere is passed over in one scan,
  // as most articles are when a search goes through the book.
  BYTE anchor = bytes[patternLength - 1];
  bool pair = patternLength >= 2 && !IsWildcard(bytes[patternLength - 2]);
  ptrdiff_t last = static_cast<ptrdiff_t>(size) - 1;
  if ((pair ? LastPair(article, last, bytes[patternLength - 2], anchor) : LastOf(article, last, anchor)) < 0) return 0;
  // The records are walked where they stand, in stored order: no list of
  // them is built, so a search takes no memory and cannot run out of it.
  unsigned at = 0;
  ParagraphRecord record;
  while (NextParagraph(article, size, &at, &record)) {
    unsigned end = record.textOffset + record.textLength;  // its zero byte, or D
    if (end < startOffset || record.textLength == 0) continue;
    // A start on the flags, the parameter or the zero byte takes the whole
    // text; the zero itself is never compared (a text cut short by the end
    // of the data has none).
    unsigned from = startOffset >= record.textOffset && startOffset < end ? startOffset : end - 1;
    int found = 0;
    const BYTE* hit = MatchBackward(article + record.textOffset, bytes, patternLength, article + from, &found);
    if (hit != nullptr) {
      if (length != nullptr) *length = found;
      return static_cast<WORD>(hit - article);
    }
  }
  return 0;
}
