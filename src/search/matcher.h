// Finding the search pattern in one article.
//
// Right-to-left text is stored in display order, so its reading order runs
// from the end of a paragraph's stored text toward its start: each paragraph
// is searched from its last byte back to its first, while the paragraphs are
// taken in stored order. The pattern is held in the same order as the stored
// text. `*` stands for any run of bytes (the shortest), `?` for one byte;
// every other byte matches only itself.
#pragma once

#include "platform/types.h"

// The most bytes of a pattern: the search string holds them and a zero.
#define SEARCH_PATTERN_MAX 33
#define WILDCARD_ANY '*'
#define WILDCARD_ONE '?'

// Searches the article of `size` (D) bytes from startOffset for the pattern
// (zero-terminated; at most SEARCH_PATTERN_MAX bytes of it are read). The
// paragraph that holds startOffset is searched from there back to its first
// text byte, each later paragraph whole; a hit never spans two paragraphs.
// Returns the offset of the hit's last stored byte and its length in
// *length, or 0 (no hit can end on the first record's flags byte) with
// *length 0. An empty pattern finds nothing. Never reads byte D or beyond.
WORD FindInArticle(const BYTE* article, unsigned size, WORD startOffset, const char* pattern, int* length);

// The hit within the one paragraph text that begins at textBegin, scanning
// from `from` down to textBegin: its last byte, or none, and its length in
// *length. Nothing is searched when from lies before textBegin. The last
// pattern byte (the anchor) is compared literally, and so is a `*` or `?`
// that faces an equal byte; patternLength above SEARCH_PATTERN_MAX finds
// nothing.
const BYTE* MatchBackward(const BYTE* textBegin, const BYTE* pattern, int patternLength, const BYTE* from,
                          int* length);
