/*
 * Breaks an article's stored paragraphs into a table of line records for an ArticleView, and
 * manages that view's fonts and line table. LayoutArticle reads paragraphs with NextParagraph,
 * selects a font for each style key through SelectStyle, which caches one font per key in the
 * view's FontSlot list, and passes text paragraphs to LayOutText and MakeLines and rules to
 * LayOutRule. Each of these writes LineRecords, growing the table through GrowLineTable. EndTable
 * closes the table with a zero record and sets the counts, and ComputeMaxTopLine then derives the
 * highest scroll position. Scroll positions count the blank line after a paragraph as a line of
 * its own, so totalLines can exceed lineCount.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "content/article.h"
#include "content/stored.h"
#include "platform/memory.h"
#include "view/article_view.h"
#include "view/letters.h"

// Per-character extents shared by all layouts: TakeEnds replaces the buffer only when it is too
// small, and each FitUnits call overwrites it, so its values belong to the last piece measured.
PenBuffer LineEnds = {nullptr, 0};

namespace {

// First size of a line table and the step of each growth.
constexpr int kGrowStep = 128;
// Cap on records, so the counts fit the WORD fields lineCapacity, lineCount and totalLines.
constexpr int kMaxLines = 0xFFFF;

LineRecord* AllocateLines(int capacity) {
  // One record more than capacity is allocated: the zero end mark that EndTable or a failed
  // GrowLineTable writes at index capacity needs that slot.
  return static_cast<LineRecord*>(LocalAlloc(LMEM_FIXED, (capacity + 1u) * sizeof(LineRecord)));
}

void ReleaseSlotFonts(ArticleView* view) {
  // Fonts are deleted but the slots and their keys stay, so SelectStyle builds each font again
  // from the view's current spec when it is next asked for.
  for (FontSlot* slot = view->fontSlots; slot != nullptr; slot = slot->next) {
    if (slot->font != nullptr) DeleteObject(slot->font);
    slot->font = nullptr;
  }
}

// What one layout carries from record to record.
struct Layout {
  ArticleView* view;
  int line;        // next record of the table
  int indent;      // the running indent
  int height;      // of the lines of the font in force
  int maxChar;     // tmMaxCharWidth of that font
  int aveChar;     // tmAveCharWidth of that font
  int blankLines;  // blank lines after paragraphs so far
  HFONT kept;      // the surface's font before the layout
};

void ReadMetrics(Layout* lay) {
  // Zeroed first, so a failed call leaves metrics of 0; MakeLines guards against the resulting 0
  // average width with max(…, 1).
  TEXTMETRICW tm;
  std::memset(&tm, 0, sizeof tm);
  GetTextMetricsW(lay->view->surface, &tm);
  lay->height = tm.tmHeight;
  lay->maxChar = tm.tmMaxCharWidth;
  lay->aveChar = tm.tmAveCharWidth;
}

void UseStyle(Layout* lay, BYTE flags) {
  // Only the first replaced font is kept, because later selections return the layout's own fonts.
  // A null return, when no font could be made, leaves the metrics of the font in force.
  HFONT before = SelectStyle(lay->view, flags, false);
  if (lay->kept == nullptr) lay->kept = before;
  ReadMetrics(lay);
}

int* TakeEnds(int count) {
  // The buffer holds count + 1 entries and is reused when big enough; on failure it returns null
  // with capacity 0, which LayOutText reports as -2.
  if (LineEnds.ends != nullptr && LineEnds.capacity >= count) return LineEnds.ends;
  LocalFree(LineEnds.ends);
  LineEnds.ends = static_cast<int*>(LocalAlloc(LMEM_FIXED, (count + 1u) * sizeof(int)));
  LineEnds.capacity = LineEnds.ends ? count : 0;
  return LineEnds.ends;
}

// The characters of `units` that fit in room, their ends in LineEnds: with
// them a line needs one extent call, and the width of a shorter run after a
// break is read off instead of measured again. A paragraph's rest can be far
// longer than a line, so it is measured in growing pieces: the fit is the
// same, the cost stays that of a line.
int FitUnits(HDC surface, const WCHAR* units, int count, int room, int guess) {
  // The first piece is the guess, at least 8 units and at most count. While the whole piece fits
  // it doubles, or takes all that is left once the rest is no longer than the piece: with count
  // 100 and guess 20 the pieces are 20, 40, 80 and 100, stopping at the first that does not fit
  // whole.
  int piece = std::min(count, std::max(guess, 8));
  for (;;) {
    int fit = 0;
    if (piece == 0) return 0;
    if (!GetTextExtentExPointW(surface, units, piece, room, &fit, LineEnds.ends, nullptr)) {
      // A failed measurement yields no fit and a zero first extent, so EndOf(1) reads 0 when
      // MakeLines forces one character.
      LineEnds.ends[0] = 0;
      return 0;
    }
    if (fit < piece || piece == count) return fit;
    piece = count - piece > piece ? 2 * piece : count;
  }
}

// Width in pixels of the first count units of the last measured piece, or 0 for none.
int EndOf(int count) { return count > 0 ? LineEnds.ends[count - 1] : 0; }

// Negative values become 0 and values above 0xFFFF become 0xFFFF, so x, width and height fit their
// WORD fields.
WORD Clamp16(long v) { return static_cast<WORD>(std::clamp<long>(v, 0, 0xFFFF)); }

int EnsureLine(Layout* lay) {
  // Returns 0 while the next index is inside the table and grows the table otherwise; -2 means
  // there is no more room.
  if (lay->line < lay->view->lineCapacity) return 0;
  return GrowLineTable(lay->view, lay->line);
}

// Breaks one text paragraph into lines. `run` is the text in reading order
// (the reversed copy for a right-to-left paragraph), `units` its conversion.
int MakeLines(Layout* lay, const ParagraphRecord& rec, const BYTE* run, const WCHAR* units, int total,
              int hang) {
  ArticleView* view = lay->view;
  bool rtl = (rec.flags & PF_RTL) != 0;
  int s = 0, remaining = total;
  for (;;) {
    while (remaining > 0 && run[s] == ' ') ++s, --remaining;
    // Leading spaces are dropped, and a rest of only spaces ends the paragraph without a line for
    // it.
    if (remaining == 0) return 0;
    if (EnsureLine(lay) != 0) return -2;
    int end = s + remaining;
    int room = view->width - lay->indent;
    int q = s;
    // A hanging paragraph's first line skips its first word and the spaces after it: that word
    // goes in a column of width hang before the text, and the room shrinks by the same width. hang
    // is set to zero after the first line.
    if (hang != 0) {
      while (q < end && run[q] != ' ') ++q;
      while (q < end && run[q] == ' ') ++q;
      room = std::max(room - hang, 0);
    }
    // An estimate of the units that fit at average width, plus slack, which sizes FitUnits' first
    // piece.
    int guess = std::max(room, 0) / std::max(lay->aveChar, 1) + 8;
    int n = FitUnits(view->surface, units + q, end - q, room, guess);
    // When the cut falls inside a word, the scan goes back to a space, breaking before it, or to a
    // hyphen, keeping it on this line. Index 0 is never a break, so a word with neither is cut
    // where the room ends. For "well-known" with n 8 ("well-kno"), k stops at the hyphen at 4 and
    // n becomes 5.
    if (q + n < end && run[q + n] != ' ') {
      int k = n - 1;
      while (k >= 1 && run[q + k] != ' ' && run[q + k] != '-') --k;
      if (k >= 1) n = run[q + k] == ' ' ? k : k + 1;
    }
    // Not even one character fits: take one anyway, so the paragraph ends.
    if (n == 0 && q == s) n = 1;
    // The width comes from LineEnds, measured from units + q, the same start as this line.
    int width = EndOf(n);
    LineRecord* line = &view->lines[lay->line];
    line->length = static_cast<WORD>(n);
    line->hangWidth = Clamp16(hang);
    line->width = Clamp16(width);
    line->height = Clamp16(lay->height);
    // Units q to q + n of the reversed copy lie in stored order from total - q - n: with total 10,
    // q 2 and n 3 the line covers stored bytes 5 to 7. A left-to-right hanging line starts at s,
    // so it includes the hanging word, which paint splits off again.
    if (rtl)
      line->offset = static_cast<WORD>(rec.textOffset + total - q - n);
    else
      line->offset = static_cast<WORD>(rec.textOffset + (hang != 0 ? s : q));
    // t is the indent plus the hanging column. Left alignment starts after both, right alignment
    // ends t short of the right edge, and centring places the text in the width minus t, counted
    // from the indent.
    long t = static_cast<long>(lay->indent) + hang;
    long x = view->left + t;
    if ((rec.flags & PF_ALIGN) == PF_ALIGN_RIGHT)
      x = view->left + view->width - t - width;
    else if ((rec.flags & PF_ALIGN) == PF_ALIGN_CENTER)
      x = view->left + lay->indent + (view->width - t - width) / 2;
    // A column wider than the view puts the line left of it, as far as the
    // surface's edge: x is unsigned and must not wrap to its far side.
    line->x = Clamp16(x);
    // The running indent keeps the hang, so the paragraph's later lines line up under the text
    // beside the hanging word; the cap keeps later sums from overflowing.
    lay->indent = static_cast<int>(std::min<long>(t, INT_MAX / 2));
    // n now also covers the skipped hanging word and its spaces, so s and remaining move past them
    // too.
    n += q - s;
    // A flags byte of only PF_BLANK_AFTER would leave lines with flags 0, the
    // table's end mark; 0x60 aligns left as 0x00 does and is no style bit.
    BYTE flags = (rec.flags & ~PF_BLANK_AFTER) != 0 ? rec.flags : static_cast<BYTE>(rec.flags | PF_ALIGN);
    // Only the paragraph's last line keeps PF_BLANK_AFTER and counts the blank line that follows
    // it.
    if (n == remaining) {
      line->flags = flags;
      if (flags & PF_BLANK_AFTER) ++lay->blankLines;
    } else {
      line->flags = static_cast<BYTE>(flags & ~PF_BLANK_AFTER);
    }
    s += n;
    remaining -= n;
    ++lay->line;
    hang = 0;
  }
}

// A right-to-left paragraph is laid out from a reversed copy, which is freed on each path. The run
// is mapped into MapScratch and the extent buffer is sized to the mapped count. Any failed
// allocation returns -2, and an empty paragraph adds no line.
int LayOutText(Layout* lay, const BYTE* article, const ParagraphRecord& rec, int hang) {
  int length = rec.textLength;
  if (length == 0) return 0;
  const BYTE* stored = article + rec.textOffset;
  BYTE* copy = nullptr;
  if (rec.flags & PF_RTL) {
    copy = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, length + 1u));
    if (copy == nullptr) return -2;
    for (int k = 0; k < length; ++k) copy[k] = stored[length - 1 - k];
    copy[length] = 0;
  }
  const BYTE* run = copy ? copy : stored;
  int mapped = 0;
  const WCHAR* units = MapRun(run, &MapScratch, length, false, &mapped);
  int result = units && TakeEnds(mapped) ? MakeLines(lay, rec, run, units, mapped, hang) : -2;
  LocalFree(copy);
  return result;
}

int LayOutRule(Layout* lay, const ParagraphRecord& rec) {
  ArticleView* view = lay->view;
  int p = rec.parameter;
  if (p == 0) return 0;
  if (EnsureLine(lay) != 0) return -2;
  // A parameter up to 160 is a width in pixels; above that, each step is 2 percent of the view's
  // width, so 185 gives half and 210 the whole width, clamped to 0..width. A parameter of 0 adds
  // no line.
  long rule = p <= 160 ? p : (p - 160L) * view->width * 2 / 100;
  rule = std::max<long>(std::min<long>(rule, view->width), 0);
  LineRecord* line = &view->lines[lay->line];
  // A rule holds no characters but keeps the paragraph's offset, so LineOfOffset can still find
  // it.
  line->offset = rec.textOffset;
  line->length = 0;
  line->hangWidth = 0;
  line->width = Clamp16(rule);
  line->height = Clamp16(lay->height);
  line->flags = rec.flags;
  long x = view->left;
  if ((rec.flags & PF_ALIGN) == PF_ALIGN_RIGHT)
    x = view->left + view->width - rule;
  else if ((rec.flags & PF_ALIGN) == PF_ALIGN_CENTER)
    x = view->left + (view->width - rule) / 2;
  line->x = Clamp16(x);
  ++lay->line;
  if (rec.flags & PF_BLANK_AFTER) ++lay->blankLines;
  return 0;
}

// The zero record after the last one marks the end for the table's walkers. totalLines counts
// blank lines too, except a blank after the last record, whose flag is cleared: 3 records with a
// blank after two of them, the last among them, give 3 + 2 - 1 = 4.
void EndTable(Layout* lay) {
  ArticleView* view = lay->view;
  int i = lay->line;
  std::memset(&view->lines[i], 0, sizeof(LineRecord));
  view->lineCount = static_cast<WORD>(i);
  int total = lay->blankLines + i;
  if (i > 0 && (view->lines[i - 1].flags & PF_BLANK_AFTER)) {
    view->lines[i - 1].flags &= static_cast<BYTE>(~PF_BLANK_AFTER);
    --total;
  }
  // Capped so the count fits its WORD field.
  view->totalLines = static_cast<WORD>(std::min(total, kMaxLines));
}

}  // namespace

// LPTR zero-fills the record, so a missing box or choice leaves zeros. If no line table can be
// had, the view is still returned without one and LayoutArticle allocates it later; null comes
// back only for a null surface or when the record itself cannot be allocated.
ArticleView* CreateArticleView(HDC surface, const RECT* box, const struct FontSpec* choice, int capacity) {
  if (surface == nullptr) return nullptr;
  ArticleView* view = static_cast<ArticleView*>(LocalAlloc(LPTR, sizeof(ArticleView)));
  if (view == nullptr) return nullptr;
  view->surface = surface;
  if (choice != nullptr) view->fontSpec = *choice;
  if (box != nullptr) {
    view->left = box->left;
    view->top = box->top;
    view->width = box->right - box->left;
    view->height = box->bottom - box->top;
  }
  if (capacity > 0) {
    capacity = std::min(capacity, kMaxLines);
    view->lines = AllocateLines(capacity);
    if (view->lines != nullptr) {
      // The first record is zeroed, so a new table reads as empty.
      std::memset(view->lines, 0, sizeof(LineRecord));
      view->lineCapacity = static_cast<WORD>(capacity);
    }
  }
  return view;
}

// Frees the text, the table, the fonts and the slot list. The record itself is freed only when
// releaseRecord is set; otherwise it stays with its counts zeroed.
void DestroyArticleView(ArticleView* view, bool releaseRecord) {
  if (view == nullptr) return;
  LocalFree(view->text);
  view->text = nullptr;
  LocalFree(view->lines);
  view->lines = nullptr;
  view->lineCapacity = view->lineCount = view->totalLines = view->maxTopLine = 0;
  ReleaseSlotFonts(view);
  while (view->fontSlots != nullptr) {
    FontSlot* next = view->fontSlots->next;
    LocalFree(view->fontSlots);
    view->fontSlots = next;
  }
  if (releaseRecord) LocalFree(view);
}

// A null choice only drops the fonts, which are rebuilt later from the spec already held.
// Otherwise each slot's font is rebuilt from the new spec, the current text is laid out again and
// the view repainted. It returns 1 when the layout did not finish, including when there is no
// text, and PaintArticle's result otherwise.
int SetArticleFont(ArticleView* view, const struct FontSpec* choice) {
  if (view == nullptr) return -1;
  if (choice == nullptr) {
    ReleaseSlotFonts(view);
    return 0;
  }
  view->fontSpec = *choice;
  for (FontSlot* slot = view->fontSlots; slot != nullptr; slot = slot->next) {
    if (slot->font != nullptr) DeleteObject(slot->font);
    slot->font = BuildSlotFont(view, slot->key);
  }
  if (LayoutArticle(view, view->text, false) != LAYOUT_DONE) return 1;
  return PaintArticle(view, true);
}

// Rejects sizes of 0 or less before storing them; the lines are then broken again for the new
// width.
int ResizeArticle(ArticleView* view, int width, int height) {
  if (view == nullptr) return -1;
  if (width <= 0 || height <= 0) return RESIZE_BAD_SIZE;
  view->width = width;
  view->height = height;
  return LayoutArticle(view, view->text, false);
}

HFONT BuildSlotFont(const ArticleView* view, BYTE key) {
  LOGFONTW lf;
  std::memset(&lf, 0, sizeof lf);
  // Large is 5/4 and small 6/8 of the chosen size, so 16 gives 20 and 12. With no size, large and
  // small get 20 and 14, while plain stays 0, which is the font mapper's default height.
  LONG size = view->fontSpec.size;
  if (key & PF_LARGE)
    size = size != 0 ? size * 5 / 4 : 20;
  else if (key & PF_SMALL)
    size = size != 0 ? size * 6 / 8 : 14;
  lf.lfHeight = size;
  lf.lfWeight = (key & PF_BOLD) ? FW_BOLD : FW_NORMAL;
  // The face name is copied up to LF_FACESIZE - 1 characters, so the memset leaves it terminated;
  // with no face the Hebrew character set is asked for instead.
  if (view->fontSpec.faceName[0] != 0) {
    for (int k = 0; k < LF_FACESIZE - 1 && view->fontSpec.faceName[k] != 0; ++k)
      lf.lfFaceName[k] = view->fontSpec.faceName[k];
  } else {
    lf.lfCharSet = HEBREW_CHARSET;
  }
  return CreateFontIndirectW(&lf);
}

// The slot goes at the head of the list with no font yet; SelectStyle builds the font.
FontSlot* AddFontSlot(ArticleView* view, BYTE key) {
  FontSlot* slot = static_cast<FontSlot*>(LocalAlloc(LPTR, sizeof(FontSlot)));
  if (slot == nullptr) return nullptr;
  slot->key = key;
  slot->next = view->fontSlots;
  view->fontSlots = slot;
  return slot;
}

// The style key picks a slot, added if it is missing, whose font is built on first use. With
// withColour set, the text colour follows the key: navy for small, blue for large and bold
// together, black otherwise. Returns the font it replaced on the surface, or null when nothing was
// selected.
HFONT SelectStyle(ArticleView* view, BYTE flags, bool withColour) {
  BYTE key = flags & PF_STYLE_KEY;
  FontSlot* slot = view->fontSlots;
  while (slot != nullptr && slot->key != key) slot = slot->next;
  if (slot == nullptr) slot = AddFontSlot(view, key);
  if (slot != nullptr && slot->font == nullptr) slot->font = BuildSlotFont(view, key);
  if (withColour) {
    COLORREF colour = TEXT_BLACK;
    if (key & PF_SMALL)
      colour = TEXT_NAVY;
    else if ((key & (PF_LARGE | PF_BOLD)) == (PF_LARGE | PF_BOLD))
      colour = TEXT_BLUE;
    SetTextColor(view->surface, colour);
  }
  // Without a slot or a font the style is drawn with the font in force.
  if (slot == nullptr || slot->font == nullptr) return nullptr;
  return static_cast<HFONT>(SelectObject(view->surface, slot->font));
}

// With no text it only clears the table, and only when release is set, then returns
// LAYOUT_NO_TEXT. An article whose first paragraph is missing, or is text of length 0, returns
// LAYOUT_EMPTY_ARTICLE with the old table untouched. Otherwise the paragraphs are read again from
// the start and laid out in order.
int LayoutArticle(ArticleView* view, BYTE* text, bool release) {
  if (view == nullptr) return -1;
  // The hit range and scroll bounds are reset before any early return, so the old highlight is
  // dropped even when nothing is laid out.
  view->hitStart = view->hitEnd = view->totalLines = view->maxTopLine = 0;
  if (text == nullptr) {
    if (release) {
      LocalFree(view->text);
      view->text = nullptr;
      view->lineCount = 0;
      if (view->lines != nullptr) std::memset(view->lines, 0, sizeof(LineRecord));
    }
    return LAYOUT_NO_TEXT;
  }
  unsigned size = StoredLength(text), at = 0;
  ParagraphRecord rec;
  if (!NextParagraph(text, size, &at, &rec) || (!IsRuleRecord(rec.flags) && rec.textLength == 0))
    return LAYOUT_EMPTY_ARTICLE;
  // The old text is freed only when it is a different buffer, so laying out the same text again
  // with release keeps it.
  if (release && view->text != text) {
    LocalFree(view->text);
    view->text = nullptr;
  }
  if (view->lines == nullptr || view->lineCapacity == 0) {
    LocalFree(view->lines);
    view->lineCapacity = 0;
    view->lines = AllocateLines(kGrowStep);
    if (view->lines == nullptr) return LAYOUT_NO_MEMORY;
    view->lineCapacity = kGrowStep;
  }

  Layout lay = {view, 0, 0, 0, 0, 0, 0, nullptr};
  // Style 1 is selected first so that metrics exist; the first paragraph changes the font only if
  // its key differs from 1.
  UseStyle(&lay, 1);
  BYTE style = 1;
  int previousParameter = 0, status = 0;
  at = 0;
  while (status == 0 && NextParagraph(text, size, &at, &rec)) {
    int p = rec.parameter, hang = p >> PARAM_HANG_SHIFT;
    bool rule = IsRuleRecord(rec.flags);
    // A hanging paragraph whose text begins with a space, after at least one line, shifts the
    // running indent by the change in the indent field and drops its hang: a running indent of 30,
    // a previous field of 10 and a new field of 20 give 40.
    if (hang != 0 && rec.textLength > 0 && text[rec.textOffset] == ' ' && lay.line > 0) {
      // A continuation paragraph goes on at the previous one's indent.
      lay.indent = std::max(lay.indent + (p & PARAM_INDENT) - (previousParameter & PARAM_INDENT), 0);
      hang = 0;
    } else {
      lay.indent = rule ? p : p & PARAM_INDENT;
    }
    previousParameter = p;
    if (rule) {
      status = LayOutRule(&lay, rec);
      continue;
    }
    if ((rec.flags & PF_STYLE_KEY) != (style & PF_STYLE_KEY)) UseStyle(&lay, rec.flags);
    style = rec.flags;
    // The hanging column is hang + 1 half-widths of the widest character: hang 3 with maxChar 12
    // gives 24 pixels.
    int column = hang != 0 ? (hang + 1) * lay.maxChar / 2 : 0;
    // An indent as wide as the view would leave no room, so it falls back to 0.
    if (lay.indent >= view->width) lay.indent = 0;
    status = LayOutText(&lay, text, rec, column);
  }
  // The table is closed even after a failure, so it ends at the last line written; only a finished
  // layout keeps the text and sets maxTopLine.
  EndTable(&lay);
  if (status == 0) {
    view->text = text;
    ComputeMaxTopLine(view);
  }
  // The surface gets back the font it had before the layout.
  if (lay.kept != nullptr) SelectObject(view->surface, lay.kept);
  return status == 0 ? LAYOUT_DONE : LAYOUT_NO_MEMORY;
}

// Grows by kGrowStep up to kMaxLines and copies the old records. At the cap or without memory, it
// writes the end mark at line, which the extra record makes valid when line equals capacity, keeps
// the old table and returns -2.
int GrowLineTable(ArticleView* view, int line) {
  if (view->lines == nullptr) return -2;
  int capacity = view->lineCapacity;
  int grown = std::min(capacity + kGrowStep, kMaxLines);
  LineRecord* lines = grown > capacity ? AllocateLines(grown) : nullptr;
  if (lines == nullptr) {
    std::memset(&view->lines[line], 0, sizeof(LineRecord));
    return -2;
  }
  std::memcpy(lines, view->lines, capacity * sizeof(LineRecord));
  LocalFree(view->lines);
  view->lines = lines;
  view->lineCapacity = static_cast<WORD>(grown);
  return 0;
}

void ComputeMaxTopLine(ArticleView* view) {
  if (view->lines == nullptr || view->totalLines == 0 || view->lineCount == 0) return;
  // Walks back from the last record, taking lines while they fit in the view's height, which is
  // read as signed; a blank after a record counts as a line of that record's height. With height
  // 100 and three records of 30, the middle one with a blank after, count is 3 and totalLines 4,
  // so maxTopLine is 1.
  int room = static_cast<int16_t>(view->height), count = 0;
  for (int r = view->lineCount - 1; r >= 0; --r) {
    const LineRecord& line = view->lines[r];
    if (line.height > room) break;
    room -= line.height;
    ++count;
    if (line.flags & PF_BLANK_AFTER) {
      room -= line.height;
      ++count;
    }
  }
  // The last blank line counted did not fit.
  if (room < 0 && count > 0) --count;
  view->maxTopLine = static_cast<WORD>(std::max(view->totalLines - count, 0));
}

// Finds the first record whose range, from offset to offset + length with both ends included,
// holds offset, and scrolls to it: topLine becomes its position counting blank lines, capped at
// maxTopLine. Returns 1 when found, and 0 otherwise with topLine left alone.
int LineOfOffset(ArticleView* view, unsigned offset) {
  if (view == nullptr || view->lines == nullptr) return 0;
  int d = 0;
  for (const LineRecord* line = view->lines; line->flags != 0; ++line) {
    if (line->offset <= offset && offset <= static_cast<unsigned>(line->offset) + line->length) {
      view->topLine = static_cast<WORD>(std::min(d, static_cast<int>(view->maxTopLine)));
      return 1;
    }
    d += (line->flags & PF_BLANK_AFTER) ? 2 : 1;
  }
  return 0;
}
