// An arbitrary article flattened and written as RTF, copied and appended
// onto an arbitrary old clipboard document and text. The input: one byte of
// options (bits 0-1 the letter base: 1488, 224, 97, 1488; bit 2 Reverse),
// the old document's length (two bytes, big-endian) and bytes, the old
// text's length and bytes (UTF-16, as a block holds them), then the article.
// Every body must read back, by our own RTF reader, as the text it came
// from; every joined document must hold the old one, the separator and the
// body in that order.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/clipboard_export.h"
#include "export/flatten.h"
#include "export/rtf.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "tests/export/clipboard_held.h"
#include "tests/export/rtf_reader.h"
#include "view/font_choice.h"

namespace {

using exporttest::HeldDocument;
using exporttest::HeldText;
using exporttest::RtfFormat;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  std::vector<uint8_t> Take(size_t n) {
    n = std::min(n, size - at);
    std::vector<uint8_t> out(data + at, data + at + n);
    at += n;
    return out;
  }
  size_t Length() {
    std::vector<uint8_t> b = Take(2);
    return b.size() == 2 ? static_cast<size_t>(b[0] << 8 | b[1]) : 0;
  }
};

// The clipboard as another program left it.
void Hold(const std::vector<uint8_t>& document, const std::vector<uint8_t>& text) {
  TestResetClipboard();
  Check(OpenClipboard(nullptr));
  for (auto [format, bytes] : {std::pair{RtfFormat(), &document}, {CF_UNICODETEXT, &text}}) {
    if (bytes->empty()) continue;
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, bytes->size());
    std::memcpy(block, bytes->data(), bytes->size());
    SetClipboardData(format, block);
  }
  CloseClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Input in{data, size};
  uint8_t options = in.Take(1)[0];
  std::vector<uint8_t> oldDocument = in.Take(in.Length());
  std::vector<uint8_t> oldText = in.Take(in.Length());
  std::vector<uint8_t> articleBytes = in.Take(size);

  static const int kBases[4] = {1488, 224, 97, 1488};
  FontSpec.letterBase = kBases[options & 3];
  Flags = (options & 4) ? DEFAULT_FLAGS | FLAG_REVERSE : DEFAULT_FLAGS & ~FLAG_REVERSE;

  BYTE* article = static_cast<BYTE*>(LocalAlloc(LPTR, articleBytes.size() + 2));
  if (!articleBytes.empty()) std::memcpy(article, articleBytes.data(), articleBytes.size());
  unsigned bufferSize = 0;
  WCHAR* buffer = AllocTextBuffer(article, &bufferSize);
  Check(FlattenArticle(article, buffer, bufferSize) == FLATTEN_DONE);
  std::u16string flat(buffer);
  Check(flat.size() < bufferSize / 2);

  // The body alone: covered by its measure, and read back as its text.
  unsigned measured = WriteRtfBody(buffer, nullptr);
  char* body = BuildRtfBody(buffer);
  std::string bodyText(body);
  LocalFree(body);
  Check(bodyText.size() <= measured);
  rtf::Reading read = rtf::Read(bodyText);
  Check(read.ok && read.text == rtf::ShownText(flat));

  // Copy, then Append onto the old document: the old one up to its join
  // point, then what follows it reads as the separator and the body.
  Hold(oldDocument, oldText);
  PutRtfOnClipboard(buffer, 0);
  std::string copied = HeldDocument();
  Check(copied == RtfHeader + bodyText + RtfClosing);
  Check(rtf::Read(copied, 0, false).ok);

  Hold(oldDocument, oldText);
  PutRtfOnClipboard(buffer, 1);
  std::string joined = HeldDocument();
  std::string old(oldDocument.begin(), oldDocument.end());
  old = old.substr(0, old.find('\0'));
  if (old.empty()) {
    Check(joined == copied);
  } else {
    size_t n = old.size();
    while (n > 0 && std::strchr("\r\n \t", old[n - 1]) != nullptr && old[n - 1] != 0) --n;
    if (n > 0 && old[n - 1] == '}') --n;
    Check(joined.compare(0, n, old, 0, n) == 0);
    rtf::Reading tail = rtf::Read(std::string_view(joined).substr(n), 1);
    Check(tail.ok && tail.text == u"*  *  *  *  *\n\n" + rtf::ShownText(flat));
  }
  Check(TestClipboardBytes(CF_UNICODETEXT).empty());

  // Append in text: the old text up to its first zero unit, then the new.
  Hold(oldDocument, oldText);
  FontSpec.letterBase = 224;
  PutTextOnClipboard(buffer, 1);
  std::u16string before(oldText.size() / 2, u'\0');
  if (!before.empty()) std::memcpy(before.data(), oldText.data(), before.size() * 2);
  before = before.substr(0, before.find(u'\0'));
  Check(HeldText() == before + flat.substr(0, flat.find(u'\0')));
  Check(TestClipboardBytes(RtfFormat()).empty());

  TestResetClipboard();
  LocalFree(buffer);
  LocalFree(article);
  return 0;
}
