// Start-up to the first painted frame on the headless backend: the reader
// (lumora) beside empty_start, which only starts the platform and shows an
// empty window; the reader's very first start, whose first frame holds the
// font dialog over it, beside a start with a face chosen before; and the
// reader with the shared book compiled at start (--book) beside the reader
// with its built-in book. Each iteration spawns the process, which ends at
// its first present (LUMORA_EXIT_AT_FIRST_PRESENT), and waits for its end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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
  // `face`: the face a reader chose at an earlier start; none for the very
  // first start, which asks for one.
  explicit Surroundings(const char16_t* face) {
    char dir[] = "/tmp/lumora-startup-XXXXXX";
    if (mkdtemp(dir) != nullptr) folder_ = dir;
    if (face != nullptr && !folder_.empty() && !StoreFace(face)) folder_.clear();
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env_.push_back(*e);
    env_.push_back("XDG_RUNTIME_DIR=" + folder_);
    env_.push_back("LUMORA_EXIT_AT_FIRST_PRESENT=1");
  }
  ~Surroundings() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool Ready() const { return !folder_.empty(); }

  // Runs the program to its end; true when it ended with 0.
  bool Run(const char* program, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {program, "--backend", "headless", "--registry", folder_ + "/registry"};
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
    PlatformUseRegistryFile(folder_ + "/registry");
    HKEY key = nullptr;
    bool stored =
        RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
            ERROR_SUCCESS &&
        RegSetValueExW(key, u"FontName", 0, REG_SZ, reinterpret_cast<const BYTE*>(face),
                       static_cast<DWORD>((std::char_traits<char16_t>::length(face) + 1) * sizeof(char16_t))) ==
            ERROR_SUCCESS;
    if (key != nullptr) RegCloseKey(key);
    PlatformUseRegistryFile("");
    return stored;
  }

  std::string folder_;
  std::vector<std::string> env_;
};

void TimeStart(benchmark::State& state, const char* program, const char16_t* face,
               const std::vector<std::string>& more = {}) {
  Surroundings s(face);
  // Once untimed: the executable's pages come from the disk only this time.
  if (!s.Ready() || !s.Run(program, more)) {
    state.SkipWithError("the program did not start and end with 0");
    return;
  }
  for (auto _ : state) {
    if (!s.Run(program, more)) {
      state.SkipWithError("the program did not end with 0 at its first frame");
      break;
    }
  }
}

void BM_Start_Reader(benchmark::State& state) { TimeStart(state, LUMORA_PROGRAM, u"David CLM"); }
void BM_Start_Empty(benchmark::State& state) { TimeStart(state, EMPTY_START_PROGRAM, nullptr); }
// Never saved (it ends at its first frame), so every iteration is a first start.
void BM_Start_FirstTime(benchmark::State& state) { TimeStart(state, LUMORA_PROGRAM, nullptr); }
void BM_Start_ReaderWithSharedBook(benchmark::State& state) {
  const std::string book = LUMORA_SHARED_BOOKS "/avot-tosafot-yom-tov.book";
  if (!std::filesystem::exists(book)) {
    state.SkipWithError("no shared book");
    return;
  }
  TimeStart(state, LUMORA_PROGRAM, u"David CLM", {"--book", book});
}

}  // namespace

BENCHMARK(BM_Start_Reader)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_Empty)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_FirstTime)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_ReaderWithSharedBook)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
