#include "export/rtf.h"

#include "settings/checked_alloc.h"

const char RtfHeader[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset177\\cpg1255 David;}}"
    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}"
    "\\rtldoc\\pard\\rtlpar\\qr\\lang1033\\f0\\fs20\\uc0\r\n";
const char RtfSeparator[] = "\\qc\\cf2\\fs72\\b*  *  *  *  *\\b0\\par\\par\\qr\\fs20\\cf0\r\n";
const char RtfNoFallback[] = "\\uc0\r\n";
const char RtfClosing[] = "}\r\n";
static_assert(sizeof RtfHeader - 1 == RTF_HEADER_LENGTH);
static_assert(sizeof RtfSeparator - 1 == RTF_SEPARATOR_LENGTH);
static_assert(sizeof RtfNoFallback - 1 == RTF_NO_FALLBACK_LENGTH);
static_assert(sizeof RtfClosing - 1 == RTF_CLOSING_LENGTH);

const WORD DecompositionTable[DECOMPOSITION_ENTRIES + 1][4] = {
    {0xFB2A, 0x05E9, 0x05C1, 0},      {0xFB2B, 0x05E9, 0x05C2, 0},      {0xFB2C, 0x05E9, 0x05BC, 0x05C1},
    {0xFB2D, 0x05E9, 0x05BC, 0x05C2}, {0xFB30, 0x05D0, 0x05BC, 0},      {0xFB31, 0x05D1, 0x05BC, 0},
    {0xFB32, 0x05D2, 0x05BC, 0},      {0xFB33, 0x05D3, 0x05BC, 0},      {0xFB34, 0x05D4, 0x05BC, 0},
    {0xFB35, 0x05D5, 0x05BC, 0},      {0xFB36, 0x05D6, 0x05BC, 0},      {0xFB38, 0x05D8, 0x05BC, 0},
    {0xFB39, 0x05D9, 0x05BC, 0},      {0xFB3A, 0x05DA, 0x05BC, 0},      {0xFB3B, 0x05DB, 0x05BC, 0},
    {0xFB3C, 0x05DC, 0x05BC, 0},      {0xFB3E, 0x05DE, 0x05BC, 0},      {0xFB40, 0x05E0, 0x05BC, 0},
    {0xFB41, 0x05E1, 0x05BC, 0},      {0xFB43, 0x05E3, 0x05BC, 0},      {0xFB44, 0x05E4, 0x05BC, 0},
    {0xFB46, 0x05E6, 0x05BC, 0},      {0xFB47, 0x05E7, 0x05BC, 0},      {0xFB48, 0x05E8, 0x05BC, 0},
    {0xFB49, 0x05E9, 0x05BC, 0},      {0xFB4A, 0x05EA, 0x05BC, 0},      {0xFB4B, 0x05D5, 0x05B9, 0},
    {0, 0, 0, 0},
};

namespace {

const char kParagraphEnd[] = "\\par\\par\r\n";
constexpr unsigned kParagraphEndLength = sizeof kParagraphEnd - 1;

bool IsLineBreak(WCHAR u) { return u == u'\r' || u == u'\n'; }

// A digit right after "\uN" would join N.
bool IsDigit(WCHAR u) { return u >= u'0' && u <= u'9'; }

// What the measuring pass counts for one unit, context aside: every unit
// is charged the most it can cost wherever it stands.
unsigned UnitCost(WCHAR u) {
  // An escape, or a digit that may need a delimiter in front of it.
  if (u == u'\\' || u == u'{' || u == u'}' || IsDigit(u)) return 2;
  if (u >= 0x21 && u <= 0x7E) return 1;
  if (u < 1000) return 5;
  if (u <= 0x05EA) return 6;
  if (const WORD* entry = FindDecomposition(u)) {
    unsigned cost = 0;
    for (int k = 1; k < 4 && entry[k] != 0; ++k) cost += 6;
    return cost;
  }
  if (u < 10000) return 6;
  if (u < 32768) return 7;
  return 8;  // "\u-32768"
}

unsigned Measure(const WCHAR* t) {
  unsigned n = 13;
  for (size_t i = 0; t[i] != 0;) {
    if (t[i] == u' ') {
      n += 2;
      while (t[++i] == u' ') n += 1;
    } else if (IsLineBreak(t[i])) {
      n += 12;
      while (IsLineBreak(t[++i])) {
      }
    } else {
      n += UnitCost(t[i++]);
    }
  }
  return n;
}

char* Copy(char* out, const char* text, unsigned length) {
  for (unsigned k = 0; k < length; ++k) *out++ = text[k];
  return out;
}

// "\uN" with N signed, as the control word takes it: units from 32768 up
// are written as N - 65536.
char* Unicode(char* out, unsigned unit) {
  *out++ = '\\';
  *out++ = 'u';
  int value = unit < 32768 ? static_cast<int>(unit) : static_cast<int>(unit) - 65536;
  unsigned m = static_cast<unsigned>(value < 0 ? -value : value);
  if (value < 0) *out++ = '-';
  if (m >= 10000) *out++ = static_cast<char>('0' + m / 10000);
  if (m >= 1000) *out++ = static_cast<char>('0' + m / 1000 % 10);
  if (m >= 100) *out++ = static_cast<char>('0' + m / 100 % 10);
  if (m >= 10) *out++ = static_cast<char>('0' + m / 10 % 10);
  *out++ = static_cast<char>('0' + m % 10);
  return out;
}

}  // namespace

const WORD* FindDecomposition(WCHAR unit) {
  if (unit <= 0x05EA) return nullptr;
  for (const WORD* entry : DecompositionTable) {
    if (entry[0] == 0) break;
    if (entry[0] == unit) return entry;
  }
  return nullptr;
}

unsigned WriteRtfBody(const WCHAR* t, char* out) {
  if (out == nullptr) return Measure(t);
  char* start = out;
  // A control word "\uN" ends at the first byte that cannot continue it; a
  // space there is its delimiter and is swallowed. A digit would join N, so
  // a digit after it gets a space of its own first.
  bool afterWord = false;
  for (size_t i = 0; t[i] != 0;) {
    WCHAR u = t[i];
    if (u == u' ') {
      if (afterWord) *out++ = ' ';
      while (t[i] == u' ') {
        *out++ = ' ';
        ++i;
      }
      afterWord = false;
      continue;
    }
    if (IsLineBreak(u)) {
      while (IsLineBreak(t[i])) ++i;
      out = Copy(out, kParagraphEnd, kParagraphEndLength);
      afterWord = false;
      continue;
    }
    ++i;
    if (u >= 0x21 && u <= 0x7E) {
      if (u == u'\\' || u == u'{' || u == u'}')
        *out++ = '\\';
      else if (afterWord && IsDigit(u))
        *out++ = ' ';
      *out++ = static_cast<char>(u);
      afterWord = false;
    } else if (const WORD* entry = FindDecomposition(u)) {
      for (int k = 1; k < 4 && entry[k] != 0; ++k) out = Unicode(out, entry[k]);
      afterWord = true;
    } else {
      out = Unicode(out, u);
      afterWord = true;
    }
  }
  out = Copy(out, kParagraphEnd, kParagraphEndLength);
  return static_cast<unsigned>(out - start);
}

char* BuildRtfBody(const WCHAR* flatText) {
  unsigned size = WriteRtfBody(flatText, nullptr) + 1;
  char* body = static_cast<char*>(CheckedAlloc(size));
  unsigned length = WriteRtfBody(flatText, body);
  body[length] = 0;
  return body;
}
