// Copy of the largest article of the built-in book (flattening, the RTF
// document, the clipboard) beside fetching and decompressing it.
#include <benchmark/benchmark.h>

#include "content/stored.h"
#include "export/clipboard_export.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "shell/shell_state.h"

namespace {

// Scans every article once and keeps the number of the one with the greatest StoredLength; the
// static makes later calls reuse that answer. A strict comparison keeps the earlier article on a
// tie, and if no article is fetched it stays FIRST_ARTICLE.
int LargestArticle() {
  static int largest = [] {
    int best = FIRST_ARTICLE;
    unsigned bestSize = 0;
    for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) {
      BYTE* article = FetchStored(n, nullptr);
      if (article != nullptr && StoredLength(article) > bestSize) {
        bestSize = StoredLength(article);
        best = n;
      }
      LocalFree(article);
    }
    return best;
  }();
  return largest;
}

void BM_Export_Copy(benchmark::State& state) {
  ArticleView view{};
  view.text = FetchStored(LargestArticle(), nullptr);
  // The letter base and flags are set once, before timing, so every copy runs under the same
  // settings.
  FontSpec.letterBase = 1488;
  Flags = DEFAULT_FLAGS;
  for (auto _ : state) {
    CopyArticleToClipboard(&view, 0);
    benchmark::ClobberMemory();
  }
  // Checked after the loop, so the check is not timed.
  if (TestClipboardBytes(RegisterClipboardFormatW(RTF_FORMAT_NAME)).empty())
    state.SkipWithError("no document on the clipboard");
  state.SetBytesProcessed(state.iterations() * StoredLength(view.text));
  state.SetLabel("article " + std::to_string(LargestArticle()));
  // Freed only after StoredLength above has read it.
  LocalFree(view.text);
  TestResetClipboard();
}

void BM_Export_Decompress(benchmark::State& state) {
  int n = LargestArticle();
  unsigned size = 0;
  for (auto _ : state) {
    BYTE* article = FetchStored(n, nullptr);
    benchmark::DoNotOptimize(article);
    // The size comes from the last fetch, for the bytes-per-second figure.
    size = StoredLength(article);
    LocalFree(article);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

BENCHMARK(BM_Export_Copy);
BENCHMARK(BM_Export_Decompress);
