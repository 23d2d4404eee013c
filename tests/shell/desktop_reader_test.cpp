// The reader on the desktop backend, on Xvfb: its window shows the device's
// screen with the reader on it, and Ctrl+Q ends it through its exit path;
// the wheel scrolls the pane under the pointer; the window keeps its size
// and place between runs; the face chosen in the font dialog is the face on
// screen; a save that fails is shown before the reader ends. With
// LUMORA_WRITE_DOCS=1 the window's pictures go to docs/.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/desktop_fixture.h"
#include "platform/dialogs.h"
#include "platform/resource.h"
#include "process_folder.h"
#include "search_fixture.h"
#include "settings/program_state.h"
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

// The values of one key of a registry file, as the file writes them
// ("dword:00000003"), by name.
std::map<std::string, std::string> KeyValues(const std::string& file, const std::string& key) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') inside = line == "[" + key + "]";
    size_t end = line.find("\"=");
    if (inside && !line.empty() && line[0] == '"' && end != std::string::npos)
      values[line.substr(1, end - 1)] = line.substr(end + 2);
  }
  return values;
}

std::string Dword(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "dword:%08x", v);
  return text;
}

// Runs xdotool with these arguments; true when it did what it was asked.
bool Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return RunProgram(args, false).code == 0;
}

// Waits for the reader's first frame in its window (it may show before the
// frame reaches it): the red line under the upper pane, on its device row;
// -1 when it never came.
int WaitForPanes(const Geometry& g) {
  for (int i = 0; i < 500 && ScreenPixel(g.x + 1, g.y + 1) != kTaskbarNavy; ++i) usleep(20000);
  int line = -1;
  for (int i = 0; i < 40 && line < 0; ++i) {
    line = RedLineRow(g, 100);
    if (line < 0) usleep(50000);
  }
  return line;
}

// Waits until the window has this geometry, as the window system reports it.
bool WaitForGeometry(const std::string& window, const Geometry& want) {
  for (int i = 0; i < 200; ++i) {
    Geometry g = GeometryOf(window);
    if (g.x == want.x && g.y == want.y && g.width == want.width && g.height == want.height) return true;
    usleep(25000);
  }
  return false;
}

// The reader at twice the device's size with a registry file of its own in
// the folder, a face chosen before (no font dialog over the reader); its
// window once it shows (empty when it never did).
std::string StartReaderWindow(const ProcessFolder& folder, pid_t* reader) {
  if (!StoreRegistryText(folder.File("registry"), SETTINGS_KEY, u"FontName", u"David CLM")) return "";
  *reader = StartProgram({LUMORA_PROGRAM, "--backend", "desktop", "--scale", std::to_string(kScale), "--registry",
                          folder.File("registry")});
  return *reader > 0 ? FindWindow("^Lumora$") : "";
}

const char kReaderKey[] = "Software\\Varnatek\\Lumora";
const char kPlaceKey[] = "Platform\\Desktop";

TEST_F(DesktopTest, TheReaderShowsItsPanesAndEndsWithCtrlQ) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  pid_t reader = -1;
  std::string window = StartReaderWindow(folder, &reader);
  ASSERT_FALSE(window.empty());
  Geometry g = GeometryOf(window);
  EXPECT_EQ(g.width, 240 * kScale);
  EXPECT_EQ(g.height, 320 * kScale);

  int line = WaitForPanes(g);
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
// the reader runs as nobody. So is a file the start had to set aside, which
// is kept whole beside the new one.
TEST_F(DesktopTest, ASaveThatFailsIsShownBeforeTheReaderEnds) {
  struct Row {
    const char* name;
    bool closeWindow;
    bool damaged;  // a file the start sets aside, in a folder the reader may write
  } rows[] = {{"Ctrl+Q", false, false}, {"the window closed", true, false}, {"a damaged file set aside", false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ProcessFolder folder;
    ASSERT_TRUE(folder.Made());
    char made[] = "/tmp/lumora-unsaved-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    std::filesystem::path settings = made;
    std::string registry = (settings / "registry").string();
    const std::string before = r.damaged ? "[Software\\Varnatek\\Lumora\n"
                                         : "[Software\\Varnatek\\Lumora]\n\"FontName\"=sz:\"David CLM\"\n";
    std::ofstream(registry) << before;
    chmod(registry.c_str(), 0644);
    if (!r.damaged) chmod(settings.c_str(), 0555);
    std::vector<std::string> argv;
    if (geteuid() == 0 && !r.damaged) {
      if (!Installed("setpriv")) GTEST_SKIP() << "setpriv is not installed: no user here who cannot write the folder";
      argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    for (const std::string& a : {std::string(LUMORA_PROGRAM), std::string("--backend"), std::string("desktop"),
                                 std::string("--scale"), std::string("1"), std::string("--registry"), registry})
      argv.push_back(a);
    pid_t reader = StartProgram(argv);
    ASSERT_GT(reader, 0);
    // The window's title follows the active window: a dialog's or a box's
    // caption. With the settings set aside, the start finds no face: its
    // font dialog comes first, and Escape leaves it.
    std::string window = FindWindow(r.damaged ? "^Choose Font$" : "^Lumora$");
    ASSERT_FALSE(window.empty());
    if (r.damaged) {
      EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
      EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "Escape"}, false).code, 0);
      EXPECT_EQ(FindWindow("^Lumora$"), window);
    }
    if (r.closeWindow) {
      EXPECT_TRUE(AskToClose(std::stoul(window)));
    } else {
      EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
      EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "ctrl+q"}, false).code, 0);
    }
    EXPECT_EQ(FindWindow(r.damaged ? "^Settings file not used$" : "^Settings not saved$"), window) << "no message box";
    EXPECT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window}, false).code, 0);
    EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", "Return"}, false).code, 0);
    EXPECT_EQ(FinishProgram(reader, 60), 0);
    std::ifstream in(r.damaged ? registry + ".bad" : registry);
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), before);
    chmod(settings.c_str(), 0755);
    std::filesystem::remove_all(settings);
  }
}

}  // namespace

// xdotool's buttons 4 and 5 turn the wheel a notch up and down: the pane
// under the pointer moves three lines a notch and becomes the active one;
// where the panes stood at the end is what the reader stores.
TEST_F(DesktopTest, TheWheelScrollsThePaneUnderThePointer) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  pid_t reader = -1;
  std::string window = StartReaderWindow(folder, &reader);
  ASSERT_FALSE(window.empty());
  int line = WaitForPanes(GeometryOf(window));
  ASSERT_GT(line, kTaskbarHeight + 40);
  auto at = [&](int deviceRow) { return std::to_string(deviceRow * kScale); };
  struct Turn {
    int row;  // device row under the pointer
    const char* button;
  } turns[] = {
      {line - 40, "5"}, {line - 40, "5"}, {line + 40, "5"}, {line - 40, "4"}, {line + 40, "5"}, {line + 40, "5"},
  };
  for (const Turn& t : turns) {
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, "200", at(t.row)}));
    ASSERT_TRUE(Xdotool({"click", t.button}));
  }
  // The lower pane turned last: it is the active one, and the keys move it.
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
  ASSERT_TRUE(Xdotool({"key", "--delay", "30", "Down", "ctrl+q"}));
  EXPECT_EQ(FinishProgram(reader, 60), 0);
  std::map<std::string, std::string> stored = KeyValues(registry, kReaderKey);
  EXPECT_EQ(stored["LastPosition"], Dword(3)) << "two notches down and one up in the upper pane";
  EXPECT_EQ(stored["BottomSectionLastPosition"], Dword(10)) << "three notches down and a line in the lower pane";
}

// The window's size and place at the end of a run come back at the next
// start, kept in the platform's own key of the registry file, apart from
// the reader's values; options given at start win over them.
TEST_F(DesktopTest, TheWindowKeepsItsSizeAndPlaceBetweenRuns) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  struct Run {
    const char* name;
    std::vector<std::string> options;
    Geometry atStart;     // x and y -1: wherever the window came
    Geometry moveTo;      // -1: left as it came
    std::map<std::string, std::string> place;  // stored at the end
  } runs[] = {
      {"first run, moved and made larger", {}, {-1, -1, 480, 640}, {120, 40, 600, 700},
       {{"Left", Dword(120)}, {"Top", Dword(40)}, {"Scale", Dword(2)}, {"Screen Width", Dword(300)},
        {"Screen Height", Dword(350)}, {"Maximized", Dword(0)}}},
      {"second run, left alone", {}, {120, 40, 600, 700}, {-1, -1, -1, -1},
       {{"Left", Dword(120)}, {"Top", Dword(40)}, {"Scale", Dword(2)}, {"Screen Width", Dword(300)},
        {"Screen Height", Dword(350)}, {"Maximized", Dword(0)}}},
      {"the options win", {"--screen", "240x320", "--scale", "1"}, {120, 40, 240, 320}, {-1, -1, -1, -1},
       {{"Left", Dword(120)}, {"Top", Dword(40)}, {"Scale", Dword(1)}, {"Screen Width", Dword(240)},
        {"Screen Height", Dword(320)}, {"Maximized", Dword(0)}}},
  };
  ASSERT_TRUE(StoreRegistryText(registry, SETTINGS_KEY, u"FontName", u"David CLM"));
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> argv = {LUMORA_PROGRAM, "--backend", "desktop", "--registry", registry};
    argv.insert(argv.end(), r.options.begin(), r.options.end());
    pid_t reader = StartProgram(argv);
    ASSERT_GT(reader, 0);
    std::string window = FindWindow("^Lumora$");
    ASSERT_FALSE(window.empty());
    Geometry g = GeometryOf(window);
    EXPECT_EQ(g.width, r.atStart.width);
    EXPECT_EQ(g.height, r.atStart.height);
    if (r.atStart.x >= 0) {
      EXPECT_EQ(g.x, r.atStart.x);
      EXPECT_EQ(g.y, r.atStart.y);
    }
    EXPECT_GT(WaitForPanes(g), kTaskbarHeight);
    if (r.moveTo.x >= 0) {
      ASSERT_TRUE(Xdotool({"windowsize", window, std::to_string(r.moveTo.width), std::to_string(r.moveTo.height)}));
      ASSERT_TRUE(Xdotool({"windowmove", window, std::to_string(r.moveTo.x), std::to_string(r.moveTo.y)}));
      ASSERT_TRUE(WaitForGeometry(window, r.moveTo));
      // The device screen follows the window: the taskbar spans its new width.
      for (int i = 0; i < 200 && ScreenPixel(r.moveTo.x + r.moveTo.width - 2, r.moveTo.y + 1) != kTaskbarNavy; ++i)
        usleep(25000);
    }
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
    ASSERT_TRUE(Xdotool({"key", "--delay", "30", "ctrl+q"}));
    EXPECT_EQ(FinishProgram(reader, 60), 0);
    EXPECT_EQ(KeyValues(registry, kPlaceKey), r.place);
    for (const auto& [name, value] : KeyValues(registry, kReaderKey))
      EXPECT_EQ(r.place.count(name), 0u) << name << " is among the reader's values";
    EXPECT_FALSE(KeyValues(registry, kReaderKey).empty()) << "the reader's settings were not saved";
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
  // The window's title follows the active window: the dialog may be up
  // before the window is first looked for.
  std::string window = FindWindow("^(Lumora|Choose Font)$");
  ASSERT_FALSE(window.empty());
  Geometry g = GeometryOf(window);
  // The first start selects no face, so the dialog is known by its title
  // until "d" selects the first face that begins with it.
  ASSERT_FALSE(FindWindow("^Choose Font$").empty()) << "no font dialog at the first start";
  Keys(window, {"d"});
  ASSERT_TRUE(Await([&] { return ScreenPixel(g.x + 1, g.y + 1) == kTaskbarNavy && FontDialogShown(g); }))
      << "\"d\" selected no face";
  Keys(window, {"Return"});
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

namespace {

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
  std::vector<unsigned long> typed;  // reading order
  for (auto it = word.rbegin(); it != word.rend(); ++it) typed.push_back(0x05D0 + static_cast<unsigned long>(*it - 'a'));
  POINT keyboard = KeyboardOnScreen();
  ASSERT_GE(keyboard.x, 0);

  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  pid_t reader = -1;
  std::string window = StartReaderWindow(folder, &reader);
  ASSERT_FALSE(window.empty());
  Geometry g = GeometryOf(window);
  ASSERT_GT(WaitForPanes(g), kTaskbarHeight);
  // The keyboard's top line, black from one cell line to the next.
  auto keyboardShown = [&] {
    for (int k = 0; k <= KEYBOARD_COLUMNS; ++k)
      if (ScreenPixel(g.x + (keyboard.x + k * KEYBOARD_CELL_WIDTH) * kScale, g.y + keyboard.y * kScale) != 0)
        return false;
    return ScreenPixel(g.x + (keyboard.x + 8) * kScale, g.y + (keyboard.y + 1) * kScale) == 0xFFFFFF;
  };
  EXPECT_FALSE(keyboardShown());

  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
  ASSERT_TRUE(Xdotool({"key", "--delay", "30", "alt+F3"}));
  for (int i = 0; i < 500 && !keyboardShown(); ++i) usleep(20000);
  ASSERT_TRUE(keyboardShown()) << "the search dialog did not open";
  // The letters from keys that carry them, as a Hebrew layout's do.
  std::vector<std::string> keys = KeysTyping(typed);
  ASSERT_EQ(keys.size(), typed.size());
  keys.insert(keys.begin(), {"key", "--delay", "30"});
  EXPECT_TRUE(Xdotool(keys));
  EXPECT_TRUE(Xdotool({"key", "--delay", "30", "Return"}));
  for (int i = 0; i < 500 && keyboardShown(); ++i) usleep(20000);
  EXPECT_FALSE(keyboardShown()) << "the dialog stayed: nothing was found";
  EXPECT_TRUE(Xdotool({"key", "--delay", "30", "ctrl+q"}));
  EXPECT_EQ(FinishProgram(reader, 60), 0);

  std::string stored = "hex:";
  for (char c : word) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x,", static_cast<unsigned char>(c));
    stored += hex;
  }
  std::map<std::string, std::string> values = KeyValues(folder.File("registry"), kReaderKey);
  EXPECT_EQ(values["SearchString"], stored + "00");
  EXPECT_EQ(values["Lesson"], Dword(static_cast<unsigned>(side)));
  PlatformUseEmbeddedResources();
}
