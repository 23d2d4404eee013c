// Copy and Append: the article of a pane flattened and put on the
// clipboard, mirrored for export as the letter base asks.
#include <algorithm>

#include "content/numbers.h"
#include "export/clipboard_export.h"
#include "export/flatten.h"
#include "platform/memory.h"
#include "shell/shell_state.h"

void CopyArticleToClipboard(ArticleView* view, int append) {
  if (view == nullptr || view->text == nullptr) return;
  unsigned size = 0;
  WCHAR* buffer = AllocTextBuffer(view->text, &size);
  // Stored text is in display order. A word processor orders Hebrew code
  // points itself, so with them the export is mirrored exactly when the
  // screen is not; otherwise it follows the screen (never mirrored for 97).
  DWORD saved = Flags;
  bool hebrew = FontSpec.letterBase > 256;
  if (hebrew) Flags ^= FLAG_REVERSE;
  bool mirrored = hebrew && (Flags & FLAG_REVERSE) != 0;
  int result = FlattenArticle(view->text, buffer, size);
  Flags = saved;
  if (result == FLATTEN_DONE) {
    // Mirroring turned the numbers round; turn them back.
    if (mirrored) TurnNumbersAround(buffer, std::find(buffer, buffer + size / sizeof(WCHAR), WCHAR{0}));
    PutTextOnClipboard(buffer, append);
  }
  LocalFree(buffer);
}
