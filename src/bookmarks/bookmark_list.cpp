#include "bookmarks/bookmark_list.h"

#include <algorithm>
#include <cstring>

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "settings/checked_alloc.h"
#include "settings/program_state.h"
#include "settings/settings_store.h"

WORD* BookmarkList;
WORD BookmarkCount;

namespace {

bool g_dontAsk;  // set by the Cancel answer; never stored

// The most entries a stored list keeps as it stands: one more added still
// fits the 16-bit count.
const DWORD kMaxEntries = 0xFFFE;

WORD EntryAt(const BYTE* block, DWORD i) { return static_cast<WORD>(block[2 * i] | block[2 * i + 1] << 8); }

}  // namespace

void LoadBookmarks() {
  // Loaded once at every start, when the removal question comes back.
  g_dontAsk = false;
  FreeBookmarks();
  DWORD length = 0;
  BYTE* block = ReadSettingBinary(u"Bookmarks", nullptr, &length);
  if (block == nullptr) return;
  // The value's whole entries as stored, but for 0s: a 0 inside the list
  // would end it for every search, and the entries after it, listed in
  // nothing, would come back at every toggle. A value the reader did not
  // write may lack its end mark.
  DWORD entries = length / 2, kept = 0;
  for (DWORD i = 0; i < entries; ++i) kept += EntryAt(block, i) != 0;
  // More than the count holds: the reader never wrote such a value, and the
  // list has meaning only once per number, so each number is kept once,
  // where it first stands. There are at most 0xFFFF of them.
  bool once = kept > kMaxEntries;
  BYTE* seen = once ? static_cast<BYTE*>(CheckedAlloc(0x10000)) : nullptr;
  if (seen != nullptr) std::memset(seen, 0, 0x10000);
  WORD* list = static_cast<WORD*>(CheckedAlloc((std::min<DWORD>(kept, 0xFFFF) + 1) * sizeof(WORD)));
  WORD count = 0;
  for (DWORD i = 0; i < entries; ++i) {
    WORD n = EntryAt(block, i);
    if (n == 0) continue;
    if (once) {
      if (seen[n]) continue;
      seen[n] = 1;
    }
    list[count++] = n;
  }
  list[count] = 0;
  LocalFree(seen);
  LocalFree(block);
  BookmarkList = list;
  BookmarkCount = count;
}

void SaveBookmarks() {
  if (BookmarkList != nullptr) {
    WriteSettingBinary(u"Bookmarks", reinterpret_cast<const BYTE*>(BookmarkList),
                       static_cast<DWORD>((BookmarkCount + 1) * sizeof(WORD)));
  } else {
    const WORD none = 0;
    WriteSettingBinary(u"Bookmarks", reinterpret_cast<const BYTE*>(&none), sizeof none);
  }
}

void FreeBookmarks() {
  LocalFree(BookmarkList);
  BookmarkList = nullptr;
  BookmarkCount = 0;
}

BOOL IsBookmarked() {
  if (BookmarkList == nullptr) return FALSE;
  for (const WORD* p = BookmarkList; *p != 0; ++p)
    if (*p == CurrentArticle) return TRUE;
  return FALSE;
}

void AddBookmark() {
  if (IsBookmarked() || BookmarkCount == 0xFFFF) return;
  WORD* list = static_cast<WORD*>(LocalAlloc(LMEM_FIXED, (BookmarkCount + 2u) * sizeof(WORD)));
  if (list == nullptr) return;
  if (BookmarkList != nullptr) {
    std::memcpy(list, BookmarkList, BookmarkCount * sizeof(WORD));
    LocalFree(BookmarkList);
  }
  list[BookmarkCount] = CurrentArticle;
  ++BookmarkCount;
  list[BookmarkCount] = 0;
  BookmarkList = list;
}

void RemoveBookmark() {
  if (BookmarkList == nullptr) return;
  WORD kept = 0;
  for (WORD i = 0; i < BookmarkCount; ++i) {
    if (BookmarkList[i] != CurrentArticle) BookmarkList[kept++] = BookmarkList[i];
  }
  BookmarkCount = kept;
  BookmarkList[kept] = 0;
}

void ToggleBookmark(BOOL isBookmarked) {
  if (!isBookmarked) {
    AddBookmark();
    return;
  }
  if (!g_dontAsk) {
    int answer = MessageBoxW(MainWindow, u"Remove Bookmark?\n\nCancel - Don't ask again", u"Bookmark", MB_YESNOCANCEL);
    if (answer == IDNO) return;
    if (answer == IDCANCEL) g_dontAsk = true;
  }
  RemoveBookmark();
}

