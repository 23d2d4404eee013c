#include "tools/book/compress.h"

#include <algorithm>
#include <limits>

namespace {

constexpr size_t kMaxDistance = 2047;
constexpr size_t kMinCopy = 3;
constexpr size_t kMaxCopy = 10;
constexpr size_t kMaxRun = 8;
constexpr unsigned kMaxHashBits = 15;
// Earlier places tried for a match by the fast path: the nearest ones, where
// most of the long matches of running text are.
constexpr unsigned kFastTries = 2;

enum TokenKind : uint8_t { kCopy, kSpacePair, kLiteral, kRun };

struct Match {
  uint8_t length = 0;  // 0 when there is no match of kMinCopy bytes
  uint16_t distance = 0;
};

// The cheapest encoding of the data from one position to the end.
struct Step {
  uint32_t bytes = std::numeric_limits<uint32_t>::max();
  uint32_t tokens = 0;
  TokenKind kind = kLiteral;
  uint8_t length = 0;
};

bool IsSingleLiteral(uint8_t c) { return c == 0 || (c >= 0x09 && c <= 0x7F); }

bool StartsSpacePair(const uint8_t* data, size_t size, size_t i) {
  return i + 1 < size && data[i] == 0x20 && data[i + 1] >= 0x40 && data[i + 1] <= 0x7F;
}

// The first `length` bytes at p (3 or more), spread over the table's bits.
uint32_t Hash(const uint8_t* p, size_t length, unsigned bits) {
  uint32_t key = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  for (size_t k = 3; k < length; ++k) key = key * 0x01000193u ^ p[k];
  return (key * 2654435761u) >> (32 - bits);
}

// Earlier positions by the hash of their first `length` bytes, nearest
// first: head[h] is the latest, previous[p] the one before p.
struct Chains {
  size_t length;
  unsigned bits;
  std::vector<int32_t> head, previous;

  Chains(size_t bytes, size_t size, unsigned tableBits)
      : length(bytes), bits(tableBits), head(size_t{1} << tableBits, -1), previous(size, -1) {}
  int32_t First(const uint8_t* data, size_t i) const { return head[Hash(data + i, length, bits)]; }
  void Add(const uint8_t* data, size_t size, size_t i) {
    if (i + length > size) return;
    uint32_t h = Hash(data + i, length, bits);
    previous[i] = head[h];
    head[h] = static_cast<int32_t>(i);
  }
};

// Walks one chain from the nearest position within the window: the longest
// match of at most `limit` bytes, nearest first among equals, improving on
// *best; stops at the first of `enough` bytes, or after `tries` places (0:
// all).
void Search(const Chains& chains, const uint8_t* data, size_t i, size_t limit, size_t enough, unsigned tries,
            Match* best) {
  unsigned tried = 0;
  for (int32_t p = chains.First(data, i); p >= 0 && i - static_cast<size_t>(p) <= kMaxDistance;
       p = chains.previous[p]) {
    if (tries != 0 && tried++ == tries) break;
    const uint8_t* from = data + p;
    size_t n = 0;
    while (n < limit && from[n] == data[i + n]) ++n;
    if (n >= kMinCopy && n > best->length) {
      best->length = static_cast<uint8_t>(n);
      best->distance = static_cast<uint16_t>(i - static_cast<size_t>(p));
      if (n >= enough) return;
    }
  }
}

// The longest match at every position, nearest first among equals. Every
// earlier position in the window that could match is tried (or the nearest
// `tries` of the same 3-byte hash when that is not 0), so the longest match
// is exact, not a heuristic one. Text as repetitive as two letters at
// random has hundreds of places with the same first 3 bytes in the window:
// a match of 10 bytes is looked for first among those that share their
// first 10, then of 5 to 9 among those that share 5, and only then among
// those that share 3, where the first match of 4 is the longest left.
std::vector<Match> FindMatches(const uint8_t* data, size_t size, unsigned tries) {
  std::vector<Match> matches(size);
  if (size < kMinCopy) return matches;
  // A table no larger than the input keeps many small calls cheap.
  unsigned bits = 4;
  while (bits < kMaxHashBits && (size_t{1} << bits) < size) ++bits;
  constexpr size_t kLong = 5;
  bool exact = tries == 0;
  // The fast path searches only the first: the others stay empty.
  Chains three(kMinCopy, size, bits), five(kLong, exact ? size : 0, exact ? bits : 0),
      ten(kMaxCopy, exact ? size : 0, exact ? bits : 0);
  for (size_t i = 0; i + kMinCopy <= size; ++i) {
    size_t limit = std::min(kMaxCopy, size - i);
    Match best;
    if (!exact || limit < kMaxCopy) {
      Search(three, data, i, limit, limit, tries, &best);
    } else {
      // A place in a chain may share only the hash: a shorter match found
      // there is not the longest until the next chain is searched.
      Search(ten, data, i, kMaxCopy, kMaxCopy, 0, &best);
      if (best.length < kMaxCopy) {
        best = Match{};
        Search(five, data, i, kMaxCopy - 1, kMaxCopy - 1, 0, &best);
      }
      if (best.length < kLong) {
        best = Match{};
        Search(three, data, i, kLong - 1, kLong - 1, 0, &best);
      }
    }
    matches[i] = best;
    three.Add(data, size, i);
    if (exact) {
      five.Add(data, size, i);
      ten.Add(data, size, i);
    }
  }
  return matches;
}

void Consider(Step* best, const Step& next, TokenKind kind, size_t length, uint32_t cost) {
  uint32_t bytes = next.bytes + cost;
  uint32_t tokens = next.tokens + 1;
  if (bytes < best->bytes || (bytes == best->bytes && tokens < best->tokens)) {
    *best = Step{bytes, tokens, kind, static_cast<uint8_t>(length)};
  }
}

// The cheapest stream over the matches found with that many tries a position
// (0: all). With `few` only the tokens that most often win are weighed: the
// longest copy, and a literal run only where a byte cannot stand alone (a
// run there costs what a literal and a shorter run cost).
std::vector<uint8_t> Compress(const uint8_t* data, size_t size, unsigned tries, bool few) {
  std::vector<uint8_t> out;
  if (size == 0) return out;
  std::vector<Match> matches = FindMatches(data, size, tries);

  // Backward over the positions: steps[i] is the optimum for data[i..size).
  // Options are tried in one fixed order and only a strictly better one
  // replaces the current choice, which makes ties deterministic.
  std::vector<Step> steps(size + 1);
  steps[size] = Step{0, 0, kLiteral, 0};
  for (size_t i = size; i-- > 0;) {
    Step best;
    size_t shortest = few ? matches[i].length : kMinCopy;
    for (size_t n = matches[i].length; n >= kMinCopy && n >= shortest; --n)
      Consider(&best, steps[i + n], kCopy, n, 2);
    if (StartsSpacePair(data, size, i)) Consider(&best, steps[i + 2], kSpacePair, 2, 1);
    if (IsSingleLiteral(data[i])) Consider(&best, steps[i + 1], kLiteral, 1, 1);
    size_t longestRun = few && IsSingleLiteral(data[i]) ? 0 : kMaxRun;
    for (size_t n = 1; n <= longestRun && i + n <= size; ++n) {
      Consider(&best, steps[i + n], kRun, n, static_cast<uint32_t>(n + 1));
    }
    steps[i] = best;
  }

  out.reserve(steps[0].bytes);
  for (size_t i = 0; i < size;) {
    const Step& s = steps[i];
    switch (s.kind) {
      case kCopy: {
        unsigned distance = matches[i].distance;
        out.push_back(static_cast<uint8_t>(0x80 | distance >> 5));
        out.push_back(static_cast<uint8_t>((distance & 0x1F) << 3 | (s.length - kMinCopy)));
        break;
      }
      case kSpacePair:
        out.push_back(static_cast<uint8_t>(data[i + 1] | 0x80));
        break;
      case kLiteral:
        out.push_back(data[i]);
        break;
      case kRun:
        out.push_back(s.length);
        out.insert(out.end(), data + i, data + i + s.length);
        break;
    }
    i += s.length;
  }
  return out;
}

}  // namespace

std::vector<uint8_t> CompressPalmDoc(const uint8_t* data, size_t size) { return Compress(data, size, 0, false); }

std::vector<uint8_t> CompressPalmDocFast(const uint8_t* data, size_t size) {
  return Compress(data, size, kFastTries, true);
}
