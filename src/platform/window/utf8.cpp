/*
 * Converts text between UTF-8 and UTF-16 and renders outside text for a terminal. Utf8ToUtf16 and
 * SequenceAt apply the same rules. The lead byte gives the length, each continuation byte must
 * look like 10xxxxxx, and overlong forms, surrogates and values past U+10FFFF are refused.
 * Utf16ToUtf8 never fails: it pairs surrogates where it can. ShownOnTerminal walks the text with
 * SequenceAt, copying printable sequences whole and escaping the rest byte by byte.
 */
#include "platform/window/utf8.h"

#include <algorithm>
#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at text[i] and its code
// point, or 0.
size_t SequenceAt(std::string_view text, size_t i, uint32_t* cp) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(text[i + k]); };
  uint8_t lead = b(0);
  // A lead of 0xE2 gives (0xE2 & 0xF0) == 0xE0, so 3 bytes; a stray continuation byte 0x80–0xBF
  // and any lead from 0xF8 up give 0.
  size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  // 0x7F >> n keeps the lead's payload bits: n = 2 gives 0x1F, n = 3 gives 0x0F, n = 4 gives 0x07.
  uint32_t v = n == 1 ? lead : lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    v = v << 6 | (b(k) & 0x3F);
  }
  // kLeast[n] is the smallest value that needs n bytes, so C0 80, which decodes to 0, is rejected
  // as an overlong form.
  static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kLeast[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

}  // namespace

bool Utf8ToUtf16(const std::string& in, std::u16string* out) {
  out->clear();
  size_t i = 0;
  while (i < in.size()) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The sequence needs `extra` bytes after i; with size 3, i = 1 and extra 2 only one is left,
    // so it fails. Since i < size, the subtraction cannot wrap.
    if (extra < 0 || in.size() - i <= static_cast<size_t>(extra)) return false;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(in[i + static_cast<size_t>(k)]);
      if ((n & 0xC0) != 0x80) return false;
      c = c << 6 | (n & 0x3F);
    }
    static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    // Values above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // D800+0x3D = D83D and DC00+0x200 = DE00.
    if (c >= 0x10000) {
      out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

std::string Utf16ToUtf8(const std::u16string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, and the low unit is skipped.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // U+FFFD then goes out as the three bytes EF BF BD.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string ShownOnTerminal(std::string_view text, size_t most) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  size_t characters = 0;
  // `characters` counts sequences and escaped bytes, not bytes. It is checked before each one, so
  // a text of exactly `most` characters gets no "...".
  for (size_t i = 0; i < text.size(); ++characters) {
    if (characters == most) return shown + "...";
    uint32_t cp = 0;
    // On a rejected sequence n is 0 and cp stays 0, which also meets cp < 0x20.
    size_t n = SequenceAt(text, i, &cp);
    // C0 and C1 controls and DEL steer a terminal, a stray byte may start
    // one, and directional formatting turns the rest of the line around.
    bool directional = cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                       (cp >= 0x2066 && cp <= 0x2069);
    if (n == 0 || cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || directional) {
      // A rejected sequence escapes one byte and resumes at the next; a control character escapes
      // all its bytes, so U+0085 (C2 85) shows as \xC2\x85.
      for (size_t k = 0; k < std::max<size_t>(n, 1); ++k) {
        uint8_t byte = static_cast<uint8_t>(text[i + k]);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 15];
      }
      i += std::max<size_t>(n, 1);
    } else {
      shown.append(text.substr(i, n));
      i += n;
    }
  }
  return shown;
}
