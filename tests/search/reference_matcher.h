// A plain reference of the matcher's rules, for the differential test and
// the fuzz target: one paragraph text at a time in std::string, no shortcuts.
// Patterns with many stars make it slow; callers keep them few.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "search/matcher.h"

namespace reference {

struct Hit {
  int end;
  int length;
  bool operator==(const Hit&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Hit& h) { return os << "{end " << h.end << ", length " << h.length << "}"; }

// The rules, written out plainly on one paragraph text: the anchor compared
// literally, equal bytes taken as they are, '?' any byte, and at a '*' the
// nearest occurrence of the prefix ending at or before the facing byte; a
// missing prefix fails only that position.
inline std::optional<Hit> Reference(const std::string& text, const std::string& pattern, int from) {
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
inline Hit ReferenceFind(const std::vector<BYTE>& article, int start, std::string pattern) {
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

}  // namespace reference
