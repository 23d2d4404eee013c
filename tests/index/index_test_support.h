// Helpers shared by the index tests: entry streams from records, blocks as
// FetchStored makes them, a bookmark list of the test's own, and a list on
// a small canvas in "Test Fixed".
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookmarks/bookmark_list.h"
#include "content/stored.h"
#include "index/entry_stream.h"
#include "index/index_list.h"
#include "platform/gdi.h"
#include "platform/gdi/canvas.h"
#include "platform/memory.h"
#include "platform/resource.h"
#include "platform/testing.h"
#include "settings/program_state.h"
#include "view/font_choice.h"
#include "view/view_test_support.h"

namespace indextest {

using Bytes = std::vector<BYTE>;

// One record; `text` in reading order unless `stored` says it is given as stored.
struct Rec {
  int id;
  int flags;
  int level;
  std::string text;
};

// The stored (display) order of a title given in reading order.
inline std::string Stored(const std::string& reading) { return std::string(reading.rbegin(), reading.rend()); }

inline Bytes StreamBytes(const std::vector<Rec>& records, bool endMark = true) {
  Bytes bytes;
  for (const Rec& r : records) {
    bytes.push_back(static_cast<BYTE>(r.id));
    bytes.push_back(static_cast<BYTE>(r.id >> 8));
    bytes.push_back(static_cast<BYTE>(r.flags));
    bytes.push_back(static_cast<BYTE>(r.level));
    std::string stored = Stored(r.text);
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    bytes.push_back(0);
  }
  if (endMark) bytes.insert(bytes.end(), ENTRY_END_MARK, 0);
  return bytes;
}

// A block as FetchStored makes it, the two bytes after the data poisoned.
using viewtest::AllOf;
using viewtest::AnyOf;
inline BYTE* Block(const Bytes& data) { return viewtest::StoredBlock(data); }

inline BYTE* Stream(const std::vector<Rec>& records, bool endMark = true) {
  return Block(StreamBytes(records, endMark));
}

// The D bytes of a block.
inline Bytes Data(const BYTE* block) {
  if (block == nullptr) return {};
  return Bytes(block, block + StoredLength(block));
}

inline Bytes StoredIndexBytes() {
  BYTE* block = FetchStored(INDEX_NUMBER, nullptr);
  Bytes data = Data(block);
  LocalFree(block);
  return data;
}

// Replaces the program's bookmark list for one test.
inline void SetBookmarks(const std::vector<WORD>& marks) {
  FreeBookmarks();
  BookmarkList = static_cast<WORD*>(LocalAlloc(LPTR, (marks.size() + 1) * sizeof(WORD)));
  for (size_t i = 0; i < marks.size(); ++i) BookmarkList[i] = marks[i];
  BookmarkCount = static_cast<WORD>(marks.size());
}

inline struct FontSpec TestFixed(int size) {
  struct FontSpec fontSpec;
  std::memset(&fontSpec, 0, sizeof fontSpec);
  std::memcpy(fontSpec.faceName, u"Test Fixed", sizeof u"Test Fixed");
  fontSpec.size = size;
  fontSpec.letterBase = 97;
  return fontSpec;
}

// The line table as plain values.
struct Line {
  int offset, length, x, width, height, id, flags;
  bool operator==(const Line&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{" << l.offset << ", " << l.length << ", " << l.x << ", " << l.width << ", " << l.height << ", 0x"
            << std::hex << l.id << ", 0x" << l.flags << std::dec << "}";
}

inline std::vector<Line> Lines(const IndexList* list) {
  std::vector<Line> out;
  for (int i = 0; i < list->lineCount; ++i) {
    const IndexLine& l = list->lines[i];
    out.push_back({l.offset, l.length, l.x, l.width, l.height, l.id, l.flags});
  }
  return out;
}

// The ids of the shown lines, in order, one per entry.
inline std::vector<int> ShownIds(const IndexList* list) {
  std::vector<int> ids;
  for (int i = 0; i < list->lineCount; ++i) {
    const IndexLine& l = list->lines[i];
    if ((l.flags & IE_SHOWN) && (ids.empty() || ids.back() != l.id)) ids.push_back(l.id);
  }
  return ids;
}

// The icons as the settings store loads them, from the program's pack.
inline void LoadIcons() {
  for (int i = 0; i < 3; ++i) IndexIcons[i] = LoadBitmapW(nullptr, MAKEINTRESOURCEW(201 + i));
}
inline void FreeIcons() {
  for (HBITMAP& icon : IndexIcons) {
    if (icon != nullptr) DeleteObject(icon);
    icon = nullptr;
  }
}

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);

// The first line of an entry, and where it is painted from the list's top line.
inline int LineOf(const IndexList* list, int id) {
  for (int i = 0; i < list->lineCount; ++i)
    if (list->lines[i].id == id && (list->lines[i].flags & IE_SHOWN)) return i;
  return -1;
}
inline int TopOf(const IndexList* list, int line) {
  int y = list->top, passed = 0;
  for (int i = 0; i < line; ++i) {
    if (!(list->lines[i].flags & IE_SHOWN)) continue;
    if (passed++ >= list->topLine) y += list->lines[i].height;
  }
  return y;
}
// A tap on the middle of an entry's first text line.
inline int TapEntry(IndexList* list, int id) {
  int i = LineOf(list, id);
  if (i < 0) return 0;
  const IndexLine& l = list->lines[i];
  return HitTestIndex(list, l.x + l.width / 2, TopOf(list, i) + l.height / 2);
}

// Each line's bytes, read back in reading order.
inline std::vector<std::string> Texts(const IndexList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->lineCount; ++i) {
    const IndexLine& l = list->lines[i];
    std::string stored(reinterpret_cast<const char*>(list->entries) + l.offset, l.length);
    out.push_back(Stored(stored));
  }
  return out;
}

// The 9 x 9 pixels at (x, y) as '#' (black) and '.' (white).
inline std::vector<std::string> IconAt(const Canvas& canvas, int x, int y) {
  std::vector<std::string> rows;
  for (int r = 0; r < 9; ++r) {
    std::string row;
    for (int c = 0; c < 9; ++c) {
      COLORREF p = canvas.At(x + c, y + r);
      row += p == kBlack ? '#' : p == kWhite ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

inline const std::vector<std::string> kPlus = {"#########", "#.......#", "#...#...#", "#...#...#", "#.#####.#",
                                        "#...#...#", "#...#...#", "#.......#", "#########"};
inline const std::vector<std::string> kMinus = {"#########", "#.......#", "#.......#", "#.......#", "#.#####.#",
                                         "#.......#", "#.......#", "#.......#", "#########"};
inline const std::vector<std::string> kDocument = {".#####...", ".#...##..", ".#...#.#.", ".#...####", ".#......#",
                                            ".#.####.#", ".#......#", ".#.####.#", ".########"};

// Each test starts with the letters shown as stored, no Reverse, no
// bookmarks, the icons loaded, and a white canvas; the list is destroyed at
// the end.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSpec_ = FontSpec;
    savedFlags_ = Flags;
    FontSpec = TestFixed(16);
    Flags = DEFAULT_FLAGS;
    FreeBookmarks();
    LoadIcons();
  }
  void TearDown() override {
    DestroyIndexList(list_);
    list_ = nullptr;
    TestFailAllocationAt(0);
    FreeBookmarks();
    FreeIcons();
    FontSpec = savedSpec_;
    Flags = savedFlags_;
  }

  // A new list of the box on the canvas, laid out with the stream (taken
  // over, or freed when the layout refuses it); returns the layout's result.
  int LayOut(const RECT& box, BYTE* stream, int size = 16) {
    DestroyIndexList(list_);
    struct FontSpec fontSpec = TestFixed(size);
    list_ = CreateIndexList(canvas_.dc(), &box, &fontSpec, 100);
    int result = LayoutIndex(list_, stream, false);
    if (list_->entries != stream) LocalFree(stream);
    return result;
  }

  Canvas canvas_{240, 320};
  IndexList* list_ = nullptr;

 private:
  struct FontSpec savedSpec_;
  DWORD savedFlags_ = 0;
};

}  // namespace indextest
