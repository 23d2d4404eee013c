// The matcher on any article, pattern and start offset. The input: the start
// offset (two bytes, big-endian), the pattern's length (one byte), the
// pattern, then the article. The article sits in a block of exactly its size,
// so a read past its end is a finding; the pattern sits in a search string's
// buffer. A hit must lie inside one paragraph's text, and when the pattern has
// few stars and the article is small the hit must be the plain reference's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/matcher.h"
#include "tests/search/reference_matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  unsigned start = static_cast<unsigned>(data[0]) << 8 | data[1];
  size_t patternLength = std::min<size_t>(data[2], size - 3);
  char pattern[SEARCH_PATTERN_MAX + 1] = {};
  std::memcpy(pattern, data + 3, std::min<size_t>(patternLength, SEARCH_PATTERN_MAX));
  std::vector<BYTE> article(data + 3 + patternLength, data + size);
  if (article.size() > 0xFFFF) return 0;

  int length = -1;
  WORD end = FindInArticle(article.data(), static_cast<unsigned>(article.size()), static_cast<WORD>(start), pattern,
                           &length);
  if (end == 0) {
    if (length != 0) std::abort();
  } else {
    // Inside the data, at least one byte, no zero byte within: one text.
    if (length < 1 || end >= article.size() || end + 1u < static_cast<unsigned>(length) + 2) std::abort();
    for (unsigned k = end + 1u - static_cast<unsigned>(length); k <= end; ++k)
      if (article[k] == 0) std::abort();
  }
  std::string text(pattern);
  if (std::count(text.begin(), text.end(), '*') <= 3 && article.size() <= 4096) {
    reference::Hit want = reference::ReferenceFind(article, static_cast<int>(start), text);
    if (want.end != end || (end != 0 && want.length != length)) std::abort();
  }
  return 0;
}
