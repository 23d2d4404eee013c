// The index list on its surface: painting from the scroll position, the
// icons, and what a tap hits.
#include <algorithm>

#include "content/stored.h"
#include "index/index_list.h"
#include "settings/program_state.h"
#include "view/text_run.h"

namespace {

// The order is the index into IndexIcons: a collapsed group draws the plus box, an expanded one
// the minus box, anything else the document.
enum { kPlusBox, kMinusBox, kDocument };

// The first line after `topLine` shown lines, or the end line.
int FirstPainted(const IndexList* list) {
  // Hidden lines are stepped over but not counted; with topLine 2 and lines shown, hidden, shown,
  // shown, the result is 3.
  int i = 0, passed = 0;
  while (list->lines[i].flags != 0 && passed < list->topLine) {
    if (list->lines[i].flags & IE_SHOWN) ++passed;
    ++i;
  }
  return i;
}

}  // namespace

int PaintIndex(IndexList* list, bool erase) {
  if (list == nullptr || list->entries == nullptr || list->lines == nullptr) return INDEX_NO_LIST;
  list->pageLines = 0;
  // A top line past the shown count falls back to the last top that still fills the box.
  if (list->topLine > list->shownLines) list->topLine = list->maxTopLine;
  int i = FirstPainted(list);
  COLORREF colour = GetTextColor(list->surface);
  // The end line's flags are 0, so an empty page selects the style with key 0.
  BYTE key = list->lines[i].flags & IE_STYLE_KEY;
  HFONT kept = SelectIndexStyle(list, key, true);
  if (erase) {
    Box box = {list->left, list->top, list->width, list->height};
    FillBox(list->surface, &box, WHITE_BRUSH);
  }
  unsigned size = StoredLength(list->entries);
  long y = list->top, room = list->height;
  WORD lastId = 0;
  for (; list->lines[i].flags != 0; ++i) {
    const IndexLine& line = list->lines[i];
    // Any line taller than the room left ends the page, whether it is shown or not.
    if (line.height > room) break;
    if (!(line.flags & IE_SHOWN)) continue;
    if ((line.flags & IE_STYLE_KEY) != key) {
      key = line.flags & IE_STYLE_KEY;
      HFONT before = SelectIndexStyle(list, key, true);
      if (kept == nullptr) kept = before;
    }
    // One icon per entry, on its first shown line, since that entry's lines share its id.
    if (line.id != lastId) {
      DrawIndexIcon(list, i, static_cast<int>(y));
      lastId = line.id;
    }
    // Offset and length are clamped to the stored stream: with size 100, offset 95 and length 10,
    // only 5 bytes are drawn.
    int length = static_cast<int>(std::min<unsigned>(line.length, size - std::min<unsigned>(line.offset, size)));
    DrawRun(list->surface, list->entries + std::min<unsigned>(line.offset, size), length, line.x,
            static_cast<int>(y), line.width, line.height);
    y += line.height;
    room -= line.height;
    ++list->pageLines;
  }
  // The font and colour in force before the paint come back.
  if (kept != nullptr) SelectObject(list->surface, kept);
  SetTextColor(list->surface, colour);
  return INDEX_DONE;
}

void DrawIndexIcon(IndexList* list, int line, int y) {
  const IndexLine& l = list->lines[line];
  int which = kDocument;
  if (l.id & IE_GROUP_ID) which = (l.flags & IE_EXPANDED) ? kMinusBox : kPlusBox;
  HBITMAP icon = IndexIcons[which];
  if (icon == nullptr) return;
  HDC memory = CreateCompatibleDC(list->surface);
  if (memory == nullptr) return;
  HGDIOBJ before = SelectObject(memory, icon);
  // The icon is centred on the line: a height of 15 gives 3; a line under 9 pixels puts it at the
  // top.
  int half = (l.height - INDEX_ICON_SIZE) / 2;
  StretchBlt(list->surface, l.x + l.width + INDEX_ICON_GAP, y + (half > 0 ? half : 0), INDEX_ICON_SIZE,
             INDEX_ICON_SIZE, memory, 0, 0, INDEX_ICON_SIZE, INDEX_ICON_SIZE, SRCCOPY);
  SelectObject(memory, before);
  DeleteDC(memory);
}

int HitTestIndex(IndexList* list, int x, int y) {
  if (list == nullptr || list->entries == nullptr || list->lines == nullptr) return 0;
  // The edges belong to the box.
  if (x < list->left || x > list->left + list->width || y < list->top || y > list->top + list->height) return 0;
  int i = FirstPainted(list);
  long bottom = list->top, room = list->height;
  for (; list->lines[i].flags != 0; ++i) {
    const IndexLine& line = list->lines[i];
    // The point lies below the last line that fits on the page.
    if (line.height > room) return INDEX_NO_LINE;
    if (!(line.flags & IE_SHOWN)) continue;
    bottom += line.height;
    // The bottom pixel belongs to the upper line: with top 0 and 15-pixel lines, y 15 hits the
    // first line.
    if (y <= bottom) break;
    room -= line.height;
  }
  const IndexLine& hit = list->lines[i];
  // The walk reached the end line without meeting the point.
  if (hit.flags == 0) return INDEX_NO_LINE;
  // The text, the gap and the icon answer; a header also to the box's right edge.
  if (hit.x <= x && x <= hit.x + hit.width + INDEX_INDENT) {
    if (hit.id & IE_ARTICLE_ID) return hit.id & IE_NUMBER;
    return ToggleIndexGroup(list, i);
  }
  // Right of the text, only a header answers, as far as the box's right edge.
  if ((hit.id & IE_GROUP_ID) && x > hit.x + hit.width) return ToggleIndexGroup(list, i);
  return 0;
}
