/*
 * Converts between UTF-8 book source, the one-byte stored book code and a display-ordered copy of
 * stored text. DecodeUtf8 reads one code point and MapSourceChar decides whether it is stored as a
 * byte, dropped or refused with a message. BookCodeToUtf8 turns stored bytes back into UTF-8
 * through AppendUtf8, and DisplayOrder reverses stored text for right-to-left display. The letter
 * range and kOpenBraceCode tie the mapping and its inverse together, so a change to one must be
 * matched in the other.
 */
#include "tools/book/book_text.h"

#include <cstdio>

#include "content/numbers.h"

namespace book {

namespace {

// MapSourceChar stores these punctuation marks as ASCII: maqaf as a space, sof pasuq as ':',
// geresh and gershayim as the two quote marks.
constexpr char32_t kMaqaf = 0x05BE;
constexpr char32_t kSofPasuq = 0x05C3;
constexpr char32_t kGeresh = 0x05F3;
constexpr char32_t kGershayim = 0x05F4;
// Every code point from kFirstMark to kLastMark that is not matched earlier is dropped from the
// stored text without an error.
constexpr char32_t kFirstMark = 0x0591;
constexpr char32_t kLastMark = 0x05C7;

// Four or more hex digits, for example 0x5D0 gives "U+05D0". The 16-byte buffer holds even
// "U+FFFFFFFF" and its terminator.
std::string CodePointName(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

CharMapping Stored(uint8_t code) { return {CharMapping::kStored, code, {}}; }
CharMapping Refused(std::string why) { return {CharMapping::kRefused, 0, std::move(why)}; }

// Reversed text would otherwise show every bracket facing the wrong way. kOpenBraceCode stands for
// '{' because that is how the stored text holds it.
uint8_t Mirror(uint8_t c) {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case kOpenBraceCode: return '}';
    case '}': return kOpenBraceCode;
    default: return c;
  }
}

}  // namespace

// An invalid sequence gives length 1 and valid false, so a caller can skip one byte and go on.
// Example: D7 90 gives 0x17 << 6 | 0x10 = 0x5D0.
Utf8Char DecodeUtf8(std::string_view text) {
  Utf8Char r;
  if (text.empty()) return r;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t b0 = byte(0);
  r.length = 1;
  if (b0 < 0x80) {
    r.codePoint = b0;
    r.valid = true;
    return r;
  }
  size_t need;
  char32_t cp;
  char32_t min;
  // Lead bytes C0 and C1 can only start overlong two-byte forms, and bytes from F5 up would pass
  // 0x10FFFF, so both fall through to the invalid case.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return r;
  }
  if (text.size() < need + 1) return r;
  for (size_t i = 1; i <= need; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return r;
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  // The min check rejects overlong encodings, such as E0 80 80 for 0. Surrogates and values past
  // 0x10FFFF are rejected too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return r;
  r.codePoint = cp;
  r.length = need + 1;
  r.valid = true;
  return r;
}

// There is no range check. The caller must pass a code point no higher than 0x10FFFF. Example:
// 0x5D0 gives 0xC0|0x17 = D7, then 0x80|0x10 = 90.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

CharMapping MapSourceChar(char32_t c) {
  // The letters are stored as consecutive codes in the same order as their code points.
  if (c >= kFirstLetter && c <= kLastLetter) {
    return Stored(static_cast<uint8_t>(kFirstLetterCode + (c - kFirstLetter)));
  }
  switch (c) {
    case kMaqaf: return Stored(' ');
    case kSofPasuq: return Stored(':');
    case kGeresh: return Stored('\'');
    case kGershayim: return Stored('"');
    case '{': return Stored(kOpenBraceCode);
    case '~':
      return Refused("'~' is not allowed: the stored text uses it for '{'");
    case '\t': return Refused("tab character: use spaces");
    case '\r': return Refused("carriage return: the file must use LF line endings");
    default: break;
  }
  // This check comes after the switch, so maqaf and sof pasuq, which lie inside the mark range,
  // are stored and not dropped.
  if (c >= kFirstMark && c <= kLastMark) return {CharMapping::kDropped, 0, {}};
  if (c >= 'a' && c <= 'z') {
    return Refused(std::string("lowercase Latin letter '") + static_cast<char>(c) +
                   "' is not allowed: the stored text uses a-z for the Hebrew letters");
  }
  // This check comes after the lowercase check, so printable ASCII other than a to z is stored as
  // itself.
  if (c >= 0x20 && c < 0x7F) return Stored(static_cast<uint8_t>(c));
  if (c < 0x20 || c == 0x7F) return Refused("control character " + CodePointName(c) + " is not allowed");
  // C1 controls steer a terminal and directional formatting reorders the
  // rest of the message: those are named only.
  bool steers = c < 0xA0 || c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
                (c >= 0x2066 && c <= 0x2069);
  // The offending character is echoed in quotes only when it cannot steer the terminal or reorder
  // the message.
  std::string shown;
  if (!steers) {
    shown = " '";
    AppendUtf8(c, &shown);
    shown += "'";
  }
  return Refused("character " + CodePointName(c) + shown +
                 " is not allowed: only Hebrew letters, space and printable ASCII");
}

std::string DisplayOrder(std::string_view text) {
  // Reverses byte by byte. This is enough because every stored character is one byte.
  std::string out(text.rbegin(), text.rend());
  for (char& c : out) c = static_cast<char>(Mirror(static_cast<uint8_t>(c)));
  TurnNumbersAround(out.data(), out.data() + out.size());
  return out;
}

// Bytes outside the letter range and the brace code are written as the code point of the same
// value. Bytes of 0x80 and above therefore become two UTF-8 bytes.
std::string BookCodeToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c >= kFirstLetterCode && c < kFirstLetterCode + (kLastLetter - kFirstLetter + 1)) {
      AppendUtf8(kFirstLetter + (c - kFirstLetterCode), &out);
    } else if (c == kOpenBraceCode) {
      out.push_back('{');
    } else {
      AppendUtf8(c, &out);
    }
  }
  return out;
}

}  // namespace book
