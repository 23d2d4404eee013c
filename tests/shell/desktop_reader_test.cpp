// The reader on the desktop backend, on Xvfb: its window shows the device's
// screen with the reader on it, and Ctrl+Q ends it through its exit path.
// With LUMORA_WRITE_DOCS=1 the window's picture goes to docs/.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/desktop_fixture.h"
#include "platform/dialogs.h"
#include "platform/resource.h"
#include "process_folder.h"
#include "search_fixture.h"
#include "shell/search_keyboard.h"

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

// A reader on the desktop backend with a registry file of its own, its
// window found and its first frame shown.
struct DesktopReader {
  pid_t pid = -1;
  std::string window;
  Geometry g{};
};

void StartReader(const std::string& registry, DesktopReader* r) {
  r->pid = StartProgram({LUMORA_PROGRAM, "--backend", "desktop", "--scale", std::to_string(kScale), "--registry",
                         registry});
  ASSERT_GT(r->pid, 0);
  r->window = FindWindow("^Lumora$");
  ASSERT_FALSE(r->window.empty());
  r->g = GeometryOf(r->window);
  // The window may show before the reader's first frame reaches it.
  for (int i = 0; i < 500 && ScreenPixel(r->g.x + 1, r->g.y + 1) != kTaskbarNavy; ++i) usleep(20000);
}

TEST_F(DesktopTest, TheReaderShowsItsPanesAndEndsWithCtrlQ) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  DesktopReader started;
  ASSERT_NO_FATAL_FAILURE(StartReader(registry, &started));
  pid_t reader = started.pid;
  const std::string& window = started.window;
  const Geometry& g = started.g;
  EXPECT_EQ(g.width, 240 * kScale);
  EXPECT_EQ(g.height, 320 * kScale);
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

// What a registry file holds for a value, as the file writes it
// ("dword:00000005", "hex:61,62,00"); empty when it holds none.
std::string StoredText(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string prefix = "\"" + name + "\"=";
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  return "";
}

// Where the search dialog shows its keyboard on the device's screen: the
// dialog is centred on the screen, so the same template on the headless
// screen of this process puts it at the same place.
POINT KeyboardOnScreen() {
  TestResetWindowSystem();
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_SEARCH), RT_DIALOG);
  const auto* search = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(nullptr, found)));
  HWND dialog = CreateDialogIndirectParamW(nullptr, search, nullptr, nullptr, 0);
  POINT corner{-1, -1};
  for (HWND w = GetWindow(dialog, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    if ((GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
      RECT r{};
      GetWindowRect(w, &r);
      corner = {r.left, r.top};
    }
  DestroyWindow(dialog);
  TestResetWindowSystem();
  return corner;
}

}  // namespace

// Hebrew typed with the keyboard layout into the search dialog, a word in
// reading order, finds that word: the side that holds it is shown, and the
// search string kept at exit is the word in the book's stored order.
TEST_F(DesktopTest, HebrewTypedIntoTheSearchDialogFindsItsWord) {
  std::string error;
  ASSERT_TRUE(PlatformUseResourcePackFile(LUMORA_PROGRAM_PACK_FILE, &error)) << error;
  // A word of letters only that one main text holds.
  int side = 0;
  std::string word;
  for (int n = 21; n < 61 && word.empty(); n += 2) {
    side = n;
    word = FindWord({n}, [n](const std::string& w) {
      return w.size() >= 3 && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= '{'; }) &&
             ArticlesHolding(w) == std::vector<int>{n};
    });
  }
  ASSERT_FALSE(word.empty());
  std::string typed;  // UTF-8, reading order
  for (auto it = word.rbegin(); it != word.rend(); ++it) {
    unsigned u = 0x05D0 + (*it - 'a');
    typed += static_cast<char>(0xC0 | (u >> 6));
    typed += static_cast<char>(0x80 | (u & 0x3F));
  }
  POINT keyboard = KeyboardOnScreen();
  ASSERT_GE(keyboard.x, 0);

  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  DesktopReader started;
  ASSERT_NO_FATAL_FAILURE(StartReader(registry, &started));
  pid_t reader = started.pid;
  const std::string& window = started.window;
  const Geometry& g = started.g;
  // The keyboard's top line, black from one cell line to the next.
  auto keyboardShown = [&] {
    for (int k = 0; k <= KEYBOARD_COLUMNS; ++k)
      if (ScreenPixel(g.x + (keyboard.x + k * KEYBOARD_CELL_WIDTH) * kScale, g.y + keyboard.y * kScale) != 0) return false;
    return ScreenPixel(g.x + (keyboard.x + 8) * kScale, g.y + (keyboard.y + 1) * kScale) == 0xFFFFFF;
  };
  EXPECT_FALSE(keyboardShown());

  EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
  EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "alt+F3"}, false).code, 0);
  for (int i = 0; i < 500 && !keyboardShown(); ++i) usleep(20000);
  ASSERT_TRUE(keyboardShown()) << "the search dialog did not open";
  // xdotool lends a spare key to each letter and takes it back: slow enough
  // that the reader reads the keymap before it changes again.
  EXPECT_EQ(RunProgram({"xdotool", "type", "--delay", "150", typed}, false).code, 0);
  EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "Return"}, false).code, 0);
  for (int i = 0; i < 500 && keyboardShown(); ++i) usleep(20000);
  EXPECT_FALSE(keyboardShown()) << "the dialog stayed: nothing was found";
  EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "ctrl+q"}, false).code, 0);
  EXPECT_EQ(FinishProgram(reader, 60), 0);

  std::string stored = "hex:";
  for (char c : word) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x,", static_cast<unsigned char>(c));
    stored += hex;
  }
  EXPECT_EQ(StoredText(registry, "SearchString"), stored + "00");
  char lesson[32];
  std::snprintf(lesson, sizeof lesson, "dword:%08x", side);
  EXPECT_EQ(StoredText(registry, "Lesson"), lesson);
  PlatformUseEmbeddedResources();
}
