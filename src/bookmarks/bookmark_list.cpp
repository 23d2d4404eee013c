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

const WORD kLastArticle = 220;  // the highest ArticleNumber

}  // namespace

void LoadBookmarks() {
  // Loaded once at every start, when the removal question comes back.
  g_dontAsk = false;
  FreeBookmarks();
  DWORD length = 0;
  BYTE* block = ReadSettingBinary(u"Bookmarks", nullptr, &length);
  if (block == nullptr) return;
  // The stored entries up to the first 0 entry or, without one, up to the
  // last whole entry; each ArticleNumber once, where it first stands. Only
  // ArticleNumbers name a side: the list is then at most one entry per
  // article, and its 16-bit count cannot wrap whatever the value holds.
  DWORD entries = length / 2;
  WORD* list = static_cast<WORD*>(CheckedAlloc((std::min<DWORD>(entries, kLastArticle) + 1) * sizeof(WORD)));
  bool listed[kLastArticle + 1] = {};
  WORD count = 0;
  for (DWORD i = 0; i < entries; ++i) {
    WORD n = static_cast<WORD>(block[2 * i] | block[2 * i + 1] << 8);
    if (n == 0) break;
    if (n > kLastArticle || listed[n]) continue;
    listed[n] = true;
    list[count++] = n;
  }
  list[count] = 0;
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
  if (IsBookmarked() || BookmarkCount == 0xFFFE) return;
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

