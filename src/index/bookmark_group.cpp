#include "index/bookmark_group.h"

#include <cstring>

#include "bookmarks/bookmark_list.h"
#include "content/stored.h"
#include "index/entry_stream.h"
#include "platform/memory.h"

namespace {

constexpr int kSides = (LAST_ARTICLE + 1) / 2;
constexpr BYTE kEntryLevel = 2;
constexpr BYTE kHeader[BOOKMARK_GROUP_HEADER] = {
    BOOKMARK_GROUP_ID & 0xFF, BOOKMARK_GROUP_ID >> 8, BOOKMARK_GROUP_FLAGS, 1, 'j', 'i', 'y', 'u', 0};

// The first entry of each side in a stream, found in one walk. Only the
// main-text numbers 1, 3, … 219 have one: a stored bookmark such as 0x4001
// must not find side 1's entry.
struct SideTitles {
  bool found[kSides];
  WORD offset[kSides];  // of the text
  WORD length[kSides];
  unsigned streamSize;  // EntryStreamSize of the stream
};

int SideSlot(unsigned n) {
  if (n < FIRST_ARTICLE || n >= LAST_ARTICLE || n % 2 == 0) return -1;
  return static_cast<int>(n / 2);
}

void FindTitles(const BYTE* stream, SideTitles* titles) {
  std::memset(titles, 0, sizeof *titles);
  unsigned size = stream != nullptr ? StoredLength(stream) : 0, at = 0;
  IndexEntry e;
  while (NextIndexEntry(stream, size, &at, &e)) {
    titles->streamSize += ENTRY_HEADER + e.textLength + 1u;
    if ((e.id & ~IE_NUMBER) != IE_ARTICLE_ID) continue;
    int slot = SideSlot(e.id & IE_NUMBER);
    if (slot < 0 || titles->found[slot]) continue;
    titles->found[slot] = true;
    titles->offset[slot] = e.textOffset;
    titles->length[slot] = e.textLength;
  }
}

}  // namespace

unsigned WriteBookmarkGroup(const BYTE* entries, BYTE* out) {
  SideTitles titles;
  FindTitles(entries, &titles);
  // Sizes in full width: a damaged list of thousands of bookmarks must not
  // wrap them. The joined stream keeps one end mark.
  unsigned long room = MAX_ENTRY_STREAM - ENTRY_END_MARK;
  if (titles.streamSize + BOOKMARK_GROUP_HEADER > room) return 0;
  room -= titles.streamSize;
  unsigned long size = BOOKMARK_GROUP_HEADER;
  if (out != nullptr) std::memcpy(out, kHeader, sizeof kHeader);
  for (WORD i = 0; BookmarkList != nullptr && i < BookmarkCount && BookmarkList[i] != 0; ++i) {
    WORD n = BookmarkList[i];
    int slot = SideSlot(n);
    if (slot < 0 || !titles.found[slot]) continue;
    unsigned length = titles.length[slot];
    unsigned long record = ENTRY_HEADER + length + 1u;
    if (size + record > room) continue;
    if (out != nullptr) {
      BYTE* r = out + size;
      WORD id = static_cast<WORD>(IE_ARTICLE_ID | n);
      r[0] = static_cast<BYTE>(id);
      r[1] = static_cast<BYTE>(id >> 8);
      r[2] = BOOKMARK_ENTRY_FLAGS;
      r[3] = kEntryLevel;
      std::memcpy(r + ENTRY_HEADER, entries + titles.offset[slot], length);
      r[ENTRY_HEADER + length] = 0;
    }
    size += record;
  }
  if (out != nullptr) std::memset(out + size, 0, ENTRY_END_MARK);
  return static_cast<unsigned>(size);
}

BYTE* BuildBookmarkGroup(const BYTE* entries) {
  unsigned size = WriteBookmarkGroup(entries, nullptr);
  if (size == 0) return nullptr;
  BYTE* group = NewEntryStream(size + ENTRY_END_MARK);
  if (group == nullptr) return nullptr;
  WriteBookmarkGroup(entries, group);
  return group;
}

BYTE* MergeBookmarkGroup(BYTE* entries) {
  if (BookmarkList == nullptr || BookmarkCount == 0) return entries;
  BYTE* group = BuildBookmarkGroup(entries);
  if (group == nullptr) return entries;
  return JoinEntryStreams(group, entries);
}
