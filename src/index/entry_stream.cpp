/*
 * Reads, sizes, allocates and joins streams of index records. NextIndexEntry is the single walk
 * every function here uses, so sizing and copying stop at the same record. EntryStreamSize and
 * CopyRecords count and write each record's zero byte the same way, so JoinEntryStreams allocates
 * exactly what CopyRecords then fills.
 */
#include "index/entry_stream.h"

#include <cstring>

#include "content/article.h"
#include "content/stored.h"
#include "platform/memory.h"

int NextIndexEntry(const BYTE* stream, unsigned size, unsigned* offset, IndexEntry* entry) {
  unsigned at = *offset;
  // The size limit keeps every offset inside the WORD fields of IndexEntry; a flags byte of 0 is
  // the end mark.
  if (stream == nullptr || size > 0xFFFF || at >= size || size - at < ENTRY_HEADER ||
      stream[at + 2] == 0)
    return 0;
  unsigned text = at + ENTRY_HEADER;
  unsigned length = BoundedTextLength(stream, size, text);
  entry->offset = static_cast<WORD>(at);
  entry->id = static_cast<WORD>(stream[at] | stream[at + 1] << 8);
  entry->flags = stream[at + 2];
  entry->level = stream[at + 3];
  entry->textOffset = static_cast<WORD>(text);
  entry->textLength = static_cast<WORD>(length);
  *offset = text + length + 1;
  return 1;
}

BYTE* NewEntryStream(unsigned size) {
  if (size > MAX_ENTRY_STREAM) return nullptr;
  // LPTR zeroes the block; the two extra bytes follow the layout FetchStored gives.
  return static_cast<BYTE*>(LocalAlloc(LPTR, size + 2u));
}

unsigned EntryStreamSize(const BYTE* stream) {
  unsigned size = stream != nullptr ? StoredLength(stream) : 0, at = 0, total = 0;
  IndexEntry e;
  while (NextIndexEntry(stream, size, &at, &e)) total += ENTRY_HEADER + e.textLength + 1u;
  return total;
}

namespace {

// Writes the records of a stream at `out`; returns the bytes written.
unsigned CopyRecords(const BYTE* stream, BYTE* out) {
  unsigned size = StoredLength(stream), at = 0, written = 0;
  IndexEntry e;
  while (NextIndexEntry(stream, size, &at, &e)) {
    std::memcpy(out + written, stream + e.offset, ENTRY_HEADER + e.textLength);
    written += ENTRY_HEADER + e.textLength;
    // The zero byte is written here rather than copied, so a last text cut off by the stream's end
    // still gets one.
    out[written++] = 0;
  }
  return written;
}

}  // namespace

BYTE* JoinEntryStreams(BYTE* first, BYTE* second) {
  if (second == nullptr) return first;
  if (first == nullptr) return second;
  // The records of both streams plus one end mark; NewEntryStream refuses a total above
  // MAX_ENTRY_STREAM.
  unsigned total = EntryStreamSize(first) + EntryStreamSize(second) + ENTRY_END_MARK;
  BYTE* joined = NewEntryStream(total);
  // Only first is given up here; second keeps its block and is returned unchanged.
  if (joined == nullptr) {
    LocalFree(first);
    return second;
  }
  unsigned at = CopyRecords(first, joined);
  CopyRecords(second, joined + at);
  // The end mark: the block came zeroed.
  LocalFree(first);
  LocalFree(second);
  return joined;
}
