// An article as one UTF-16 text: a line per paragraph, with its indentation
// spaces, rules as rows of hyphens and the blank lines the records ask for.
// Nothing of the screen layout survives.
#pragma once

#include "content/article.h"
#include "platform/types.h"

// FlattenArticle's results.
#define FLATTEN_DONE 0
#define FLATTEN_OVERFLOW 1
#define FLATTEN_NO_MEMORY 2  // the letter mapping had no buffer: nothing usable was written

// The parts of the buffer size, counted in UTF-16 units.
struct ArticleMeasure {
  unsigned textUnits;  // B + B / 2, B the bytes before the end mark
  unsigned hyphens;    // D, over the rule records
  unsigned indents;    // S, the indentation spaces of the other records
};

// Walks the records of an article (a block as FetchStored gives it) once;
// returns R + K, the records and those with PF_BLANK_AFTER, and fills *out.
unsigned MeasureArticle(const BYTE* article, ArticleMeasure* out);
// A CheckedAlloc buffer that holds the flattened article, its NUL included;
// *size is its size in bytes. The caller frees it with LocalFree.
WCHAR* AllocTextBuffer(const BYTE* article, unsigned* size);
// The row's length: p up to 160, (p - 160) * 2 above.
unsigned RuleLength(const ParagraphRecord* record);
// Writes the hyphens of a rule record at out; returns the position after them.
WCHAR* WriteRule(const ParagraphRecord* record, WCHAR* out);
// Writes the flattened text and its NUL into buffer, `size` bytes. Returns
// FLATTEN_DONE; FLATTEN_OVERFLOW after telling the reader, when the text
// would not fit; FLATTEN_NO_MEMORY when a paragraph could not be mapped.
int FlattenArticle(const BYTE* article, WCHAR* buffer, unsigned size);
