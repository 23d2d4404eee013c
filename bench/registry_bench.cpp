// Reading a registry file of many keys and values beside one of the same
// size that holds a single long value: the cost of finding each key and
// value by name must not grow with how many there are.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/registry_file.h"

namespace {

constexpr int kEntries = 50000;

// Every entry a key of its own with one value, then one key with all the
// values again.
const std::string& ManyNames() {
  static const std::string text = [] {
    std::string t = "; many\n";
    for (int i = 0; i < kEntries; ++i) t += "\n[Software\\K" + std::to_string(i) + "]\n\"V\"=dword:00000001\n";
    t += "\n[Software\\Values]\n";
    for (int i = 0; i < kEntries; ++i) t += "\"V" + std::to_string(i) + "\"=dword:00000001\n";
    return t;
  }();
  return text;
}

// As many bytes in one value.
const std::string& OneValue() {
  static const std::string text = [] {
    std::string t = "; one\n[Software\\One]\n\"V\"=hex:00";
    while (t.size() + 4 < ManyNames().size()) t += ",00";
    return t + "\n";
  }();
  return text;
}

void Read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::string canonical;
    bool ok = ParseRegistryFile(text, &canonical);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_Registry_ReadManyNames(benchmark::State& state) { Read(state, ManyNames()); }
void BM_Registry_ReadOneValue(benchmark::State& state) { Read(state, OneValue()); }

}  // namespace

BENCHMARK(BM_Registry_ReadManyNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Registry_ReadOneValue)->Unit(benchmark::kMillisecond);
