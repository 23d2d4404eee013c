/*
 * Tests how ShellExecuteEx and SpawnBrowser hand a URL on to a browser. The first test checks
 * which verb, URL and structure size ShellExecuteEx accepts, and reads the OpenedUrls record
 * instead of launching anything. The other two put a fake xdg-open script first on PATH so that
 * SpawnBrowser runs it. They then read what the script logged, to see the argument it got and
 * whether the call waited for it to end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell_execute.h"
#include "platform/shellapi.h"

namespace fs = std::filesystem;

TEST(ShellExecute, OpensOnlyWebUrlsWithTheOpenVerb) {
  // The verb and scheme match without regard to case, and a null verb counts as open. Only http
  // and https URLs with a host and no space pass. A cbSize of 60 or the full structure size is
  // accepted, while 59 is refused.
  struct Row {
    const char16_t* verb;
    const char16_t* file;
    DWORD size;
    bool opened;
  } rows[] = {
      {u"Open", u"http://lumora.example/", 60, true},
      {u"open", u"https://lumora.example/cgi-bin/upgrade?p=1&v=2", 60, true},
      {nullptr, u"HTTPS://LUMORA.EXAMPLE/", sizeof(SHELLEXECUTEINFO), true},
      {u"Open", u"ftp://lumora.example/", 60, false},
      {u"Open", u"file:///etc/passwd", 60, false},
      {u"Open", u"javascript:alert(1)", 60, false},
      {u"Open", u"http://lumora.example/a b", 60, false},
      {u"Open", u"http://", 60, false},
      {u"Open", u"", 60, false},
      {u"Open", nullptr, 60, false},
      {u"Print", u"http://lumora.example/", 60, false},
      {u"Open", u"http://lumora.example/", 59, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file ? std::string(r.file, r.file + std::char_traits<char16_t>::length(r.file)) : "(none)");
    // The record is cleared for each row, so the count below reflects only this call.
    ClearOpenedUrls();
    SHELLEXECUTEINFO info = {};
    info.cbSize = r.size;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = r.verb;
    info.lpFile = r.file;
    EXPECT_EQ(ShellExecuteEx(&info) != FALSE, r.opened);
    // An accepted URL is recorded exactly once; a refused one is not recorded at all.
    EXPECT_EQ(OpenedUrls().size(), r.opened ? 1u : 0u);
  }
  // A null info pointer is refused.
  EXPECT_EQ(ShellExecuteEx(nullptr), FALSE);
}

// The browser gets the URL as its one argument: no shell sees it.
TEST(ShellExecute, SpawnedBrowserGetsTheUrlVerbatim) {
  // The pid in the folder name keeps concurrent runs of this test apart.
  fs::path bin = fs::path(::testing::TempDir()) / ("lumora-fake-browser-" + std::to_string(getpid()));
  fs::create_directories(bin);
  fs::path log = bin / "args";
  {
    std::ofstream script(bin / "xdg-open");
    // The script writes $# and then each argument on its own line into the log. The expected "1\n"
    // + url therefore proves that exactly one argument arrived, unchanged.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << log.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The folder is put in front so that this xdg-open is found before any real one.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  // The URL holds $(...), ; and a quote. If a shell parsed it, the URL would be split or changed,
  // and the logged text would differ.
  std::string url = "https://lumora.example/?q=$(touch%20x);echo'";
  bool ok = SpawnBrowser(url);
  // PATH is restored before ASSERT_TRUE, which would otherwise return early and leave PATH
  // pointing at the temp folder.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(ok);
  std::ifstream in(log);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  fs::remove_all(bin);
}

// xdg-open's answer is the result; one that runs the browser itself and
// stays does not hold the reader until the browser ends.
TEST(ShellExecute, SpawnedBrowserAnswersOrIsLeftToRun) {
  fs::path bin = fs::path(::testing::TempDir()) / ("lumora-fake-opener-" + std::to_string(getpid()));
  fs::create_directories(bin);
  fs::path log = bin / "log";
  const struct {
    const char* name;
    std::string body;
    bool ok;
    std::string logged;  // "pid": it writes its pid and runs on
  } rows[] = {
      {"hands the URL on", "exit 0", true, ""},
      {"cannot open it", "exit 4", false, ""},
      {"stays with the browser", "echo $$ > '" + log.string() + "'; exec sleep 30", true, "pid"},
  };
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A log left over from an earlier row would otherwise be read as this row's pid.
    fs::remove(log);
    {
      std::ofstream script(bin / "xdg-open");
      // The script is rewritten for each row; its body is the opener's whole behaviour.
      script << "#!/bin/sh\n" << r.body << "\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Exit 0 gives true and a nonzero exit gives false. The script that stays also gives true,
    // although it has not ended.
    EXPECT_EQ(SpawnBrowser("https://lumora.example/"), r.ok);
    if (r.logged.empty()) continue;
    std::string pid;
    std::ifstream in(log);
    std::getline(in, pid);
    ASSERT_FALSE(pid.empty());
    // Signal 0 only checks that the process exists. $$ is the script's pid, which exec hands on to
    // sleep, so a success here means the opener is still running.
    EXPECT_EQ(kill(std::stoi(pid), 0), 0) << "SpawnBrowser waited for the browser to end";
    // Ended here so that sleep 30 does not outlive the test.
    kill(std::stoi(pid), SIGTERM);
  }
  setenv("PATH", oldPath.c_str(), 1);
  fs::remove_all(bin);
}
