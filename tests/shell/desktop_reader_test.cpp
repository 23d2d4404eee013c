// The reader on the desktop backend, on Xvfb: its window shows the device's
// screen with the reader on it, Ctrl+Q ends it through its exit path, and
// the face chosen in the font dialog is the face on screen. With
// LUMORA_WRITE_DOCS=1 the window's pictures go to docs/.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_fixture.h"
#include "process_folder.h"
#include "settings/program_state.h"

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

constexpr long kSelectionBlue = 0x0050C8;  // a list's selected row

// Waits (only so long, against a hang) until `ready` holds.
bool Await(const std::function<bool()>& ready) {
  for (int i = 0; i < 1500; ++i) {
    if (ready()) return true;
    usleep(20000);
  }
  return false;
}

// The Choose Font dialog covers the reader: its face list shows a selected
// row, and no red line is left.
bool FontDialogShown(const Geometry& g) {
  std::vector<uint32_t> column = ScreenPart({g.x + 100 * kScale, g.y + 50 * kScale, 1, 150 * kScale});
  return std::find(column.begin(), column.end(), kSelectionBlue) != column.end() && RedLineRow(g, 100) < 0;
}

bool ReaderShown(const Geometry& g) {
  return ScreenPixel(g.x + 1, g.y + 1) == kTaskbarNavy && RedLineRow(g, 100) > kTaskbarHeight &&
         !FontDialogShown(g);
}

// The upper pane's text, once two looks in a row agree.
std::vector<uint32_t> UpperPane(const Geometry& g) {
  int line = RedLineRow(g, 100);
  Geometry part{g.x, g.y + (kTaskbarHeight + 1) * kScale, 200 * kScale, (line - kTaskbarHeight - 1) * kScale};
  std::vector<uint32_t> last;
  for (int i = 0; i < 100; ++i) {
    std::vector<uint32_t> now = ScreenPart(part);
    if (!now.empty() && now == last) break;
    last = now;
    usleep(50000);
  }
  return last;
}

void SaveForDocs(const Geometry& g, const char* name) {
  const char* docs = std::getenv("LUMORA_WRITE_DOCS");
  if (docs == nullptr || std::string(docs) != "1") return;
  std::string why;
  EXPECT_TRUE(SaveScreenPng(std::string(LUMORA_SOURCE_DIR) + "/docs/" + name, g, &why)) << why;
}

void Keys(const std::string& window, const std::vector<std::string>& keys) {
  EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
  std::vector<std::string> argv{"xdotool", "key", "--delay", "30"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  EXPECT_EQ(RunProgram(argv, false).code, 0);
}

TEST_F(DesktopTest, TheReaderShowsItsPanesAndEndsWithCtrlQ) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  // A face chosen before: no font dialog over the reader.
  ASSERT_TRUE(StoreRegistryText(registry, SETTINGS_KEY, u"FontName", u"David CLM"));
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

// The first start asks for a face over the reader and the text takes the
// one typed there; the next start asks no more, and Ctrl+F changes the face
// again. Typing a letter in the face list picks the next face that begins
// with it: "d" David CLM (a Culmus face), then "d" "d" the DejaVu Sans after
// DejaVu Math TeX Gyre, so the list holds both families.
TEST_F(DesktopTest, TheFaceChosenInTheFontDialogIsTheFaceOnScreen) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  std::vector<std::string> start = {LUMORA_PROGRAM, "--backend", "desktop", "--scale", std::to_string(kScale),
                                    "--registry", registry};

  pid_t reader = StartProgram(start);
  ASSERT_GT(reader, 0);
  std::string window = FindWindow("^Lumora$");
  ASSERT_FALSE(window.empty());
  Geometry g = GeometryOf(window);
  ASSERT_TRUE(Await([&] { return ScreenPixel(g.x + 1, g.y + 1) == kTaskbarNavy && FontDialogShown(g); }))
      << "no font dialog at the first start";
  Keys(window, {"d", "Return"});
  ASSERT_TRUE(Await([&] { return ReaderShown(g); })) << "the dialog did not close";
  std::vector<uint32_t> david = UpperPane(g);
  SaveForDocs(g, "reader-david-clm-desktop.png");
  Keys(window, {"ctrl+q"});
  EXPECT_EQ(FinishProgram(reader, 60), 0);
  EXPECT_EQ(StoredRegistryText(registry, SETTINGS_KEY, u"FontName"), u"David CLM");

  reader = StartProgram(start);
  ASSERT_GT(reader, 0);
  window = FindWindow("^Lumora$");
  ASSERT_FALSE(window.empty());
  g = GeometryOf(window);
  ASSERT_TRUE(Await([&] { return ReaderShown(g); })) << "the second start asked again, or showed nothing";
  EXPECT_EQ(UpperPane(g), david) << "the second start lost the face";
  Keys(window, {"ctrl+f"});
  ASSERT_TRUE(Await([&] { return FontDialogShown(g); })) << "Ctrl+F opened no font dialog";
  SaveForDocs(g, "font-dialog-desktop.png");
  Keys(window, {"d", "d", "Return"});
  ASSERT_TRUE(Await([&] { return ReaderShown(g); })) << "the dialog did not close";
  std::vector<uint32_t> dejaVu = UpperPane(g);
  EXPECT_NE(dejaVu, david) << "the text kept its face";
  SaveForDocs(g, "reader-dejavu-sans-desktop.png");
  Keys(window, {"ctrl+q"});
  EXPECT_EQ(FinishProgram(reader, 60), 0);
  EXPECT_EQ(StoredRegistryText(registry, SETTINGS_KEY, u"FontName"), u"DejaVu Sans");
}

}  // namespace
