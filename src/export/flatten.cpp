/*
 * Turns an article's paragraph records into one UTF-16 text in a caller's buffer. MeasureArticle
 * and AllocTextBuffer size that buffer in one walk over the records. FlattenArticle walks them
 * again and writes, checking room for each whole record before writing it, so a buffer that is too
 * short ends in FLATTEN_OVERFLOW rather than in a write past its end. Paragraph text comes from
 * MapToUnicode, which works in the shared MapScratch.
 */
#include "export/flatten.h"

#include <cstring>

#include "content/stored.h"
#include "platform/dialogs.h"
#include "settings/checked_alloc.h"
#include "settings/program_state.h"
#include "view/letters.h"

namespace {

// Writes units into the caller's buffer, always leaving room for the NUL.
struct TextWriter {
  WCHAR* at;
  WCHAR* end;  // one past the last unit the buffer holds

  // The check is strictly less than what remains, so after any write that passed it one unit is
  // still free for the closing NUL.
  bool Room(unsigned units) const { return units < static_cast<size_t>(end - at); }
  void Fill(WCHAR unit, unsigned count) {
    for (unsigned k = 0; k < count; ++k) *at++ = unit;
  }
  void LineEnd() {
    *at++ = u'\r';
    *at++ = u'\n';
  }
};

int Overflow() {
  MessageBoxW(MainWindow, u"(obuf > (start + size))", nullptr, MB_OK);
  return FLATTEN_OVERFLOW;
}

}  // namespace

unsigned MeasureArticle(const BYTE* article, ArticleMeasure* out) {
  unsigned size = article != nullptr ? StoredLength(article) : 0;
  unsigned offset = 0, breaks = 0, hyphens = 0, indents = 0;
  ParagraphRecord record;
  while (NextParagraph(article, size, &offset, &record)) {
    breaks += (record.flags & PF_BLANK_AFTER) ? 2 : 1;
    if (IsRuleRecord(record.flags))
      hyphens += RuleLength(&record);
    else
      indents += record.parameter & PARAM_INDENT;
  }
  unsigned bytes = offset < size ? offset : size;
  // The text gets one and a half units for each byte the walk covered, with bytes clamped to the
  // article's length.
  out->textUnits = bytes + bytes / 2;
  out->hyphens = hyphens;
  out->indents = indents;
  return breaks;
}

WCHAR* AllocTextBuffer(const BYTE* article, unsigned* size) {
  ArticleMeasure m;
  unsigned breaks = MeasureArticle(article, &m);
  // Each break is CR LF, so two units, and the 1 is the NUL. For example, 100 walked bytes and 3
  // records, one with PF_BLANK_AFTER and one a rule of 20 hyphens, with no indents, give 150 + 8 +
  // 20 + 0 + 1 = 179 units, which is 358 bytes.
  unsigned units = m.textUnits + 2 * breaks + m.hyphens + m.indents + 1;
  *size = units * sizeof(WCHAR);
  return static_cast<WCHAR*>(CheckedAlloc(*size));
}

unsigned RuleLength(const ParagraphRecord* record) {
  unsigned p = record->parameter;
  // A parameter of 160 gives 160 hyphens; 170 gives (170 − 160) × 2 = 20.
  return p <= 160 ? p : (p - 160) * 2;
}

WCHAR* WriteRule(const ParagraphRecord* record, WCHAR* out) {
  unsigned n = RuleLength(record);
  for (unsigned k = 0; k < n; ++k) *out++ = u'-';
  return out;
}

int FlattenArticle(const BYTE* article, WCHAR* buffer, unsigned size) {
  TextWriter w{buffer, buffer + size / sizeof(WCHAR)};
  // Even an empty article needs one unit for its NUL.
  if (!w.Room(0)) return Overflow();
  unsigned length = article != nullptr ? StoredLength(article) : 0;
  unsigned offset = 0;
  ParagraphRecord record;
  while (NextParagraph(article, length, &offset, &record)) {
    bool rule = IsRuleRecord(record.flags);
    unsigned indent = rule ? 0 : record.parameter & PARAM_INDENT;
    unsigned body = rule ? RuleLength(&record) : record.textLength + indent;
    // Two units per CR LF, and four when a blank line follows.
    unsigned breaks = (record.flags & PF_BLANK_AFTER) ? 4 : 2;
    if (!w.Room(body + breaks)) return Overflow();
    if (rule) {
      w.at = WriteRule(&record, w.at);
    } else {
      if (record.textLength > 0) {
        // The mapping reverses as the screen would, so the caller sets the
        // flags it wants before flattening.
        const WCHAR* units = MapToUnicode(article + record.textOffset, &MapScratch, record.textLength);
        if (units == nullptr) return FLATTEN_NO_MEMORY;
        // Copies textLength units from the mapping, one per byte of the paragraph.
        std::memcpy(w.at, units, record.textLength * sizeof(WCHAR));
        w.at += record.textLength;
      }
      w.Fill(u' ', indent);
    }
    w.LineEnd();
    if (record.flags & PF_BLANK_AFTER) w.LineEnd();
  }
  *w.at = 0;
  return FLATTEN_DONE;
}
