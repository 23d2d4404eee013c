// The registry's file: when it is written (one write per batch, nothing for
// a value set to what it holds), where (through symbolic links), what it
// refuses (anything but a regular file, a file it cannot read), what a
// failed write leaves, and the temporary files of dead processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kill_midway.h"
#include "platform/dialogs.h"
#include "platform/options.h"
#include "platform/registry.h"
#include "platform/registry_file.h"
#include "platform/testing.h"

namespace fs = std::filesystem;

namespace {

const uid_t kNobody = 65534;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

bool SetValue(const char16_t* name, DWORD type, const void* data, size_t size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool SetNumber(const char16_t* name, DWORD n) { return SetValue(name, REG_DWORD, &n, sizeof n); }

// The number stored, or -1.
long GetNumber(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD n = 0, size = 4, type = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&n), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(n) : -1;
}

// A registry file holding "Software\Test" "N" = n.
std::string FileWithNumber(DWORD n) {
  char text[64];
  std::snprintf(text, sizeof text, "[Software\\Test]\n\"N\"=dword:%08x\n", n);
  return text;
}

// A body run in a child process, with its standard error caught; for what
// may hang, change the user, or limit the process. The body's result is the
// exit code: 0 when all its checks held.
struct ChildRun {
  int code = -1;  // -1: killed (the alarm, for a hang)
  std::string err;
};

// Run in a child: the registry at `file`, which it refuses, starts empty and
// takes a value in memory; both ways of writing are tried. 0 when it did.
// Whether the message box the desktop shows at the end says this.
bool ToldAtTheEnd(const std::u16string& caption, const std::u16string& fragment) {
  if (!RegistryHasNotice()) return false;
  TestClearMessageBoxes();
  ShowUnsavedRegistry();
  const auto& boxes = TestMessageBoxes();
  return boxes.size() == 1 && boxes[0].caption == caption && boxes[0].flags == (MB_OK | MB_ICONSTOP) &&
         boxes[0].text.find(fragment) != std::u16string::npos;
}

// Sets a value in a registry whose file is refused; what the start said is
// said again at the end.
int SetWithTheFileRefused(const fs::path& file) {
  PlatformUseRegistryFile(file.string());
  if (GetNumber(u"N") != -1 || !SetNumber(u"N", 3) || GetNumber(u"N") != 3) return 1;
  FlushRegistryAtIdle();
  if (!FlushRegistry()) return 2;
  if (!ToldAtTheEnd(u"Settings file not used", u"kept in memory only")) return 3;
  PlatformUseRegistryFile("");
  return RegistryHasNotice() ? 4 : 0;
}

ChildRun InChild(bool unprivileged, const std::function<int()>& body) {
  ChildRun run;
  int err[2];
  if (pipe(err) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    close(err[0]);
    if (dup2(err[1], 2) < 0) _exit(98);
    alarm(30);
    if (unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(97);
    _exit(body());
  }
  close(err[1]);
  char chunk[512];
  for (ssize_t n; (n = read(err[0], chunk, sizeof chunk)) > 0;) run.err.append(chunk, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) / ("lumora-registry-file-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Open to the unprivileged children.
    fs::permissions(folder_, fs::perms::all);
  }
  void TearDown() override {
    TestRegistryStopBeforeRename(false);
    PlatformUseRegistryFile("");
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::all, ignored);
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
};

}  // namespace

// Changes go to the file when the loop is about to wait, only as whole
// batches (no key open), in one write however many values they hold.
TEST_F(RegistryFile, ChangesReachTheFileInOneWritePerBatch) {
  fs::path file = folder_ / "registry";
  PlatformUseRegistryFile(file.string());
  unsigned long before = TestRegistryWrites();
  for (DWORD n = 1; n <= 10; ++n) ASSERT_TRUE(SetNumber((u"V" + std::u16string(1, u'0' + n % 10)).c_str(), n));
  EXPECT_FALSE(fs::exists(file)) << "written before the batch's end";
  FlushRegistryAtIdle();
  EXPECT_EQ(TestRegistryWrites() - before, 1u);
  EXPECT_EQ(Count(ReadFile(file), "=dword:"), 10);

  struct Step {
    const char* name;
    std::function<void()> change;
    unsigned long writes;
  } steps[] = {
      {"values set to what they hold", [] { SetNumber(u"V1", 1); SetNumber(u"V2", 2); }, 0},
      {"a key created that exists", [] {
         HKEY key = nullptr;
         RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\TEST", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
         RegCloseKey(key);
       }, 0},
      {"a new value", [] { SetNumber(u"V1", 11); }, 1},
      {"a value deleted", [] {
         HKEY key = nullptr;
         RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_ALL_ACCESS, &key);
         RegDeleteValueW(key, u"V2");
         RegCloseKey(key);
       }, 1},
      {"a new key", [] {
         HKEY key = nullptr;
         RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
         RegCloseKey(key);
       }, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    before = TestRegistryWrites();
    s.change();
    FlushRegistryAtIdle();
    EXPECT_EQ(TestRegistryWrites() - before, s.writes);
  }

  // A key still open at idle: its batch waits for the key's close.
  HKEY open = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_ALL_ACCESS, &open), ERROR_SUCCESS);
  DWORD n = 5;
  RegSetValueExW(open, u"A", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4);
  before = TestRegistryWrites();
  FlushRegistryAtIdle();
  EXPECT_EQ(TestRegistryWrites(), before);
  RegCloseKey(open);
  FlushRegistryAtIdle();
  EXPECT_EQ(TestRegistryWrites() - before, 1u);
  PlatformUseRegistryFile(file.string());
  EXPECT_EQ(GetNumber(u"A"), 5);
  EXPECT_EQ(GetNumber(u"V1"), 11);
  EXPECT_EQ(GetNumber(u"V2"), -1);
}

// Two runs on one file (each with a runtime folder of its own, so neither
// finds the other): the one that writes last keeps what the other wrote,
// except for the values it changed itself. It once wrote its whole start-up
// copy over the file, and a bookmark the other had saved was gone.
TEST_F(RegistryFile, ARunThatWritesLastKeepsWhatAnotherWrote) {
  fs::path file = folder_ / "registry";
  auto writeAsAnother = [&](const std::string& text) {
    fs::path other = folder_ / "other";
    WriteFile(other, text);
    fs::rename(other, file);  // as every run writes: a new file renamed into place
  };
  WriteFile(file, "[Software\\Test]\n\"N\"=dword:00000001\n\"Kept\"=dword:00000001\n"
                  "\"Gone\"=dword:00000001\n\"Mine\"=dword:00000001\n");
  PlatformUseRegistryFile(file.string());
  ASSERT_EQ(GetNumber(u"N"), 1);
  ASSERT_TRUE(SetNumber(u"Mine", 5));
  writeAsAnother("[Software\\Test]\n\"N\"=dword:00000002\n\"Kept\"=dword:00000001\n"
                 "\"Mine\"=dword:00000003\n\"Theirs\"=dword:00000007\n[Software\\Their key]\n\"X\"=dword:00000008\n");
  ASSERT_TRUE(FlushRegistry());
  PlatformUseRegistryFile(file.string());
  EXPECT_EQ(GetNumber(u"N"), 2) << "theirs";
  EXPECT_EQ(GetNumber(u"Kept"), 1);
  EXPECT_EQ(GetNumber(u"Gone"), -1) << "they deleted it";
  EXPECT_EQ(GetNumber(u"Mine"), 5) << "ours, changed by this run";
  EXPECT_EQ(GetNumber(u"Theirs"), 7);
  EXPECT_NE(ReadFile(file).find("[Software\\Their key]\n\"X\"=dword:00000008"), std::string::npos) << ReadFile(file);

  // Once written, this run's changes are the file's: a later write of
  // another value leaves theirs newer.
  ASSERT_TRUE(SetNumber(u"Mine", 6));
  ASSERT_TRUE(FlushRegistry());
  writeAsAnother("[Software\\Test]\n\"Mine\"=dword:00000009\n");
  ASSERT_TRUE(SetNumber(u"Later", 1));
  ASSERT_TRUE(FlushRegistry());
  PlatformUseRegistryFile(file.string());
  EXPECT_EQ(GetNumber(u"Mine"), 9);
  EXPECT_EQ(GetNumber(u"Later"), 1);
  EXPECT_EQ(GetNumber(u"N"), -1);

  // Turned meanwhile into a file the start would not have replaced either:
  // it is left as it is, and the run's changes are not saved (which is said).
  const std::string other = "[Software\\Test]\n\"Mine\"=dword:0000000g\n";
  writeAsAnother(other);
  ASSERT_TRUE(SetNumber(u"Later", 2));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(FlushRegistry());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("another program has changed it into one this reader cannot make out; it is left as it is"),
            std::string::npos) << err;
  EXPECT_EQ(ReadFile(file), other);

  // Or into a link: the link stays.
  PlatformUseRegistryFile(file.string());
  ASSERT_TRUE(SetNumber(u"Later", 3));
  fs::remove(file);
  WriteFile(folder_ / "elsewhere", FileWithNumber(4));
  fs::create_symlink(folder_ / "elsewhere", file);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(FlushRegistry());
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("another program has changed it into one that is a link; it is left as it is"),
            std::string::npos) << err;
  EXPECT_TRUE(fs::is_symlink(file));

  // A run that holds the turn to write (stopped, say) is not waited for
  // without end: the write fails, and says why.
  fs::remove(file);
  WriteFile(file, FileWithNumber(5));
  PlatformUseRegistryFile(file.string());
  ASSERT_TRUE(SetNumber(u"Later", 6));
  int folder = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  testing::internal::CaptureStderr();
  pid_t child = fork();
  if (child == 0) _exit(FlushRegistry() ? 1 : 0);  // another process: the lock is the folder's, not this one's
  int status = 0;
  waitpid(child, &status, 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(err.find("another run has been writing it for 2 s"), std::string::npos) << err;
  close(folder);
  EXPECT_TRUE(FlushRegistry());
  EXPECT_EQ(GetNumber(u"Later"), 6);
  PlatformUseRegistryFile("");
}

// A process killed at any moment of a batch's write leaves every value of
// the old batch or every value of the new one, never a mix.
TEST_F(RegistryFile, AKillDuringAWriteLeavesAllTheOldValuesOrAllTheNew) {
  fs::path file = folder_ / "registry";
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    DWORD batch = 0;
    ASSERT_TRUE(KillMidway([&] { PlatformUseRegistryFile(file.string()); },
                           [&] {
                             ++batch;
                             for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"})
                               SetNumber(name, batch);
                             FlushRegistry();
                           },
                           static_cast<useconds_t>(200 + round * 150)));
    PlatformUseRegistryFile(file.string());
    long a = GetNumber(u"A");
    for (const char16_t* name : {u"B", u"C", u"D", u"E", u"F", u"G", u"H"})
      EXPECT_EQ(GetNumber(name), a) << "a mix of two batches";
    PlatformUseRegistryFile("");
  }
}

// A symbolic link is written through to its target, which stays where it is
// with its link; the temporary file goes beside the target.
TEST_F(RegistryFile, ALinkIsWrittenThroughToItsTarget) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link path, what it holds
    std::string target;
    bool targetExists;
  } rows[] = {
      {"an absolute link", {{"home/registry", "@/dots/registry"}}, "dots/registry", true},
      {"a relative link", {{"home/registry", "../dots/registry"}}, "dots/registry", true},
      {"a chain of two", {{"home/registry", "../mid/link"}, {"mid/link", "@/dots/registry"}}, "dots/registry", true},
      {"a link to no file yet", {{"home/registry", "../dots/new"}}, "dots/new", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::path base = folder_ / "links";
    fs::remove_all(base);
    for (const char* dir : {"home", "mid", "dots"}) fs::create_directories(base / dir);
    if (r.targetExists) WriteFile(base / r.target, FileWithNumber(7));
    for (const auto& [at, to] : r.links)
      fs::create_symlink(to[0] == '@' ? (base / to.substr(2)).string() : to, base / at);
    std::string link = (base / "home/registry").string();
    PlatformUseRegistryFile(link);
    EXPECT_EQ(GetNumber(u"N"), r.targetExists ? 7 : -1);
    ASSERT_TRUE(SetNumber(u"M", 9));
    ASSERT_TRUE(FlushRegistry());
    for (const auto& made : r.links) EXPECT_TRUE(fs::is_symlink(base / made.first)) << made.first;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(base / r.target)));
    EXPECT_NE(ReadFile(base / r.target).find("\"M\"=dword:00000009"), std::string::npos);
    EXPECT_EQ(Names(base / "home"), std::set<std::string>{"registry"});
    EXPECT_EQ(Names(base / "dots").size(), 1u) << "only the target, no temporary file";
    PlatformUseRegistryFile(link);
    EXPECT_EQ(GetNumber(u"M"), 9);
  }
  // A loop of links is no file: kept in memory, said once.
  fs::path loop = folder_ / "loop";
  fs::create_symlink("loop", loop);
  ChildRun run = InChild(false, [&] {
    PlatformUseRegistryFile(loop.string());
    return SetNumber(u"M", 1) && FlushRegistry() && GetNumber(u"M") == 1 ? 0 : 1;
  });
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Count(run.err, "lumora: the registry " + loop.string()), 1) << run.err;
  EXPECT_TRUE(fs::is_symlink(loop));
}

// What is not a regular file is never opened for long nor written: one
// message, and the run keeps its registry in memory.
TEST_F(RegistryFile, WhatIsNotARegularFileIsRefused) {
  struct Row {
    const char* name;
    std::function<bool(const fs::path&)> make;
    std::function<bool(const fs::path&)> intact;
    const char* after = "";  // after the path given
  } rows[] = {
      {"a FIFO", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; },
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {"a folder", [](const fs::path& p) { return fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(p) && fs::is_empty(p); }},
      {"a device", [](const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       [](const fs::path& p) { return fs::is_character_file(p); }},
      {"a link to a FIFO", [](const fs::path& p) {
         return mkfifo((p.string() + ".fifo").c_str(), 0600) == 0 && symlink((p.string() + ".fifo").c_str(), p.c_str()) == 0;
       }, [](const fs::path& p) { return fs::is_symlink(p) && fs::is_fifo(p); }},
      {"a folder's name that is not there yet", [](const fs::path&) { return true; },
       [](const fs::path& p) { return !fs::exists(p); }, "/"},
      {"a folder's name that ends in a dot", [](const fs::path&) { return true; },
       [](const fs::path& p) { return !fs::exists(p.parent_path()); }, "/."},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::path node = folder_ / ("node" + std::to_string(++n) + r.after);
    if (!r.make(node)) {
      std::printf("%s: cannot be made here (%s), not tried\n", r.name, std::strerror(errno));
      continue;
    }
    ChildRun run = InChild(false, [&] { return SetWithTheFileRefused(node); });
    EXPECT_EQ(run.code, 0) << (run.code == -1 ? "it hung" : run.err);
    EXPECT_EQ(Count(run.err, "lumora: the registry " + node.string() + " is not a regular file"), 1) << run.err;
    EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
    EXPECT_TRUE(r.intact(node));
  }
  std::set<std::string> names = Names(folder_);
  for (const std::string& name : names) EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
}

// A path given from outside may hold bytes that steer a terminal: the
// messages show them escaped.
TEST_F(RegistryFile, APathThatWouldSteerTheTerminalIsShownEscaped) {
  fs::path node = folder_ / "a\x1b]0;title\x07";
  ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
  ChildRun run = InChild(false, [&] { return SetWithTheFileRefused(node); });
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Count(run.err, "/a\\x1B]0;title\\x07 is not a regular file"), 1) << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
}

// With neither HOME nor XDG_CONFIG_HOME, the settings have no place: that is
// said, at the start and again at the end, and the run keeps them in memory.
TEST_F(RegistryFile, NoHomeIsSaidAndTheSettingsAreKeptInMemory) {
  ChildRun run = InChild(false, [&] {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    TestUseDefaultRegistryFile();
    if (PlatformRegistryPath() != "") return 1;
    if (GetNumber(u"N") != -1 || !SetNumber(u"N", 3) || GetNumber(u"N") != 3 || !FlushRegistry()) return 2;
    return ToldAtTheEnd(u"Settings file not used", u"neither HOME nor XDG_CONFIG_HOME is set") ? 0 : 3;
  });
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err,
            "lumora: neither HOME nor XDG_CONFIG_HOME is set: the settings of this run are kept in memory only\n");
}

// A file that is there but cannot be read is never replaced: one message,
// the settings in memory. Root reads anything, so the child runs as nobody.
TEST_F(RegistryFile, AFileThatCannotBeReadIsNeverReplaced) {
  fs::path file = folder_ / "registry";
  WriteFile(file, FileWithNumber(42));
  chmod(file.c_str(), 0);
  ChildRun run = InChild(true, [&] {
    if (access(file.c_str(), R_OK) == 0) return 50;  // readable after all
    return SetWithTheFileRefused(file);
  });
  if (run.code == 97 || run.code == 50) GTEST_SKIP() << "no user here for whom the file is unreadable";
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Count(run.err, "lumora: the registry " + file.string() + " cannot be read (Permission denied)"), 1)
      << run.err;
  EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
  chmod(file.c_str(), 0600);
  EXPECT_EQ(ReadFile(file), FileWithNumber(42));
  EXPECT_EQ(Names(folder_), std::set<std::string>{"registry"});
}

// A file far larger than any settings is not read into memory, nor
// replaced: one message, the settings in memory. Large is 16 MiB and one
// byte (sparse), or more keys than any settings hold: deep paths cost a few
// hundred bytes of memory a key for two bytes of the file.
TEST_F(RegistryFile, AFileTooLargeForSettingsIsNeverReplaced) {
  std::string deep;
  for (int line = 0; line < 200; ++line) {
    deep += "[Deep" + std::to_string(line);
    for (int level = 1; level < 512; ++level) deep += "\\a";
    deep += "]\n";
  }
  struct Row {
    const char* name;
    std::string after;     // the file's text after the settings
    uint64_t size;         // the file made this large; 0: as written
    const char* reason;
  } rows[] = {
      {"16 MiB and a byte", "", (uint64_t{16} << 20) + 1, "is larger than 16 MiB"},
      {"102,400 keys in 200 KB", deep, 0, "holds more than 100000 keys"},
  };
  fs::path file = folder_ / "registry";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteFile(file, FileWithNumber(42) + r.after);
    if (r.size != 0) fs::resize_file(file, r.size);
    uint64_t size = fs::file_size(file);
    ChildRun run = InChild(false, [&] { return SetWithTheFileRefused(file); });
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.err, "lumora: the registry " + file.string() + " " + r.reason), 1) << run.err;
    EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(ReadFile(file).substr(0, FileWithNumber(42).size()), FileWithNumber(42));
    EXPECT_EQ(Names(folder_), std::set<std::string>{"registry"});
  }
}

// A write that fails (a folder the user cannot write, a full disk, a file
// the next start would not read) keeps the old file whole and leaves no
// temporary file; it is said once on stderr, and at the end in a message
// box when asked for.
TEST_F(RegistryFile, AFailedWriteKeepsTheOldFileAndSaysSoOnce) {
  struct Row {
    const char* name;
    bool unprivileged;
    std::function<void(const fs::path& folder)> before;  // in the parent
    std::function<void()> limit;                          // in the child
    const char* reason;
    size_t blob = 0;  // bytes of one more value, written as hex: three characters each
    DWORD keys = 0;   // keys made beside the values
  } rows[] = {
      {"a folder that cannot be written", true, [](const fs::path& f) { chmod(f.c_str(), 0555); }, [] {},
       "cannot create a file beside it: Permission denied"},
      {"a file larger than a start reads", false, [](const fs::path&) {}, [] {},
       "it would be larger than 16 MiB, which the next start does not read", size_t{6} << 20},
      {"more keys than a start reads", false, [](const fs::path&) {}, [] {},
       "it would hold more than 100000 keys, which the next start does not read", 0, 100001},
      {"a full disk", false, [](const fs::path&) {},
       [] {
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{40, 40};
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       "cannot write: File too large"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::path folder = folder_ / "settings";
    fs::path file = folder / "registry";
    std::error_code ignored;
    fs::permissions(folder, fs::perms::all, ignored);
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    WriteFile(file, FileWithNumber(42));
    chmod(file.c_str(), 0666);
    r.before(folder);
    ChildRun run = InChild(r.unprivileged, [&] {
      r.limit();
      if (access(folder.c_str(), W_OK) == 0 && r.unprivileged) return 50;  // writable after all
      PlatformUseRegistryFile(file.string());
      if (GetNumber(u"N") != 42) return 1;
      for (DWORD n = 0; n < 20; ++n) SetNumber((u"Long value name number " + std::u16string(1, u'a' + n)).c_str(), n);
      std::string blob(r.blob, 'x');
      if (r.blob != 0 && !SetValue(u"Blob", REG_BINARY, blob.data(), blob.size())) return 5;
      for (DWORD n = 0; n < r.keys; ++n) {
        HKEY made = nullptr;
        std::string number = std::to_string(n);
        std::u16string name = u"Many\\" + std::u16string(number.begin(), number.end());
        if (RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                            nullptr) != ERROR_SUCCESS)
          return 6;
        RegCloseKey(made);
      }
      FlushRegistryAtIdle();
      if (FlushRegistry()) return 2;
      FlushRegistryAtIdle();
      return ToldAtTheEnd(u"Settings not saved", u"could not be saved") ? 0 : 3;
    });
    fs::permissions(folder, fs::perms::all);
    if (run.code == 97 || run.code == 50) {
      std::printf("%s: no user here who cannot write the folder, not tried\n", r.name);
      continue;
    }
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.err, "lumora: the settings could not be saved to " + file.string() + " (" + r.reason + ")"), 1)
        << run.err;
    EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
    EXPECT_EQ(ReadFile(file), FileWithNumber(42));
    EXPECT_EQ(Names(folder), std::set<std::string>{"registry"});
  }
}

// Temporary files are removed at start only when they are ours (the
// target's name, then ".tmp." and a process number) and their process is gone.
TEST_F(RegistryFile, TemporaryFilesOfDeadProcessesAreRemovedAtStart) {
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  std::string gone = std::to_string(dead), alive = std::to_string(getpid());
  struct Row {
    std::string name;
    bool kept;
  } rows[] = {
      {"registry.tmp." + gone, false},     {"registry.tmp." + alive, true}, {"other.tmp." + gone, true},
      {"registry.tmp." + gone + "x", true}, {"registry.tmp.0" + gone, true}, {"registry.tmp.", true},
      {"registry.bad", true},
  };
  for (const Row& r : rows) WriteFile(folder_ / r.name, "x");
  WriteFile(folder_ / "registry", FileWithNumber(1));
  PlatformUseRegistryFile((folder_ / "registry").string());
  EXPECT_EQ(GetNumber(u"N"), 1);
  for (const Row& r : rows) EXPECT_EQ(fs::exists(folder_ / r.name), r.kept) << r.name;
}
