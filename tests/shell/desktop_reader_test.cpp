// The reader on the desktop backend, on Xvfb: its window shows the device's
// screen with the reader on it, and Ctrl+Q ends it through its exit path.
// With LUMORA_WRITE_DOCS=1 the window's picture goes to docs/.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/desktop_fixture.h"
#include "process_folder.h"

namespace {

constexpr int kScale = 2;
constexpr int kTaskbarHeight = 26;
constexpr long kTaskbarNavy = 0x000080;
constexpr long kLineRed = 0xFF0000;
constexpr long kBandPale = 0xEEFFFF;

// The device row of the red line under the upper pane: the first row below
// the taskbar that is red at device column x; -1 when there is none yet.
int RedLineRow(const Geometry& g, int x) {
  for (int y = kTaskbarHeight; y < g.height / kScale; ++y)
    if (ScreenPixel(g.x + x * kScale, g.y + y * kScale) == kLineRed) return y;
  return -1;
}

TEST_F(DesktopTest, TheReaderShowsItsPanesAndEndsWithCtrlQ) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  pid_t reader = StartProgram({LUMORA_PROGRAM, "--backend", "desktop", "--scale", std::to_string(kScale),
                               "--registry", registry});
  ASSERT_GT(reader, 0);
  std::string window = FindWindow("^Lumora$");
  ASSERT_FALSE(window.empty());
  Geometry g = GeometryOf(window);
  EXPECT_EQ(g.width, 240 * kScale);
  EXPECT_EQ(g.height, 320 * kScale);

  // The window may show before the reader's first frame reaches it.
  for (int i = 0; i < 500 && ScreenPixel(g.x + 1, g.y + 1) != kTaskbarNavy; ++i) usleep(20000);
  int line = -1;
  for (int i = 0; i < 20 && line < 0; ++i) {
    line = RedLineRow(g, 100);
    if (line < 0) usleep(50000);
  }
  ASSERT_GT(line, kTaskbarHeight) << "no red line under the upper pane";
  EXPECT_LT(line, 320 - kTaskbarHeight) << "the lower pane has no room";
  for (int x : {0, 120, 239}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(ScreenPixel(g.x + x * kScale, g.y + line * kScale), kLineRed) << "the line spans the window";
    EXPECT_NE(ScreenPixel(g.x + x * kScale, g.y + (line - 1) * kScale), kLineRed);
  }
  EXPECT_EQ(ScreenPixel(g.x + 100 * kScale, g.y + (line + 1) * kScale), kBandPale) << "the band under the line";
  EXPECT_EQ(ScreenPixel(g.x + 1, g.y + 1), kTaskbarNavy);
  EXPECT_EQ(ScreenPixel(g.x + 1, g.y + kTaskbarHeight * kScale - 1), kTaskbarNavy);
  EXPECT_NE(ScreenPixel(g.x + 1, g.y + kTaskbarHeight * kScale + 1), kTaskbarNavy);

  const char* docs = std::getenv("LUMORA_WRITE_DOCS");
  if (docs != nullptr && std::string(docs) == "1") {
    std::string why;
    EXPECT_TRUE(SaveScreenPng(std::string(LUMORA_SOURCE_DIR) + "/docs/reader-desktop.png", g, &why)) << why;
  }

  EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
  EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "ctrl+q"}, false).code, 0);
  EXPECT_EQ(FinishProgram(reader, 60), 0);
  std::vector<std::string> names = RegistryValueNames(registry);
  for (const char* name : {"Program Path", "Flags", "Lesson", "BottomSection", "LastPosition", "Bookmarks"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << "the settings were not saved";
  }
}

// A save that fails at the end is said in a message box before the reader
// ends, whether Ctrl+Q or the window's closing ended it; the file keeps what
// it held. The registry's folder cannot be written by the reader: as root,
// the reader runs as nobody.
TEST_F(DesktopTest, ASaveThatFailsIsShownBeforeTheReaderEnds) {
  struct Row {
    const char* name;
    bool closeWindow;
  } rows[] = {{"Ctrl+Q", false}, {"the window closed", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ProcessFolder folder;
    ASSERT_TRUE(folder.Made());
    char made[] = "/tmp/lumora-unsaved-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    std::filesystem::path settings = made;
    std::string registry = (settings / "registry").string();
    const std::string before = "[Software\\Varnatek\\Lumora]\n\"Flags\"=dword:d1140040\n";
    std::ofstream(registry) << before;
    chmod(registry.c_str(), 0644);
    chmod(settings.c_str(), 0555);
    std::vector<std::string> argv;
    if (geteuid() == 0) {
      if (!Installed("setpriv")) GTEST_SKIP() << "setpriv is not installed: no user here who cannot write the folder";
      argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    for (const std::string& a : {std::string(LUMORA_PROGRAM), std::string("--backend"), std::string("desktop"),
                                 std::string("--scale"), std::string("1"), std::string("--registry"), registry})
      argv.push_back(a);
    pid_t reader = StartProgram(argv);
    ASSERT_GT(reader, 0);
    std::string window = FindWindow("^Lumora$");
    ASSERT_FALSE(window.empty());
    if (r.closeWindow) {
      EXPECT_TRUE(AskToClose(std::stoul(window)));
    } else {
      EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
      EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "ctrl+q"}, false).code, 0);
    }
    // The window's title follows the active window: the box's caption.
    EXPECT_EQ(FindWindow("^Settings not saved$"), window) << "no message box";
    EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
    EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "Return"}, false).code, 0);
    EXPECT_EQ(FinishProgram(reader, 60), 0);
    std::ifstream in(registry);
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), before);
    chmod(settings.c_str(), 0755);
    std::filesystem::remove_all(settings);
  }
}

}  // namespace
