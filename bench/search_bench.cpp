// A search pass over the whole book that finds nothing: each of the 220
// articles fetched, decompressed and searched, beside fetching and
// decompressing them alone. Patterns without and with a star.
#include <benchmark/benchmark.h>

#include "content/stored.h"
#include "platform/memory.h"
#include "search/matcher.h"

namespace {

// Letters in an order no word of the book has; the anchor is the commonest letter.
const char kNowhere[] = "zyx{a";
const char kNowhereStar[] = "zyx*{a";

void BM_Search_Decompress(benchmark::State& state) {
  for (auto _ : state) {
    for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) {
      BYTE* article = FetchStored(n, nullptr);
      benchmark::DoNotOptimize(article);
      LocalFree(article);
    }
  }
}

void Pass(benchmark::State& state, const char* pattern) {
  for (auto _ : state) {
    for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) {
      BYTE* article = FetchStored(n, nullptr);
      int length = 0;
      WORD hit = FindInArticle(article, article ? StoredLength(article) : 0, 0, pattern, &length);
      if (hit != 0) state.SkipWithError("the pattern is in the book");
      LocalFree(article);
    }
  }
}

void BM_Search_NotFound(benchmark::State& state) { Pass(state, kNowhere); }
void BM_Search_NotFoundStar(benchmark::State& state) { Pass(state, kNowhereStar); }

}  // namespace

BENCHMARK(BM_Search_Decompress);
BENCHMARK(BM_Search_NotFound);
BENCHMARK(BM_Search_NotFoundStar);
