/*
 * Puts a flattened article on the clipboard as UTF-16 text or, when FontSpec.letterBase is above
 * 256, as an RTF document built around BuildRtfBody. With append 1 the current contents in that
 * same format are read first by ReadClipboard. ReadClipboard opens and closes the clipboard
 * itself, so it runs before the writer opens the clipboard and empties it. The new block is built
 * in LocalAlloc memory. Once SetClipboardData accepts it, the block is no longer freed here; if it
 * is refused, it is freed.
 */
#include "export/clipboard_export.h"

#include <cstring>

#include "export/rtf.h"
#include "platform/memory.h"
#include "settings/checked_alloc.h"
#include "view/font_choice.h"

namespace {

size_t Units(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool IsTrailingSpace(BYTE b) { return b == '\r' || b == '\n' || b == ' ' || b == '\t'; }

// Where the separator goes in an old document: after its trailing white
// space and then one closing brace are taken off.
unsigned JoinPoint(const BYTE* old, unsigned length) {
  unsigned n = length;
  while (n > 0 && IsTrailingSpace(old[n - 1])) --n;
  if (n > 0 && old[n - 1] == '}') --n;
  return n;
}

// A document of ours already says, in its header, that codes have no
// fallback bytes; another program's needs telling before our body.
bool NeedsNoFallback(const BYTE* old, unsigned length) {
  return length < RTF_HEADER_LENGTH || std::memcmp(old, RtfHeader, RTF_HEADER_LENGTH) != 0;
}

char* Put(char* at, const void* bytes, size_t n) {
  std::memcpy(at, bytes, n);
  return at + n;
}

}  // namespace

BYTE* ReadClipboard(unsigned* length, UINT format) {
  *length = 0;
  if (!OpenClipboard(nullptr)) return nullptr;
  HANDLE data = GetClipboardData(format == 0 ? CF_UNICODETEXT : format);
  if (data == nullptr) {
    CloseClipboard();
    return nullptr;
  }
  const BYTE* bytes = static_cast<const BYTE*>(data);
  size_t size = LocalSize(data), n = 0;
  // Text is read a unit, two bytes, at a time, and only while both bytes lie inside the block's
  // LocalSize, so an odd last byte is never counted.
  if (format == 0 || format == CF_UNICODETEXT) {
    while (n + 1 < size && (bytes[n] != 0 || bytes[n + 1] != 0)) n += 2;
  } else {
    while (n < size && bytes[n] != 0) ++n;
  }
  BYTE* copy = nullptr;
  // An empty entry gives no copy at all, so a null result always comes with length 0.
  if (n > 0) {
    copy = static_cast<BYTE*>(CheckedAlloc(n));
    std::memcpy(copy, bytes, n);
    *length = static_cast<unsigned>(n);
  }
  CloseClipboard();
  return copy;
}

void PutTextOnClipboard(const WCHAR* flatText, int append) {
  if (FontSpec.letterBase > 256) {
    PutRtfOnClipboard(flatText, append);
    return;
  }
  unsigned old = 0;
  BYTE* oldText = append == 1 ? ReadClipboard(&old, CF_UNICODETEXT) : nullptr;
  size_t units = Units(flatText) + 1;
  // The old bytes hold no terminator and units counts the new text's NUL, so the block ends in
  // exactly one NUL: 10 old bytes and "ab" give 10 + 3 × 2 = 16 bytes.
  BYTE* block = static_cast<BYTE*>(LocalAlloc(LMEM_MOVEABLE, old + units * sizeof(WCHAR)));
  if (block != nullptr) {
    if (old > 0) std::memcpy(block, oldText, old);
    std::memcpy(block + old, flatText, units * sizeof(WCHAR));
  }
  LocalFree(oldText);
  if (block == nullptr) return;
  if (!OpenClipboard(nullptr)) {
    LocalFree(block);
    return;
  }
  // This discards the old contents, which is why they were read beforehand.
  EmptyClipboard();
  // Once accepted, the block belongs to the clipboard; only on refusal is it freed here.
  if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) LocalFree(block);
  CloseClipboard();
}

void PutRtfOnClipboard(const WCHAR* flatText, int append) {
  UINT format = RegisterClipboardFormatW(RTF_FORMAT_NAME);
  if (format == 0) return;
  unsigned old = 0;
  BYTE* oldDocument = append == 1 ? ReadClipboard(&old, format) : nullptr;
  if (!OpenClipboard(nullptr)) {
    LocalFree(oldDocument);
    return;
  }
  EmptyClipboard();
  char* body = BuildRtfBody(flatText);
  size_t bodyLength = std::strlen(body);
  // Only a non-empty document being appended to, and not starting with RtfHeader, gets
  // RtfNoFallback after the separator.
  bool noFallback = old > 0 && NeedsNoFallback(oldDocument, old);
  // The 5 covers RtfClosing's 3 bytes, the NUL and a spare byte; each +1 adds another spare. For a
  // new document with a 100-byte body the block is 100 + 0 + 5 + 181 = 286 bytes, of which 180 +
  // 100 + 3 = 283 are written and 3 zeroed.
  size_t size = bodyLength + old + 5 + (old > 0 ? RTF_SEPARATOR_LENGTH + 1 : RTF_HEADER_LENGTH + 1) +
                (noFallback ? RTF_NO_FALLBACK_LENGTH : 0);
  char* block = static_cast<char*>(LocalAlloc(LMEM_MOVEABLE, size));
  if (block != nullptr) {
    char* at = block;
    if (old > 0) {
      // The old document's closing brace and trailing white space are cut off, so the separator
      // and body land inside it, and RtfClosing closes it again.
      at = Put(at, oldDocument, JoinPoint(oldDocument, old));
      at = Put(at, RtfSeparator, RTF_SEPARATOR_LENGTH);
      if (noFallback) at = Put(at, RtfNoFallback, RTF_NO_FALLBACK_LENGTH);
    } else {
      at = Put(at, RtfHeader, RTF_HEADER_LENGTH);
    }
    at = Put(at, body, bodyLength);
    at = Put(at, RtfClosing, RTF_CLOSING_LENGTH);
    // The NUL, and the block's spare bytes, which other programs may be
    // handed whole.
    std::memset(at, 0, static_cast<size_t>(block + size - at));
  }
  LocalFree(oldDocument);
  LocalFree(body);
  if (block != nullptr && SetClipboardData(format, block) == nullptr) LocalFree(block);
  CloseClipboard();
}
