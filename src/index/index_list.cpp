// The index list's records, fonts and layout.
#include "index/index_list.h"

#include <algorithm>
#include <cstring>

#include "content/stored.h"
#include "platform/memory.h"
#include "settings/checked_alloc.h"
#include "view/text_run.h"

namespace {

constexpr int kMaxLines = 0xFFFF;

IndexLine* NewLines(int capacity) {
  return static_cast<IndexLine*>(CheckedAlloc((capacity + 1u) * sizeof(IndexLine)));
}

void EndLinesAt(IndexList* list, int line) { std::memset(&list->lines[line], 0, sizeof(IndexLine)); }

WORD Clamp16(long v) { return static_cast<WORD>(std::clamp<long>(v, 0, 0xFFFF)); }

HFONT BuildIndexFont(const struct FontSpec& fontSpec, BYTE key) {
  LOGFONTW lf;
  std::memset(&lf, 0, sizeof lf);
  LONG size = fontSpec.size;
  if (key & IE_LARGE)
    size = size != 0 ? size * 5 / 4 : 20;
  else if (key & IE_SMALL)
    size = size != 0 ? size * 6 / 8 : 14;
  lf.lfHeight = size;
  lf.lfWeight = (key & IE_BOLD) ? FW_BOLD : FW_NORMAL;
  for (int k = 0; k < LF_FACESIZE - 1 && fontSpec.faceName[k] != 0; ++k) lf.lfFaceName[k] = fontSpec.faceName[k];
  return CreateFontIndirectW(&lf);
}

// What one layout carries from entry to entry.
struct Layout {
  IndexList* list;
  int line;     // the next line of the table, always zeroed: the table ends there
  int height;   // of the lines in the font in force
  int aveChar;  // that font's average advance, for the first guess of a fit
};

void ReadMetrics(Layout* lay) {
  TEXTMETRICW tm;
  std::memset(&tm, 0, sizeof tm);
  GetTextMetricsW(lay->list->surface, &tm);
  lay->height = tm.tmHeight;
  lay->aveChar = tm.tmAveCharWidth;
}

int Extent(HDC surface, const BYTE* run, int count) {
  SIZE size;
  RunExtent(surface, run, count, &size);
  return size.cx;
}

// The bytes of the run that fit in room, and their width. A title can be far
// longer than a line, so it is measured in growing pieces: the fit is the
// same, the cost stays that of a line.
int FitRun(HDC surface, const BYTE* run, int count, int room, int guess, int* width) {
  int piece = std::min(count, std::max(guess, 8));
  for (;;) {
    int w = room, n = piece;
    MeasureRun(surface, run, &w, &n);
    if (n < piece || piece == count) {
      *width = w;
      return n;
    }
    piece = count - piece > piece ? 2 * piece : count;
  }
}

// Breaks one entry's title into lines, from the start of a copy in reading
// order; each line is the stretch of the stored text that holds its bytes.
int LayOutEntry(Layout* lay, const IndexEntry& e, int indent) {
  IndexList* list = lay->list;
  int length = e.textLength;
  if (length == 0) return INDEX_DONE;
  BYTE* copy = static_cast<BYTE*>(CheckedAlloc(length + 1u));
  const BYTE* stored = list->entries + e.textOffset;
  for (int k = 0; k < length; ++k) copy[k] = stored[length - 1 - k];
  copy[length] = 0;
  int room = list->width - indent;
  int guess = std::max(room, 0) / std::max(lay->aveChar, 1) + 8;
  int pos = 0, status = INDEX_DONE;
  for (;;) {
    while (pos < length && copy[pos] == ' ') ++pos;
    if (pos == length) break;
    if (lay->line >= list->lineCapacity && GrowIndexLines(list, lay->line) != 0) {
      status = INDEX_NO_MEMORY;
      break;
    }
    int rest = length - pos, width = 0;
    int n = FitRun(list->surface, copy + pos, rest, room, guess, &width);
    if (n < rest && copy[pos + n] != ' ') {
      int k = n - 1;
      while (k >= 1 && copy[pos + k] != ' ') --k;
      if (k >= 1) {
        n = k;
        width = Extent(list->surface, copy + pos, k);
      }
    }
    // Not one letter fits: it goes on a line of its own, so the layout ends.
    if (n == 0) {
      n = 1;
      width = Extent(list->surface, copy + pos, 1);
    }
    IndexLine* line = &list->lines[lay->line];
    line->offset = static_cast<WORD>(e.textOffset + length - pos - n);
    line->length = static_cast<WORD>(n);
    line->width = Clamp16(width);
    line->height = Clamp16(lay->height);
    line->id = e.id;
    line->flags = e.flags;
    line->x = Clamp16(static_cast<long>(list->left) + list->width - indent - width);
    if (e.flags & IE_SHOWN) ++list->shownLines;
    EndLinesAt(list, ++lay->line);
    pos += n;
  }
  LocalFree(copy);
  return status;
}

}  // namespace

IndexList* CreateIndexList(HDC surface, const RECT* box, const struct FontSpec* fontSpec, int capacity) {
  if (surface == nullptr) return nullptr;
  IndexList* list = static_cast<IndexList*>(CheckedAlloc(sizeof(IndexList)));
  std::memset(list, 0, sizeof *list);
  list->surface = surface;
  if (fontSpec != nullptr) list->fontSpec = *fontSpec;
  if (box != nullptr) {
    list->left = box->left;
    list->top = box->top;
    list->width = box->right - box->left;
    list->height = box->bottom - box->top;
  }
  if (capacity > 0) {
    capacity = std::min(capacity, kMaxLines);
    list->lines = NewLines(capacity);
    EndLinesAt(list, 0);
    list->lineCapacity = static_cast<WORD>(capacity);
  }
  return list;
}

void DestroyIndexList(IndexList* list) {
  if (list == nullptr) return;
  LocalFree(list->entries);
  LocalFree(list->lines);
  while (list->fontSlots != nullptr) {
    FontSlot* next = list->fontSlots->next;
    if (list->fontSlots->font != nullptr) DeleteObject(list->fontSlots->font);
    LocalFree(list->fontSlots);
    list->fontSlots = next;
  }
  LocalFree(list);
}

HFONT SelectIndexStyle(IndexList* list, BYTE key, bool withColour) {
  key &= IE_STYLE_KEY;
  FontSlot* slot = list->fontSlots;
  while (slot != nullptr && slot->key != key) slot = slot->next;
  if (slot == nullptr) {
    slot = static_cast<FontSlot*>(CheckedAlloc(sizeof(FontSlot)));
    std::memset(slot, 0, sizeof *slot);
    slot->key = key;
    slot->next = list->fontSlots;
    list->fontSlots = slot;
  }
  if (slot->font == nullptr) slot->font = BuildIndexFont(list->fontSpec, key);
  if (withColour)
    SetTextColor(list->surface,
                 (key & (IE_BOLD | IE_LARGE)) == (IE_BOLD | IE_LARGE) ? INDEX_TEXT_BLUE : INDEX_TEXT_BLACK);
  // Without a font the style is drawn in the font in force.
  if (slot->font == nullptr) return nullptr;
  return static_cast<HFONT>(SelectObject(list->surface, slot->font));
}

int LayoutIndex(IndexList* list, BYTE* entries, bool freeOld) {
  if (list == nullptr) return INDEX_NO_LIST;
  list->shownLines = list->maxTopLine = 0;
  if (entries == nullptr) {
    if (freeOld) {
      LocalFree(list->entries);
      list->entries = nullptr;
    }
    return INDEX_NO_STREAM;
  }
  unsigned size = StoredLength(entries), at = 0;
  IndexEntry e;
  if (!NextIndexEntry(entries, size, &at, &e) || e.textLength == 0) return INDEX_EMPTY;
  // The table is emptied and the stream taken over before any line is made:
  // a paint while the program reports a shortage sees only lines that point
  // into the stream it holds.
  if (list->lines != nullptr && list->lineCapacity != 0) EndLinesAt(list, 0);
  list->lineCount = 0;
  if (list->entries != entries) {
    if (freeOld) LocalFree(list->entries);
    list->entries = entries;
  }
  if (list->lines == nullptr || list->lineCapacity == 0) {
    LocalFree(list->lines);
    list->lines = nullptr;
    list->lineCapacity = 0;
    list->lines = NewLines(INDEX_GROW_STEP);
    EndLinesAt(list, 0);
    list->lineCapacity = INDEX_GROW_STEP;
  }

  Layout lay = {list, 0, 0, 0};
  HFONT kept = SelectIndexStyle(list, 1, false);
  ReadMetrics(&lay);
  BYTE previous = 1;
  int status = INDEX_DONE;
  at = 0;
  while (status == INDEX_DONE && NextIndexEntry(entries, size, &at, &e)) {
    int indent = INDEX_INDENT * e.level;
    if (indent >= list->width) indent = 0;
    if ((e.flags ^ previous) & IE_STYLE_KEY) {
      HFONT before = SelectIndexStyle(list, e.flags, false);
      if (kept == nullptr) kept = before;
      ReadMetrics(&lay);
    }
    previous = e.flags;
    status = LayOutEntry(&lay, e, indent);
  }
  list->lineCount = static_cast<WORD>(lay.line);
  ComputeIndexMaxTop(list);
  if (kept != nullptr) SelectObject(list->surface, kept);
  return status;
}

int ResizeIndexList(IndexList* list, int width, int height) {
  if (list == nullptr) return INDEX_NO_LIST;
  list->width = width;
  list->height = height;
  return LayoutIndex(list, list->entries, false);
}

int GrowIndexLines(IndexList* list, int index) {
  if (list == nullptr || list->lines == nullptr) return INDEX_NO_MEMORY;
  int capacity = list->lineCapacity;
  int grown = std::min(capacity + INDEX_GROW_STEP, kMaxLines);
  if (grown <= capacity) {
    EndLinesAt(list, index);
    return INDEX_NO_MEMORY;
  }
  IndexLine* lines = NewLines(grown);
  std::memcpy(lines, list->lines, (capacity + 1u) * sizeof(IndexLine));
  LocalFree(list->lines);
  list->lines = lines;
  list->lineCapacity = static_cast<WORD>(grown);
  return INDEX_DONE;
}

int ComputeIndexMaxTop(IndexList* list) {
  if (list == nullptr || list->lines == nullptr || list->shownLines == 0 || list->lineCount == 0)
    return INDEX_NO_LIST;
  long room = list->height;
  int fit = 0;
  for (int i = list->lineCount - 1; i >= 0; --i) {
    const IndexLine& line = list->lines[i];
    if (line.height > room) break;
    if (line.flags & IE_SHOWN) {
      ++fit;
      room -= line.height;
    }
  }
  list->maxTopLine = static_cast<WORD>(std::max(list->shownLines - fit, 0));
  return INDEX_DONE;
}

int IndexLineIndent(const IndexList* list, int line) {
  const IndexLine& l = list->lines[line];
  return static_cast<int>(list->left + list->width - l.x - l.width);
}
