// The index list: an IndexEntry stream laid out as right-aligned, indented
// lines in a box of a surface, with per-line shown and expanded marks, a
// 9 x 9 icon beside each entry, taps, scrolling by lines, and the expansion
// state carried over a new layout. It knows nothing of windows.
#pragma once

#include "index/entry_stream.h"
#include "platform/gdi.h"
#include "platform/types.h"
#include "view/article_view.h"
#include "view/font_choice.h"

// One laid-out line; a line whose flags is 0 ends the table.
struct IndexLine {
  WORD offset;  // in the stream of the line's first byte, in stored order
  WORD length;
  WORD x;       // left edge of the text on the surface
  WORD width;   // of the text
  WORD height;  // the text height of the entry's style font
  WORD id;
  BYTE flags;   // the entry's; IE_SHOWN and IE_EXPANDED change per line
};

struct IndexList {
  IndexLine* lines;  // lineCapacity lines and the end line
  HDC surface;       // not owned
  BYTE* entries;     // owned
  int pageLines;     // painted by the last paint
  struct FontSpec fontSpec;
  FontSlot* fontSlots;
  LONG left;
  LONG top;
  LONG width;
  LONG height;
  WORD topLine;  // counted among shown lines
  WORD shownLines;
  WORD lineCount;
  WORD lineCapacity;
  WORD maxTopLine;
};

// Results.
#define INDEX_DONE 0
#define INDEX_NO_LIST (-1)
#define INDEX_NO_STREAM 2
#define INDEX_NO_MEMORY (-2)
#define INDEX_EMPTY (-4)
// HitTestIndex: no line stands at the point.
#define INDEX_NO_LINE (-0x7FFFFFFF - 1)  // 0x80000000

#define INDEX_INDENT 13     // pixels per level, from the right edge
#define INDEX_ICON_SIZE 9
#define INDEX_ICON_GAP 4    // between a line's text and its icon
#define INDEX_GROW_STEP 128

#define INDEX_TEXT_BLUE 0xFF0000
#define INDEX_TEXT_BLACK 0x000000

// A new list on the surface, or none without a surface. box and fontSpec
// may be none; capacity > 0 makes the table at once.
IndexList* CreateIndexList(HDC surface, const RECT* box, const struct FontSpec* fontSpec, int capacity);
void DestroyIndexList(IndexList* list);
// Lays the stream out and takes it over; freeOld frees the stream held
// before. Every line starts with its record's shown and expanded marks.
int LayoutIndex(IndexList* list, BYTE* entries, bool freeOld);
int ResizeIndexList(IndexList* list, int width, int height);
int PaintIndex(IndexList* list, bool erase);
// 1 when nothing was painted, else the paint's result.
int ScrollIndex(IndexList* list, int delta, int repaint, int clamp);
// An ArticleNumber (> 0), 0 for nothing, minus a group's number after it was
// toggled, or INDEX_NO_LINE.
int HitTestIndex(IndexList* list, int x, int y);
// Shows the entry of side n, the entry after it and the headers above it.
void RevealArticle(IndexList* list, int n);
// Pairs (id, IE_EXPANDED bit) of the shown entries, ending with id 0; the
// caller frees the array. None when nothing is shown.
WORD* SaveIndexExpansion(const IndexList* list);
int RestoreIndexExpansion(IndexList* list, const WORD* saved);

// Internal operations, open to the tests.
HFONT SelectIndexStyle(IndexList* list, BYTE key, bool withColour);
int GrowIndexLines(IndexList* list, int index);
int ComputeIndexMaxTop(IndexList* list);
void DrawIndexIcon(IndexList* list, int line, int y);
int ToggleIndexGroup(IndexList* list, int line);
void RevealIndexRun(IndexList* list, int line, int step);
// Pixels between the right edge of the list and a line's text.
int IndexLineIndent(const IndexList* list, int line);
