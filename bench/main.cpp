#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

bool ReportCompressionSizes();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bool sizesMet = ReportCompressionSizes();
  RatioReporter reporter;
  reporter.AddSpeedup("BM_Book_UnCompress", "BM_Book_Libmobi", 4.0);
  reporter.AddCost("BM_Compress_Optimal", "BM_Compress_Greedy", 0);
  reporter.AddCost("BM_Compress_OptimalTwoLetters", "BM_Compress_GreedyTwoLetters", 0);
  // Layout may cost at most three times measuring every paragraph once.
  reporter.AddCost("BM_View_Layout", "BM_View_MeasureFloor", 3.0);
  reporter.AddCost("BM_View_PaintPane", "BM_View_Layout", 0);
  // Opening the index (fetch, bookmark group, layout, reveal, first paint) at
  // most twice one repaint of the main window.
  reporter.AddCost("BM_Index_Open", "BM_Index_MainRepaint", 2.0);
  // The reader's start to its first frame, beside a platform start that paints an empty window.
  reporter.AddCost("BM_Start_Reader/iterations:20/real_time", "BM_Start_Empty/iterations:20/real_time", 1.5);
  // A search pass over the book that finds nothing, beside only fetching its articles.
  reporter.AddCost("BM_Search_NotFound", "BM_Search_Decompress", 1.3);
  reporter.AddCost("BM_Search_NotFoundStar", "BM_Search_Decompress", 0);
  // Another book compiled at start, beside the built-in book.
  reporter.AddCost("BM_Start_ReaderWithSharedBook/iterations:20/real_time", "BM_Start_Reader/iterations:20/real_time",
                   0);
  // The very first start adds the font dialog, its faces listed, to that frame.
  reporter.AddCost("BM_Start_FirstTime/iterations:20/real_time", "BM_Start_Reader/iterations:20/real_time", 0);
  // Its whole run with the registry on a real disk, settings read and saved,
  // beside the empty start run in turns with it (medians), so that what else
  // the machine does slows both alike: at most 1.3 times.
  reporter.AddCostCounter("BM_Run_ReaderBesideEmpty/iterations:40/manual_time",
                          "the empty start, run in turns with it (medians)", 1.3);
  // The same two as separate benchmarks, one after the other: the peer's time
  // moves with the machine's load from one to the next, so no target.
  reporter.AddCost("BM_Run_Reader/iterations:40/real_time", "BM_Run_Empty/iterations:40/real_time", 0);
  // And with a changed setting to save at exit: one write of the whole file,
  // synced with its folder, whose cost is the disk's; no target.
  reporter.AddCost("BM_Run_ReaderSaving/iterations:40/real_time", "BM_Run_Empty/iterations:40/real_time", 0);
  // Copy of the largest article, beside fetching and decompressing it.
  reporter.AddCost("BM_Export_Copy", "BM_Export_Decompress", 0);
  // A registry file of 100,000 names (50,000 keys, 50,000 values in one key)
  // beside one of the same size holding one value: names are found by
  // index, not by a walk over their siblings (that took 241 times as long).
  reporter.AddCost("BM_Registry_ReadManyNames", "BM_Registry_ReadOneValue", 4.0);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return sizesMet ? 0 : 1;
}
