// The RTF of a flattened article: a document for a right-to-left reader in
// the Hebrew face "David", its body written from the UTF-16 text.
#pragma once

#include "platform/types.h"

// Written in front of a new document.
extern const char RtfHeader[];
#define RTF_HEADER_LENGTH 180
// Written between an existing document and an appended body: a centred red
// line of asterisks and an empty paragraph.
extern const char RtfSeparator[];
#define RTF_SEPARATOR_LENGTH 52
// Written after the separator when the old document is another program's:
// the body's codes have no fallback bytes after them, as our header says,
// but that document may say otherwise (the format's default is one).
extern const char RtfNoFallback[];
#define RTF_NO_FALLBACK_LENGTH 6
extern const char RtfClosing[];
#define RTF_CLOSING_LENGTH 3

// Hebrew presentation forms and the code points they are written as (up to
// three, 0 where fewer); an entry whose first value is 0 ends the table.
#define DECOMPOSITION_ENTRIES 27
extern const WORD DecompositionTable[DECOMPOSITION_ENTRIES + 1][4];

// The table entry of a unit, or nothing; units up to U+05EA have none.
const WORD* FindDecomposition(WCHAR unit);

// Writes the body of a NUL-terminated text at out and returns its length in
// bytes, without a NUL; with no out, returns a length that covers it.
unsigned WriteRtfBody(const WCHAR* flatText, char* out);
// The body as a NUL-terminated CheckedAlloc string, freed with LocalFree.
char* BuildRtfBody(const WCHAR* flatText);
