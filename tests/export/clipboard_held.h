// What the clipboard holds, as the export tests, the reader's tests and the
// fuzz target read it back: the document up to its zero byte, the text up
// to its zero unit; empty when the clipboard holds none.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "export/clipboard_export.h"
#include "platform/testing.h"

namespace exporttest {

inline UINT RtfFormat() { return RegisterClipboardFormatW(RTF_FORMAT_NAME); }

inline std::string HeldDocument() {
  std::vector<uint8_t> b = TestClipboardBytes(RtfFormat());
  std::string s(b.begin(), b.end());
  return s.substr(0, s.find('\0'));
}

inline std::u16string HeldText() {
  std::vector<uint8_t> b = TestClipboardBytes(CF_UNICODETEXT);
  std::u16string s(b.size() / 2, u'\0');
  if (!s.empty()) std::memcpy(s.data(), b.data(), s.size() * 2);
  return s.substr(0, s.find(u'\0'));
}

}  // namespace exporttest
