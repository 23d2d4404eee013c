// Start-up on the headless backend: the reader (lumora) beside empty_start,
// which only starts the platform and shows an empty window. Each iteration
// spawns the process and waits for its end: either at its first present
// (LUMORA_EXIT_AT_FIRST_PRESENT), or its whole run from start to exit.
// To the first frame: the reader's very first start, whose first frame holds
// the font dialog over it, beside a start with a face chosen before; and the
// reader with the shared book compiled at start (--book) beside the reader
// with its built-in book. Start to exit: the reader reads and writes its
// registry on a real disk, not a tmpfs, so that what the file's writes cost
// is counted.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/registry.h"
#include "settings/program_state.h"

extern char** environ;

namespace {

// The processes' surroundings: a registry file and a runtime folder of
// their own, so that a reader the user runs is neither found nor touched.
class Surroundings {
 public:
  // `under`: the folder to make them in. `face`: the face a reader chose at
  // an earlier start; none for the very first start, which asks for one.
  Surroundings(const std::string& under, const char16_t* face, bool toFirstFrame) {
    std::string dir = under + "/lumora-startup-XXXXXX";
    if (mkdtemp(dir.data()) != nullptr) folder_ = dir;
    if (face != nullptr && !folder_.empty() && !StoreFace(face)) folder_.clear();
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "LUMORA_EXIT_AT_FIRST_PRESENT=", 29) != 0)
        env_.push_back(*e);
    env_.push_back("XDG_RUNTIME_DIR=" + folder_);
    if (toFirstFrame) env_.push_back("LUMORA_EXIT_AT_FIRST_PRESENT=1");
  }
  ~Surroundings() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool Ready() const { return !folder_.empty(); }
  std::string Registry() const { return folder_ + "/registry"; }

  // Runs the program to its end; true when it ended with 0.
  bool Run(const char* program, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {program, "--backend", "headless", "--registry", Registry()};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env_) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  bool StoreFace(const char16_t* face) const {
    PlatformUseRegistryFile(Registry());
    HKEY key = nullptr;
    bool stored =
        RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
            ERROR_SUCCESS &&
        RegSetValueExW(key, u"FontName", 0, REG_SZ, reinterpret_cast<const BYTE*>(face),
                       static_cast<DWORD>((std::char_traits<char16_t>::length(face) + 1) * sizeof(char16_t))) ==
            ERROR_SUCCESS;
    if (key != nullptr) RegCloseKey(key);
    PlatformUseRegistryFile("");  // the face reaches the file
    return stored;
  }

  std::string folder_;
  std::vector<std::string> env_;
};

// Untimed, between two runs: the stored position of the main pane made one
// that the reader's first paint pulls back, so that its exit has a change
// to save.
void StoreAPositionPastTheEnd(const std::string& registry) {
  std::ifstream in(registry);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const std::string name = "\"LastPosition\"=dword:";
  size_t at = s.find(name);
  if (at == std::string::npos) return;
  s.replace(at + name.size(), 8, "000001f4");
  std::ofstream(registry) << s;
}

struct Timing {
  const char16_t* face = u"David CLM";
  std::vector<std::string> more;      // program arguments
  std::string under = "/tmp";         // where its registry lives
  bool toFirstFrame = true;           // else start to exit
  bool changeBetweenRuns = false;     // a setting to save at each exit
};

void TimeStart(benchmark::State& state, const char* program, const Timing& t) {
  Surroundings s(t.under, t.face, t.toFirstFrame);
  // Once untimed: the executable's pages come from the disk only this time.
  if (!s.Ready() || !s.Run(program, t.more)) {
    state.SkipWithError("the program did not start and end with 0");
    return;
  }
  for (auto _ : state) {
    if (t.changeBetweenRuns) {
      state.PauseTiming();
      StoreAPositionPastTheEnd(s.Registry());
      state.ResumeTiming();
    }
    if (!s.Run(program, t.more)) {
      state.SkipWithError("the program did not end with 0");
      break;
    }
  }
}

Timing FirstStart() {
  Timing t;
  t.face = nullptr;
  return t;
}
Timing WithArguments(std::vector<std::string> more) {
  Timing t;
  t.more = std::move(more);
  return t;
}
Timing StartToExit(bool firstStart, bool changeBetweenRuns) {
  Timing t = firstStart ? FirstStart() : Timing();
  t.under = BENCH_DISK_FOLDER;
  t.toFirstFrame = false;
  t.changeBetweenRuns = changeBetweenRuns;
  return t;
}

void BM_Start_Reader(benchmark::State& state) { TimeStart(state, LUMORA_PROGRAM, Timing()); }
void BM_Start_Empty(benchmark::State& state) { TimeStart(state, EMPTY_START_PROGRAM, FirstStart()); }
// Never saved (it ends at its first frame), so every iteration is a first start.
void BM_Start_FirstTime(benchmark::State& state) { TimeStart(state, LUMORA_PROGRAM, FirstStart()); }
void BM_Start_ReaderWithSharedBook(benchmark::State& state) {
  const std::string book = LUMORA_SHARED_BOOKS "/avot-tosafot-yom-tov.book";
  if (!std::filesystem::exists(book)) {
    state.SkipWithError("no shared book");
    return;
  }
  TimeStart(state, LUMORA_PROGRAM, WithArguments({"--book", book}));
}
// Seconds of one run of the program to its end; negative when it did not end
// with 0.
double TimedRun(const Surroundings& s, const char* program, const Timing& t) {
  auto start = std::chrono::steady_clock::now();
  if (!s.Run(program, t.more)) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Start to exit of the reader and of the empty start taken in turns, so that
// both see the same moments of a busy machine: the time is the reader's, and
// "ratio" its median over the empty start's.
void BM_Run_ReaderBesideEmpty(benchmark::State& state) {
  const Timing reader = StartToExit(false, false), empty = StartToExit(true, false);
  Surroundings r(reader.under, reader.face, false), e(empty.under, empty.face, false);
  if (!r.Ready() || !e.Ready() || !r.Run(LUMORA_PROGRAM) || !e.Run(EMPTY_START_PROGRAM)) {
    state.SkipWithError("the programs did not start and end with 0");
    return;
  }
  std::vector<double> readerTimes, emptyTimes;
  for (auto _ : state) {
    // Each goes first in every other iteration.
    bool readerFirst = readerTimes.size() % 2 == 0;
    double first = readerFirst ? TimedRun(r, LUMORA_PROGRAM, reader) : TimedRun(e, EMPTY_START_PROGRAM, empty);
    double second = readerFirst ? TimedRun(e, EMPTY_START_PROGRAM, empty) : TimedRun(r, LUMORA_PROGRAM, reader);
    if (first < 0 || second < 0) {
      state.SkipWithError("a program did not end with 0");
      break;
    }
    readerTimes.push_back(readerFirst ? first : second);
    emptyTimes.push_back(readerFirst ? second : first);
    state.SetIterationTime(readerTimes.back());
  }
  if (emptyTimes.empty() || Median(emptyTimes) <= 0) return;
  state.counters["empty_ms"] = Median(emptyTimes) * 1e3;
  state.counters["reader_ms"] = Median(readerTimes) * 1e3;
  state.counters["ratio"] = Median(readerTimes) / Median(emptyTimes);
}

// Start to exit: the reader loads its settings, paints, winds up and saves.
void BM_Run_Reader(benchmark::State& state) { TimeStart(state, LUMORA_PROGRAM, StartToExit(false, false)); }
void BM_Run_Empty(benchmark::State& state) { TimeStart(state, EMPTY_START_PROGRAM, StartToExit(true, false)); }
// The same, each run with a changed setting to write at its exit.
void BM_Run_ReaderSaving(benchmark::State& state) { TimeStart(state, LUMORA_PROGRAM, StartToExit(false, true)); }

}  // namespace

BENCHMARK(BM_Start_Reader)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_Empty)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_FirstTime)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_ReaderWithSharedBook)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run_Reader)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run_Empty)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run_ReaderBesideEmpty)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run_ReaderSaving)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);
