// What the reader changes in the index list: groups expanded and collapsed,
// the current side revealed, the marks carried over a new layout, scrolling.
// These change the marks of the table, never the stream.
#include <cstring>

#include "index/index_list.h"
#include "settings/checked_alloc.h"

namespace {

bool Shown(const IndexLine& line) { return (line.flags & IE_SHOWN) != 0; }

// A line whose record has no flags but its marks would read as the end line
// once they are cleared, and the lines after it would be lost to the table.
// It keeps a bit of its own instead: outside the style key and the marks,
// so nothing that reads a line sees it.
constexpr BYTE kStillALine = 0x20;

void ClearMark(IndexLine* line, BYTE mark) {
  line->flags &= static_cast<BYTE>(~mark);
  if (line->flags == 0) line->flags = kStillALine;
}

void Show(IndexList* list, IndexLine* line) {
  if (Shown(*line)) return;
  line->flags |= IE_SHOWN;
  ++list->shownLines;
}

void Hide(IndexList* list, IndexLine* line) {
  if (!Shown(*line)) return;
  ClearMark(line, IE_SHOWN);
  --list->shownLines;
}

bool HasTable(const IndexList* list) {
  return list != nullptr && list->entries != nullptr && list->lines != nullptr;
}

}  // namespace

int ToggleIndexGroup(IndexList* list, int line) {
  IndexLine* lines = list->lines;
  IndexLine& group = lines[line];
  int own = IndexLineIndent(list, line);
  int c = IndexLineIndent(list, line + 1);
  WORD number = group.id & IE_NUMBER, before = list->shownLines;
  bool wasExpanded = (group.flags & IE_EXPANDED) != 0;
  if (wasExpanded)
    ClearMark(&group, IE_EXPANDED);
  else
    group.flags |= IE_EXPANDED;
  bool ownLines = true;
  for (int p = line + 1; lines[p].flags != 0; ++p) {
    int indent = IndexLineIndent(list, p);
    // The header's own wrapped lines are passed over, never hidden: what
    // follows them at the first child's indent is the group.
    if (ownLines && lines[p].id == group.id) {
      c = IndexLineIndent(list, p + 1);
      continue;
    }
    ownLines = false;
    // A header with nothing indented under it has no lines to hide: the
    // headers that follow at its own indent are not its children.
    if (indent < c || indent <= own) break;
    if ((lines[p].id & IE_NUMBER) == number && indent == c) c = IndexLineIndent(list, p + 1);
    if (wasExpanded)
      Hide(list, &lines[p]);
    else if (indent == c)
      Show(list, &lines[p]);
  }
  if (list->shownLines != before) ComputeIndexMaxTop(list);
  PaintIndex(list, true);
  return -static_cast<int>(number);
}

void RevealIndexRun(IndexList* list, int line, int step) {
  WORD id = list->lines[line].id;
  for (int i = line; i >= 0 && list->lines[i].flags != 0 && list->lines[i].id == id; i += step) {
    IndexLine* l = &list->lines[i];
    if (Shown(*l)) continue;
    Show(list, l);
    if (id & IE_GROUP_ID) ClearMark(l, IE_EXPANDED);
  }
}

void RevealArticle(IndexList* list, int n) {
  if (!HasTable(list) || n == 0) return;
  IndexLine* lines = list->lines;
  int found = 0;
  while (lines[found].flags != 0 && ((lines[found].id & IE_NUMBER) != n || (lines[found].id & IE_GROUP_ID))) ++found;
  // A bookmarked side's entry in the bookmark group comes first, and is shown.
  if (lines[found].flags == 0 || Shown(lines[found])) return;
  WORD before = list->shownLines;
  RevealIndexRun(list, found, 1);
  int next = found;
  while (lines[next].flags != 0 && lines[next].id == lines[found].id) ++next;
  if (lines[next].flags != 0) RevealIndexRun(list, next, 1);
  int t = IndexLineIndent(list, found);
  for (int i = found; i >= 0; --i) {
    int indent = IndexLineIndent(list, i);
    if (indent < t) {
      RevealIndexRun(list, i, -1);
      t = indent;
    }
  }
  // The lines shown at the end must stay within reach of the scroll bar.
  if (list->shownLines != before) ComputeIndexMaxTop(list);
}

WORD* SaveIndexExpansion(const IndexList* list) {
  if (!HasTable(list) || list->shownLines == 0) return nullptr;
  int pairs = 0;
  WORD last = 0;
  for (const IndexLine* l = list->lines; l->flags != 0; ++l) {
    if (!Shown(*l) || l->id == last) continue;
    ++pairs;
    last = l->id;
  }
  WORD* saved = static_cast<WORD*>(CheckedAlloc((pairs + 1u) * 2 * sizeof(WORD)));
  WORD* out = saved;
  last = 0;
  for (const IndexLine* l = list->lines; l->flags != 0; ++l) {
    if (!Shown(*l) || l->id == last) continue;
    *out++ = l->id;
    *out++ = l->flags & IE_EXPANDED;
    last = l->id;
  }
  out[0] = out[1] = 0;
  return saved;
}

int RestoreIndexExpansion(IndexList* list, const WORD* saved) {
  if (!HasTable(list) || saved == nullptr) return INDEX_NO_LIST;
  IndexLine* lines = list->lines;
  int current = 0;
  for (const WORD* pair = saved; pair[0] != 0; pair += 2) {
    WORD id = pair[0];
    BYTE expanded = static_cast<BYTE>(pair[1] & IE_EXPANDED);
    int i = current;
    while (lines[i].flags != 0 && lines[i].id != id) ++i;
    if (lines[i].flags == 0) break;
    for (; lines[i].flags != 0 && lines[i].id == id; ++i) {
      Show(list, &lines[i]);
      lines[i].flags |= expanded;
    }
    current = i - 1;
  }
  ComputeIndexMaxTop(list);
  return INDEX_DONE;
}

int ScrollIndex(IndexList* list, int delta, int repaint, int clamp) {
  if (list == nullptr) return INDEX_NO_LIST;
  long t = static_cast<long>(list->topLine) + delta;
  if (t < 0)
    t = 0;
  else if (clamp || t > list->shownLines)
    t = t < list->maxTopLine ? t : list->maxTopLine;
  if (repaint == 1 && t == list->topLine) return 1;
  list->topLine = static_cast<WORD>(t);
  if (repaint) return PaintIndex(list, true);
  return 1;
}
