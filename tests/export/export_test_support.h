// Helpers shared by the export tests: articles flattened under a chosen
// letter base and Reverse flag, and the clipboard as a test sees it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard_held.h"
#include "export/flatten.h"
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "view/view_test_support.h"

namespace exporttest {

using viewtest::Record;

// The flattened text of an article, or the result code as text when
// flattening failed.
inline std::u16string FlattenRecords(const std::vector<Record>& records, bool endMark = true) {
  BYTE* article = viewtest::MakeArticle(records, endMark);
  unsigned size = 0;
  WCHAR* buffer = AllocTextBuffer(article, &size);
  int result = FlattenArticle(article, buffer, size);
  std::u16string text = result == FLATTEN_DONE ? std::u16string(buffer) : u"<failed>";
  LocalFree(buffer);
  LocalFree(article);
  return text;
}

inline bool Holds(UINT format) { return !TestClipboardBytes(format).empty(); }

// Puts blocks on the clipboard as another program would.
inline void PutOnClipboard(UINT format, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes.size());
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(block));
  ASSERT_NE(SetClipboardData(format, block), nullptr);
  ASSERT_TRUE(CloseClipboard());
}
inline void PutDocument(const std::string& rtf, bool terminated = true) {
  std::vector<uint8_t> b(rtf.begin(), rtf.end());
  if (terminated) b.push_back(0);
  PutOnClipboard(RtfFormat(), b);
}
inline void PutText(const std::u16string& text) {
  std::vector<uint8_t> b;
  for (char16_t u : text + u'\0') {
    b.push_back(static_cast<uint8_t>(u));
    b.push_back(static_cast<uint8_t>(u >> 8));
  }
  PutOnClipboard(CF_UNICODETEXT, b);
}

// Each test starts from the defaults with an empty clipboard.
class ExportTest : public viewtest::ViewTest {
 protected:
  void SetUp() override {
    viewtest::ViewTest::SetUp();
    TestResetClipboard();
    TestClearMessageBoxes();
  }
  void TearDown() override {
    TestResetClipboard();
    TestClearMessageBoxes();
    viewtest::ViewTest::TearDown();
  }
  static void Use(int letterBase, bool reverse) {
    FontSpec.letterBase = letterBase;
    Flags = reverse ? (DEFAULT_FLAGS | FLAG_REVERSE) : (DEFAULT_FLAGS & ~FLAG_REVERSE);
  }
};

}  // namespace exporttest
