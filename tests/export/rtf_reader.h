// A small RTF reader of our own, for the tests and the fuzz target: it
// checks the token structure of what the writer produced (braces balanced,
// every control word well formed, no byte an RTF reader would take for
// something else) and reads back the text a word processor would show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "export/rtf.h"

namespace rtf {

struct Reading {
  bool ok = false;
  std::string error;   // where and what, when not ok
  std::u16string text;  // \par as '\n'; the font and colour tables left out
};

inline bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads rtf starting at brace depth `depth` (0 for a whole document or a
// body, 1 for what follows the opening of a document). Text outside every
// group (depth 0) is an error for a whole document; `bodyOnly` allows it.
// \uN is read with its parameter signed, as the format wants; with \ucN the
// N fallback characters after it are skipped (a body alone counts none).
inline Reading Read(std::string_view rtf, int depth = 0, bool bodyOnly = true) {
  Reading r;
  int skipFrom = -1;  // the depth of a table group whose text is not shown
  int fallback = 0, pendingSkip = 0;
  auto fail = [&](size_t at, const std::string& what) {
    r.error = "at byte " + std::to_string(at) + ": " + what;
    return r;
  };
  auto shown = [&] { return skipFrom < 0; };
  auto put = [&](char16_t u) {
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    if (shown()) r.text.push_back(u);
  };
  bool groupStart = false;
  for (size_t i = 0; i < rtf.size();) {
    char c = rtf[i];
    unsigned char b = static_cast<unsigned char>(c);
    if (c == '{') {
      ++depth;
      groupStart = true;
      ++i;
      continue;
    }
    bool atGroupStart = groupStart;
    groupStart = false;
    if (c == '}') {
      if (depth == 0) return fail(i, "a closing brace with no group open");
      if (skipFrom == depth) skipFrom = -1;
      --depth;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (b < 0x20 || b > 0x7E) return fail(i, "a raw byte " + std::to_string(b));
      if (depth == 0 && !bodyOnly) return fail(i, "text outside the document");
      put(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    // A control symbol, or a control word with its parameter and delimiter.
    size_t at = i++;
    if (i == rtf.size()) return fail(at, "a backslash at the end");
    c = rtf[i];
    if (!IsLower(c)) {
      if (c == '\\' || c == '{' || c == '}') {
        put(static_cast<char16_t>(c));
        ++i;
        continue;
      }
      return fail(at, std::string("an unknown control symbol \\") + c);
    }
    std::string word;
    while (i < rtf.size() && IsLower(rtf[i])) word.push_back(rtf[i++]);
    if (word.size() > 32) return fail(at, "a control word longer than 32 letters");
    bool hasParameter = false, negative = false;
    long value = 0;
    if (i < rtf.size() && rtf[i] == '-') {
      negative = true;
      ++i;
      if (i == rtf.size() || !IsDigit(rtf[i])) return fail(at, "a minus sign without digits");
    }
    size_t digits = 0;
    while (i < rtf.size() && IsDigit(rtf[i])) {
      hasParameter = true;
      if (++digits > 6) return fail(at, "a parameter of more than six digits");
      value = value * 10 + (rtf[i++] - '0');
    }
    if (negative) value = -value;
    if (hasParameter && (value < -32768 || value > 32767)) return fail(at, "a parameter outside 16 bits");
    if (i < rtf.size() && rtf[i] == ' ') ++i;  // the delimiter
    if (word == "u") {
      if (!hasParameter) return fail(at, "\\u without its number");
      put(static_cast<char16_t>(value < 0 ? value + 65536 : value));
      pendingSkip = fallback;
    } else if (word == "uc") {
      fallback = hasParameter ? static_cast<int>(value) : 1;
    } else if (word == "par") {
      put(u'\n');
    } else if (atGroupStart && skipFrom < 0 && (word == "fonttbl" || word == "colortbl")) {
      skipFrom = depth;
    }
  }
  if (depth != 0) return fail(rtf.size(), std::to_string(depth) + " groups left open");
  r.ok = true;
  return r;
}

// What a reader of a body written from a flattened text shows: each run of
// line ends as two paragraph ends, two more at the end, the presentation
// forms of the table decomposed, everything else as it is.
inline std::u16string ShownText(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      while (i < text.size() && (text[i] == u'\r' || text[i] == u'\n')) ++i;
      out += u"\n\n";
      continue;
    }
    if (const WORD* entry = FindDecomposition(text[i])) {
      for (int k = 1; k < 4 && entry[k] != 0; ++k) out.push_back(entry[k]);
    } else {
      out.push_back(text[i]);
    }
    ++i;
  }
  return out + u"\n\n";
}

}  // namespace rtf
