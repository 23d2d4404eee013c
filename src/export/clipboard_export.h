// A flattened article onto the clipboard: as RTF when the letter base is a
// Hebrew code point (above 256), as Unicode text otherwise; replacing what
// is there, or appended to what is there in that same format.
#pragma once

#include "platform/clipboard.h"
#include "platform/types.h"

#define RTF_FORMAT_NAME u"Rich Text Format"

// append: 0 replaces the clipboard's contents, 1 appends to them.
void PutTextOnClipboard(const WCHAR* flatText, int append);
void PutRtfOnClipboard(const WCHAR* flatText, int append);
// A CheckedAlloc copy of the clipboard's data in a format (CF_UNICODETEXT
// for 0), without its terminator, and its length in bytes; nothing, with
// length 0, when the clipboard will not open or holds nothing there. Text
// ends at its first zero unit, other formats at their first zero byte, and
// neither reads past the end of the clipboard's block.
BYTE* ReadClipboard(unsigned* length, UINT format);
