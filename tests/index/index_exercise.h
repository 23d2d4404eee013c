// The index list on any entry stream, with or without a bookmark group in
// front, in any box, driven by any sequence of taps, scrolls, reveals,
// resizes, saves and restores. Shared by the fuzz target and the test that
// replays its findings.
//
// Input: width, height (two bytes each, big-endian, signed), left, top, one
// byte of options, the number of bookmarks B, the number of operations N;
// then N operations of three bytes (code, a, b); then B bookmarks (two
// bytes each, little-endian, as the registry keeps them); then the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bookmarks/bookmark_list.h"
#include "content/stored.h"
#include "tests/fuzz_exercise.h"
#include "index/bookmark_group.h"
#include "index/index_list.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "settings/program_state.h"
#include "view/font_choice.h"

namespace indexexercise {

constexpr size_t kHeader = 9;

enum Operation { kTap, kScroll, kReveal, kResize, kDialogResize, kPaint, kLayOutAgain, kRestore, kOperations };

inline HDC Surface() {
  static HDC dc = [] {
    HDC d = CreateCompatibleDC(nullptr);
    SelectObject(d, CreateCompatibleBitmap(d, 320, 320));
    // Icons of the right size, so that painting draws them.
    for (HBITMAP& icon : IndexIcons)
      if (icon == nullptr) icon = CreateCompatibleBitmap(d, 9, 9);
    return d;
  }();
  return dc;
}

// False when the list breaks one of its own rules: the table ends inside
// itself, every line before the end is a line of the stream, the counts agree.
inline bool Consistent(const IndexList* list) {
  if (list->lines == nullptr) return list->lineCount == 0;
  if (list->lineCount > list->lineCapacity || list->lines[list->lineCount].flags != 0) return false;
  unsigned size = list->entries != nullptr ? StoredLength(list->entries) : 0;
  int shown = 0;
  for (int i = 0; i < list->lineCount; ++i) {
    const IndexLine& l = list->lines[i];
    if (l.flags == 0 || l.length == 0) return false;
    if (list->entries != nullptr && static_cast<unsigned>(l.offset) + l.length > size) return false;
    shown += (l.flags & IE_SHOWN) != 0;
  }
  return shown == list->shownLines && list->maxTopLine <= list->shownLines;
}

inline bool Exercise(const uint8_t* data, size_t size) {
  if (size < kHeader) return true;
  int width = static_cast<int16_t>(data[0] << 8 | data[1]);
  int height = static_cast<int16_t>(data[2] << 8 | data[3]);
  int left = data[4], top = data[5];
  unsigned options = data[6];
  size_t marks = data[7], operations = data[8];
  size_t need = kHeader + 3 * operations + 2 * marks;
  if (size < need || size - need > 0xFFFF) return true;
  const uint8_t* ops = data + kHeader;
  const uint8_t* bookmarks = ops + 3 * operations;
  size_t length = size - need;
  BYTE* stream = fuzzexercise::StoredBlock(bookmarks + 2 * marks, length);
  struct FontSpec fontSpec = fuzzexercise::UseSettings(options, static_cast<int>(options >> 5) * 3);
  if (options & 8) {
    FreeBookmarks();
    BookmarkList = static_cast<WORD*>(LocalAlloc(LPTR, (marks + 1) * sizeof(WORD)));
    for (size_t i = 0; i < marks; ++i) BookmarkList[i] = static_cast<WORD>(bookmarks[2 * i] | bookmarks[2 * i + 1] << 8);
    BookmarkCount = static_cast<WORD>(marks);
    stream = MergeBookmarkGroup(stream);
  }

  RECT box = {left, top, left + width, top + height};
  IndexList* list = CreateIndexList(Surface(), &box, &fontSpec, (options & 0x10) ? 0 : 100);
  if (list == nullptr) return false;
  int result = LayoutIndex(list, stream, false);
  if (list->entries != stream) LocalFree(stream);
  bool ok = Consistent(list) && (result == INDEX_DONE || result == INDEX_EMPTY || result == INDEX_NO_STREAM);
  RevealArticle(list, 1);
  ok = ok && Consistent(list);
  for (size_t i = 0; ok && i < operations; ++i) {
    int a = ops[3 * i + 1], b = ops[3 * i + 2];
    switch (ops[3 * i] % kOperations) {
      case kTap: {
        int r = HitTestIndex(list, left + a * 2 - 8, top + b * 2 - 8);
        ok = r <= IE_NUMBER;
        break;
      }
      case kScroll: {
        int r = ScrollIndex(list, static_cast<int8_t>(a), b & 3, (b >> 2) & 1);
        ok = r == 1 || r == INDEX_DONE || r == INDEX_NO_LIST;
        break;
      }
      case kReveal:
        RevealArticle(list, a | b << 8);
        break;
      case kResize:
        ResizeIndexList(list, static_cast<int8_t>(a) * 3, static_cast<int8_t>(b) * 3);
        break;
      case kDialogResize: {
        WORD* saved = SaveIndexExpansion(list);
        ResizeIndexList(list, a * 2, b * 2);
        RestoreIndexExpansion(list, saved);
        LocalFree(saved);
        if (list->maxTopLine == 0) list->topLine = 0;
        PaintIndex(list, true);
        break;
      }
      case kPaint:
        PaintIndex(list, (a & 1) != 0);
        ok = list->pageLines <= list->shownLines;
        break;
      case kLayOutAgain:
        LayoutIndex(list, list->entries, false);
        break;
      case kRestore: {
        const WORD saved[] = {static_cast<WORD>(a | b << 8), static_cast<WORD>(b), 0, 0};
        RestoreIndexExpansion(list, saved);
        break;
      }
    }
    ok = ok && Consistent(list);
  }
  DestroyIndexList(list);
  FreeBookmarks();
  return ok;
}

}  // namespace indexexercise
