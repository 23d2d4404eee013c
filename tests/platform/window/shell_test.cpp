// The shell's calls and the system's: the taskbar and full screen, dialog
// set-up, the input panel, the version and the entry's options, metrics,
// strings, icons and the resource formats.
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/entry.h"
#include "platform/options.h"
#include "platform/resource.h"
#include "platform/gdi/screen.h"
#include "platform/shell.h"
#include "platform/window/ui_resources.h"
#include "window_fixture.h"

namespace {

// Finds the taskbar by its window class with an empty title.
HWND Taskbar() { return FindWindowW(u"HHTaskBar", u""); }

TEST_F(WindowTest, FullScreenHidesAndShowsTheTaskbarAndButtons) {
  // The flags given to SHFullScreen, and whether the taskbar, the input-panel button and the start
  // icon must be shown afterwards.
  struct Row {
    DWORD flags;
    bool taskbar, sipButton, startIcon;
  };
  const Row rows[] = {
      {SHFS_HIDETASKBAR, false, true, true},
      {SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON, false, false, false},
      {SHFS_HIDESIPBUTTON, true, false, true},
      {SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON, true, true, true},
      {0, true, true, true},
  };
  HWND main = Make(u"Main", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    // Everything is shown again before each row, so a row's result never depends on the row
    // before. Flags of 0 then leave all three shown, and SHFS_HIDESIPBUTTON alone hides only the
    // button.
    SHFullScreen(main, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
    EXPECT_TRUE(SHFullScreen(main, r.flags));
    EXPECT_EQ(IsWindowVisible(Taskbar()) != 0, r.taskbar);
    EXPECT_EQ(TestShellState().sipButtonShown, r.sipButton);
    EXPECT_EQ(TestShellState().startIconShown, r.startIcon);
    // The shell records the last flags and window even when the flags are 0.
    EXPECT_EQ(TestShellState().lastFullScreenFlags, r.flags);
    EXPECT_EQ(TestShellState().lastFullScreenWindow, main);
  }
  SHFullScreen(main, SHFS_SHOWTASKBAR);
  // A null window is refused and leaves the taskbar as it was.
  EXPECT_FALSE(SHFullScreen(nullptr, SHFS_HIDETASKBAR));
  EXPECT_TRUE(IsWindowVisible(Taskbar()));
  EXPECT_EQ(GetForegroundWindow(), main);  // the taskbar never takes the activation
}

TEST_F(WindowTest, HidingTheTaskbarUncoversTheWindowBelow) {
  // The window paints itself entirely green, so any pixel not covered by the taskbar reads green.
  handler = [](HWND h, UINT m, WPARAM, LPARAM, bool* handled) -> LRESULT {
    if (m != WM_PAINT) return 0;
    *handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT all{0, 0, 500, 500};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
    EndPaint(h, &ps);
    return 0;
  };
  HWND main = Make(u"Main", WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  RECT r;
  GetWindowRect(main, &r);
  SHFullScreen(main, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  // The window is moved up to row 0, under where the taskbar was. It is not repainted here; Pump
  // paints it.
  MoveWindow(main, r.left, 0, r.right, r.bottom, FALSE);
  Pump();
  // Row 5 reads green because the taskbar is hidden and the main window shows through.
  EXPECT_EQ(TestScreenPixel(120, 5), RGB(0, 255, 0));
  SHFullScreen(main, SHFS_SHOWTASKBAR);
  Pump();
  // With the taskbar shown again on top, row 1 reads its navy, RGB(0,0,128). Row 30 lies below the
  // 26-pixel bar and reads green.
  EXPECT_EQ(TestScreenPixel(120, 1), RGB(0, 0, 128));
  EXPECT_EQ(TestScreenPixel(120, 30), RGB(0, 255, 0));
}

// Each row gives the mask and flags passed in, whether the taskbar is hidden first, the rectangle
// the dialog must end with, and whether the Done caption button (WS_EX_CAPTIONOKBTN) is added.
TEST_F(WindowTest, InitDialogSizesAndAddsDone) {
  struct Row {
    DWORD mask, flags;
    bool hideTaskbar;
    RECT want;
    bool done;
  };
  // SHIDIF_SIZEDLG fills the screen below the 26-pixel taskbar, or from row 0 when the taskbar is
  // hidden. With a mask of 0 the flags are ignored and the dialog keeps its own 20,60 and 200x150.
  const Row rows[] = {
      {SHIDIM_FLAGS, SHIDIF_SIZEDLG, false, {0, 26, 240, 320}, false},
      {SHIDIM_FLAGS, 30, false, {0, 26, 240, 320}, false},
      {SHIDIM_FLAGS, 31, true, {0, 0, 240, 320}, true},
      {SHIDIM_FLAGS, SHIDIF_DONEBUTTON, false, {20, 60, 220, 210}, true},
      {0, 31, false, {20, 60, 220, 210}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    // A fresh window system for each row brings the taskbar back and clears the class registered
    // by the previous row.
    TestResetWindowSystem();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Dlg";
    RegisterClassW(&wc);
    HWND d = CreateWindowExW(0, u"Dlg", u"D", WS_POPUP | WS_VISIBLE | WS_CAPTION, 20, 60, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
    if (r.hideTaskbar) ShowWindow(Taskbar(), SW_HIDE);
    // The input panel is raised first, so the check below can see SHIDIF_SIPDOWN lower it. The
    // panel stays up unless the mask is set and that flag is given.
    SipShowIM(SIPF_ON);
    SHINITDLGINFO info{r.mask, d, r.flags};
    EXPECT_TRUE(SHInitDialog(&info));
    RECT got;
    GetWindowRect(d, &got);
    EXPECT_EQ(got.left, r.want.left);
    EXPECT_EQ(got.top, r.want.top);
    EXPECT_EQ(got.right, r.want.right);
    EXPECT_EQ(got.bottom, r.want.bottom);
    EXPECT_EQ((GetWindowLongW(d, GWL_EXSTYLE) & WS_EX_CAPTIONOKBTN) != 0, r.done);
    EXPECT_EQ(TestShellState().sipUp, !(r.mask && (r.flags & SHIDIF_SIPDOWN)));
  }
  // A dialog handle of null and a null info pointer are both refused.
  SHINITDLGINFO none{SHIDIM_FLAGS, nullptr, 0};
  EXPECT_FALSE(SHInitDialog(&none));
  EXPECT_FALSE(SHInitDialog(nullptr));
}

TEST_F(WindowTest, InputPanelStateAndSettingChange) {
  HWND a = Make(u"A", WS_VISIBLE, 0, 26, 100, 100);
  struct Row {
    void (*act)(HWND);
    bool up;
    // Only notices with SPI_SETSIPINFO that reach this window are counted.
    int changes;  // WM_SETTINGCHANGE messages it sends
  };
  // A notice is sent only when the panel actually changes state. A second SIPF_ON and
  // SIP_UNCHANGED send none.
  const Row rows[] = {
      {[](HWND) { SipShowIM(SIPF_ON); }, true, 1},
      {[](HWND) { SipShowIM(SIPF_ON); }, true, 0},
      {[](HWND w) { SHSipPreference(w, SIP_FORCEDOWN); }, false, 1},
      {[](HWND w) { SHSipPreference(w, SIP_UNCHANGED); }, false, 0},
      {[](HWND w) { SHSipPreference(w, SIP_UP); }, true, 1},
      {[](HWND) { SipShowIM(SIPF_OFF); }, false, 1},
  };
  for (const Row& r : rows) {
    log.clear();
    r.act(a);
    EXPECT_EQ(TestShellState().sipUp, r.up);
    int changes = 0;
    for (const Seen& s : log) changes += s.message == WM_SETTINGCHANGE && s.wParam == SPI_SETSIPINFO;
    EXPECT_EQ(changes, r.changes);
  }
  // SIP_UP was the last preference set; the SIPF_OFF after it changed the panel but not the
  // recorded preference.
  EXPECT_EQ(TestShellState().sipPreference, SIP_UP);
  SipShowIM(SIPF_ON);
  SHACTIVATEINFO info{};
  info.cbSize = sizeof info;
  // The call fills info from the panel state; fSipUp is 1 because SipShowIM has just raised the
  // panel. Each call is counted.
  EXPECT_TRUE(SHHandleWMSettingChange(a, SPI_SETSIPINFO, 0, &info));
  EXPECT_EQ(info.fSipUp, 1u);
  EXPECT_EQ(TestShellState().settingChangeCalls, 1);
  EXPECT_FALSE(SHSipPreference(nullptr, SIP_UP));
  // InitCommonControls only sets a flag, which TestShellState shows.
  EXPECT_FALSE(TestShellState().commonControls);
  InitCommonControls();
  EXPECT_TRUE(TestShellState().commonControls);
}

// What the WinMain below saw.
struct EntrySeen {
  // Filled by RecordingWinMain and reset before each row, so a row whose entry must not run still
  // shows calls of 0.
  int calls = 0;
  std::u16string commandLine;
  DWORD major = 0, minor = 0;
  int screenWidth = 0;
};
EntrySeen g_seen;

// Records what a program sees at start: its command line, version and screen width. It checks that
// PlatformMain passes the module handle, a null previous instance and SW_SHOW. It returns 3, so a
// row's exit code of 3 shows that PlatformMain returns the entry's result.
int RecordingWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show) {
  ++g_seen.calls;
  g_seen.commandLine = commandLine;
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExW(&v);
  g_seen.major = v.dwMajorVersion;
  g_seen.minor = v.dwMinorVersion;
  g_seen.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  EXPECT_EQ(instance, GetModuleHandleW(nullptr));
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(show, SW_SHOW);
  return 3;
}

TEST_F(WindowTest, PlatformMainTakesItsOptions) {
  // The arguments after the program name, the exit code, whether the entry runs, what it must see,
  // and text that stderr must contain. The default said, "", is found in any output.
  struct Row {
    std::vector<const char*> args;
    int code;
    bool called;
    std::u16string commandLine;
    DWORD major, minor;
    int screenWidth;
    const char* said = "";  // part of what stderr must hold
  };
  // With no options the entry sees version 5.1 and width 240. "--" ends the options and the words
  // after it are joined with spaces. The first plain argument also ends the options, and any
  // option after it is passed on with a warning. --help exits 0, and bad options exit 2 without
  // running the entry.
  const Row rows[] = {
      {{}, 3, true, u"", 5, 1, 240},
      {{"--os-version", "4.21", "--", "/today", "b"}, 3, true, u"/today b", 4, 21, 240},
      {{"--os-version", "3.0", "--screen", "320x240"}, 3, true, u"", 3, 0, 320},
      {{"program", "--os-version"}, 3, true, u"program --os-version", 5, 1, 240,
       "--os-version after the program argument program goes to the program"},
      {{"/today", "--registry", "/tmp/x.reg"}, 3, true, u"/today --registry /tmp/x.reg", 5, 1, 240,
       "--registry after the program argument /today goes to the program"},
      {{"--help"}, 0, false, u"", 0, 0, 0},
      {{"--bogus"}, 2, false, u"", 0, 0, 0},
      {{"--bogus\x1b]0;title\a"}, 2, false, u"", 0, 0, 0, "unknown option --bogus\\x1B]0;title\\x07 "},
      {{"--bogus\u202e"}, 2, false, u"", 0, 0, 0, "unknown option --bogus\\xE2\\x80\\xAE "},
      // An empty value, as from an unset shell variable, is no request to
      // run without it.
      {{"--scenario", ""}, 2, false, u"", 0, 0, 0, "--scenario needs a value"},
      {{"--registry", ""}, 2, false, u"", 0, 0, 0, "--registry needs a value"},
      {{"--screenshot", ""}, 2, false, u"", 0, 0, 0, "--screenshot needs a value"},
      {{"--backend", "headless", "--backend", ""}, 2, false, u"", 0, 0, 0, "--backend needs a value"},
      {{"--os-version"}, 2, false, u"", 0, 0, 0},
      {{"--os-version", "four"}, 2, false, u"", 0, 0, 0},
      {{"--screen", "320"}, 2, false, u"", 0, 0, 0},
      {{"--screen", "0x10"}, 2, false, u"", 0, 0, 0},
      {{"--backend", "nope"}, 2, false, u"", 0, 0, 0},
      {{"--resources", "/nonexistent/pack"}, 2, false, u"", 0, 0, 0},
      {{"--scenario", "/nonexistent/scenario"}, 2, false, u"", 0, 0, 0},
      {{"--scenario", "/"}, 2, false, u"", 0, 0, 0},  // a folder: nothing to run is no success
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args.empty() ? "none" : r.args[0]);
    TestResetWindowSystem();
    // --os-version and --screen change process-wide state, so the version is reset before each row
    // to keep one row's choice from reaching the next.
    PlatformSetOsVersion(5, 1);
    g_seen = EntrySeen{};
    std::vector<char*> argv{const_cast<char*>("lumora")};
    for (const char* a : r.args) argv.push_back(const_cast<char*>(a));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = PlatformMain(static_cast<int>(argv.size()), argv.data(), RecordingWinMain);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, r.code) << err;
    EXPECT_EQ(g_seen.calls, r.called ? 1 : 0);
    // Every refused invocation must explain itself on stderr.
    if (r.code == 2) {
      EXPECT_FALSE(err.empty());
    }
    EXPECT_NE(err.find(r.said), std::string::npos) << err;
    if (r.args.size() == 1 && std::string(r.args[0]) == "--help") {
      EXPECT_NE(out.find("--scenario FILE"), std::string::npos);
    }
    if (!r.called) continue;
    EXPECT_EQ(g_seen.commandLine, r.commandLine);
    EXPECT_EQ(g_seen.major, r.major);
    EXPECT_EQ(g_seen.minor, r.minor);
    EXPECT_EQ(g_seen.screenWidth, r.screenWidth);
  }
  // Rows may have changed the version and the registry file, so both are restored for later tests.
  PlatformSetOsVersion(5, 1);
  PlatformUseRegistryFile("");
}

TEST_F(WindowTest, HelpThatCannotBePrintedIsNoSuccess) {
  // Every write to /dev/full fails. If the system has no such device, the test is skipped.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  for (const char* option : {"--help", "-h"}) {
    // Flushing before swapping the descriptor keeps earlier buffered output from going to
    // /dev/full.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    dup2(full, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>("lumora"), const_cast<char*>(option)};
    testing::internal::CaptureStderr();
    int code = PlatformMain(static_cast<int>(argv.size()), argv.data(), RecordingWinMain);
    std::string err = testing::internal::GetCapturedStderr();
    __fpurge(stdout);  // what did not fit stays out of the test's output
    // Clearing the error flag keeps later output in the test run from being taken as failed.
    std::clearerr(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // Help that could not be written ends with 1 and a message, not with 0.
    EXPECT_EQ(code, 1) << option;
    EXPECT_EQ(err, "lumora: cannot write to standard output\n");
  }
  close(full);
}

// WM_DESTROY posts quit, so GetMessageW returns 0 and the loop below ends. Every message also goes
// on to DefWindowProcW.
LRESULT QuitOnDestroy(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(h, m, w, l);
}

// A program of the usual shape: a main window and its loop.
int LoopingWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = QuitOnDestroy;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = u"Main";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"Main", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  ShowWindow(main, show);
  UpdateWindow(main);
  MSG msg;
  // GetMessageW gives 0 on WM_QUIT and -1 on failure; the loop stops in both cases. The result is
  // the quit message's wParam.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

TEST_F(WindowTest, PlatformMainRunsAScenarioToTheEnd) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("lumora-entry-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  struct Row {
    std::string scenario;
    int code;
  };
  // A scenario that passes exits 0 and writes during.png; a failed expect exits 1 and writes none.
  // Either way, --screenshot writes exit.png when the program ends.
  const Row rows[] = {{"tap 10 40\nexpect window Main\nscreenshot during.png\n", 0},
                      {"expect window Nothing\n", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.scenario);
    TestResetWindowSystem();
    std::string file = (folder / "run.scenario").string(), shot = (folder / "exit.png").string();
    // Screenshots from the previous row are removed so the existence checks reflect this row only.
    std::filesystem::remove(shot);
    std::filesystem::remove(folder / "during.png");
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(r.scenario.c_str(), f);
    std::fclose(f);
    const char* argv[] = {"lumora", "--scenario", file.c_str(), "--screenshot", shot.c_str()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformMain(5, const_cast<char**>(argv), LoopingWinMain), r.code);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(std::filesystem::exists(folder / "during.png"), r.code == 0);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(WindowTest, VersionAndMetrics) {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExW(&v));
  // By default the version is 5.1 with the CE platform id.
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
  EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_CE));
  PlatformSetOsVersion(4, 20);
  ASSERT_TRUE(GetVersionExW(&v));
  EXPECT_EQ(v.dwMinorVersion, 20u);
  PlatformSetOsVersion(5, 1);
  // A size field smaller than the structure is refused, as is a null pointer.
  v.dwOSVersionInfoSize = 8;
  EXPECT_FALSE(GetVersionExW(&v));
  EXPECT_FALSE(GetVersionExW(nullptr));

  // Values for a 240x320 screen; the unknown index 9999 gives 0.
  const std::pair<int, int> metrics[] = {{SM_CXSCREEN, 240}, {SM_CYSCREEN, 320}, {SM_CXVSCROLL, 13},
                                         {SM_CXEDGE, 2},     {SM_CYEDGE, 2},     {SM_CYCAPTION, 22},
                                         {SM_CXBORDER, 1},   {SM_CXICON, 32},    {9999, 0}};
  for (auto [index, value] : metrics) EXPECT_EQ(GetSystemMetrics(index), value) << index;

  WCHAR path[4096];
  DWORD n = GetModuleFileNameW(nullptr, path, 4096);
  ASSERT_GT(n, 0u);
  EXPECT_NE(std::u16string(path, n).find(u"window_tests"), std::u16string::npos);
  // A buffer of 5 receives four characters and a terminating zero, and the call returns 5, the
  // buffer size.
  EXPECT_EQ(GetModuleFileNameW(nullptr, path, 5), 5u);
  EXPECT_EQ(path[4], 0);
  // A handle that is not a module gives 0.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(path), path, 5), 0u);

  // Beeps are recorded, not played, so the test can read them back.
  MessageBeep(0x30);
  EXPECT_EQ(TestMessageBeeps(), std::vector<UINT>{0x30});
}

TEST_F(WindowTest, StringsLoadAsThePlatformCopiesThem) {
  std::vector<uint8_t> go, korvel, empty;
  std::string error;
  ASSERT_TRUE(EncodeStringResource(u"Go", &go, &error));
  ASSERT_TRUE(EncodeStringResource(u"Korvel", &korvel, &error));
  ASSERT_TRUE(EncodeStringResource(u"", &empty, &error));
  // Type 6 holds strings. Id 11 gets three raw bytes, an odd count that cannot be whole 16-bit
  // units.
  ASSERT_TRUE(TestUseResources({{6, 302, go}, {6, 304, korvel}, {6, 10, empty}, {6, 11, {1, 2, 3}}}));
  struct Row {
    UINT id;
    int capacity;
    int result;
    std::u16string text;
  };
  // Capacity includes the terminator: "Go" in 10 gives 2, in 2 gives "G" and 1, and in 1 gives ""
  // and 0. Empty, missing, damaged and out-of-range ids return 0. Each result overwrites the
  // "junk" prefill with a terminated string.
  const Row rows[] = {{302, 10, 2, u"Go"},  {302, 2, 1, u"G"}, {302, 1, 0, u""}, {10, 10, 0, u""},
                      {999, 10, 0, u""},    {11, 10, 0, u""},  {70000, 10, 0, u""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    WCHAR text[16] = u"junk";
    EXPECT_EQ(LoadStringW(nullptr, r.id, text, r.capacity), r.result);
    EXPECT_EQ(std::u16string(text), r.text);
  }
  LPCWSTR direct = nullptr;
  // A capacity of 0 makes the buffer receive a pointer to the resource's own text instead of a
  // copy. That text is not terminated, so the length, 6, must be used.
  EXPECT_EQ(LoadStringW(nullptr, 304, reinterpret_cast<LPWSTR>(&direct), 0), 6);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(std::u16string(direct, 6), u"Korvel");
  // A null buffer gives 0.
  EXPECT_EQ(LoadStringW(nullptr, 302, nullptr, 10), 0);

  // Another pack may put other text at the very place of the last one's.
  for (const char16_t* word : {u"One", u"Two", u"Six", u"Ten", u"Red"}) {
    SCOPED_TRACE(std::string(word, word + 3));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeStringResource(word, &bytes, &error));
    ASSERT_TRUE(TestUseResources({{6, 302, bytes}}));
    WCHAR text[8] = u"";
    EXPECT_EQ(LoadStringW(nullptr, 302, text, 8), 3);
    EXPECT_EQ(std::u16string(text), word);
    EXPECT_EQ(LoadStringW(nullptr, 302, reinterpret_cast<LPWSTR>(&direct), 0), 3);
    EXPECT_EQ(std::u16string(direct, 3), word);
  }
  // The embedded resources are restored for later tests.
  PlatformUseEmbeddedResources();
}

TEST_F(WindowTest, IconsDrawWithTheirTransparency) {
  // Pixels are ARGB: opaque red, fully transparent, half-transparent blue and opaque green. Drawn
  // on the white canvas, alpha 0x80 blends red and green to 255*(255-128)/255 = 127, giving
  // RGB(127,127,255).
  IconImage icon{2, 2, {0xFFFF0000, 0x00000000, 0x800000FF, 0xFF00FF00}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeIconResource(icon, &bytes, &error)) << error;
  ASSERT_TRUE(TestUseResources({{3, 101, bytes}}));
  HICON h = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
  // An id that is not in the pack gives null.
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(102)), nullptr);
  // The icon already loaded still draws after the embedded resources are restored.
  PlatformUseEmbeddedResources();
  ASSERT_NE(h, nullptr);
  Canvas canvas(4, 4);
  EXPECT_TRUE(DrawIcon(canvas.dc(), 1, 1, h));
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(2, 1), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(1, 2), RGB(127, 127, 255));
  EXPECT_EQ(canvas.At(2, 2), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
  EXPECT_TRUE(DestroyIcon(h));
  // A second destroy fails, and a destroyed icon no longer draws.
  EXPECT_FALSE(DestroyIcon(h));
  EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, h));
}

// An icon or accelerator table loaded again is the one loaded before, so a
// program started again in the same process makes nothing new; once
// destroyed, it is loaded afresh; other bytes under the same number are
// another icon.
TEST_F(WindowTest, ResourcesLoadedAgainAreShared) {
  IconImage red{1, 1, {0xFFFF0000}}, blue{1, 1, {0xFF0000FF}};
  std::vector<uint8_t> redBytes, blueBytes, keys;
  std::string error;
  ASSERT_TRUE(EncodeIconResource(red, &redBytes, &error)) << error;
  ASSERT_TRUE(EncodeIconResource(blue, &blueBytes, &error)) << error;
  // Type 3 holds icons and type 9 accelerator tables. The table has one entry, Ctrl+Q, for command
  // 40005.
  ASSERT_TRUE(EncodeAcceleratorTable({{FVIRTKEY | FCONTROL, 'Q', 40005}}, &keys, &error)) << error;
  ASSERT_TRUE(TestUseResources({{3, 101, redBytes}, {9, 3, keys}}));
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(101));
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(3));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(101)), icon);
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(3)), table);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // After destruction, loading again makes new handles.
  HICON again = LoadIconW(nullptr, MAKEINTRESOURCEW(101));
  HACCEL tableAgain = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(3));
  EXPECT_NE(again, nullptr);
  EXPECT_NE(tableAgain, nullptr);
  EXPECT_NE(again, icon);
  EXPECT_NE(tableAgain, table);
  // Different bytes under the same id give a different icon, which draws blue.
  ASSERT_TRUE(TestUseResources({{3, 101, blueBytes}}));
  HICON other = LoadIconW(nullptr, MAKEINTRESOURCEW(101));
  PlatformUseEmbeddedResources();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, again);
  Canvas canvas(1, 1);
  EXPECT_TRUE(DrawIcon(canvas.dc(), 0, 0, other));
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
  DestroyIcon(again);
  DestroyIcon(other);
  DestroyAcceleratorTable(tableAgain);
}

TEST(UiResources, AcceleratorTablesRoundTripAndRefuseDamage) {
  std::vector<AcceleratorEntry> entries{{FVIRTKEY | FCONTROL, 'F', 40006}, {FVIRTKEY | FALT, VK_F3, 116}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeAcceleratorTable(entries, &bytes, &error));
  std::vector<AcceleratorEntry> back;
  // Two entries must decode back with their keys and commands unchanged.
  ASSERT_TRUE(DecodeAcceleratorTable(bytes.data(), bytes.size(), &back, &error));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].key, VK_F3);
  EXPECT_EQ(back[1].command, 116);

  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> badFlags = bytes;
  // The Zero row shows four magic bytes and a two-byte count, so offset 6 falls in the first
  // entry's flags. 0x40 is the same flag the encoder refuses below.
  badFlags[6] = 0x40;
  std::vector<uint8_t> zero = {'L', 'M', 'A', 'C', 0, 0};
  // The damaged inputs are: empty, wrong magic, a count of zero, one byte short, one byte extra,
  // and an unknown flag. Each must fail and leave a message.
  const Row rows[] = {{"Empty", {}},
                      {"Magic", {'L', 'M', 'X', 'C', 1, 0, 1, 0, 'A', 0, 1, 0}},
                      {"Zero", zero},
                      {"Short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
                      {"Long", [&] { auto b = bytes; b.push_back(0); return b; }()},
                      {"Flags", badFlags}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(DecodeAcceleratorTable(r.bytes.data(), r.bytes.size(), &back, &error));
    EXPECT_FALSE(error.empty());
  }
  // The encoder refuses an empty table and flag 0x40.
  EXPECT_FALSE(EncodeAcceleratorTable({}, &bytes, &error));
  EXPECT_FALSE(EncodeAcceleratorTable({{0x40, 'A', 1}}, &bytes, &error));
}

TEST(UiResources, StringsAndIconsRoundTripAndRefuseDamage) {
  std::vector<uint8_t> bytes;
  std::string error;
  std::u16string text;
  ASSERT_TRUE(EncodeStringResource(u"\u05D0b", &bytes, &error));
  // Text is stored as little-endian 16-bit units with no terminator: U+05D0 becomes D0 05, and 'b'
  // becomes 62 00.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xD0, 0x05, 'b', 0}));
  ASSERT_TRUE(DecodeStringResource(bytes.data(), bytes.size(), &text, &error));
  EXPECT_EQ(text, u"\u05D0b");
  // Three bytes is not a whole number of units and is refused. A text of 40000 units is refused by
  // the encoder.
  EXPECT_FALSE(DecodeStringResource(bytes.data(), 3, &text, &error));
  EXPECT_FALSE(EncodeStringResource(std::u16string(40000, u'a'), &bytes, &error));

  IconImage icon{1, 2, {0xFF000000, 0x00FFFFFF}};
  ASSERT_TRUE(EncodeIconResource(icon, &bytes, &error));
  IconImage back;
  ASSERT_TRUE(DecodeIconResource(bytes.data(), bytes.size(), &back, &error));
  EXPECT_EQ(back.pixels, icon.pixels);
  // The encoder refuses a zero width, a pixel list that does not match the size, and a width of
  // 300.
  const IconImage bad[] = {{0, 1, {}}, {1, 1, {}}, {300, 1, std::vector<uint32_t>(300)}};
  for (const IconImage& b : bad) EXPECT_FALSE(EncodeIconResource(b, &bytes, &error));
  ASSERT_TRUE(EncodeIconResource(icon, &bytes, &error));
  // The decoder refuses data cut by one byte, data with byte 4 cleared, and a null pointer.
  EXPECT_FALSE(DecodeIconResource(bytes.data(), bytes.size() - 1, &back, &error));
  bytes[4] = 0;
  EXPECT_FALSE(DecodeIconResource(bytes.data(), bytes.size(), &back, &error));
  EXPECT_FALSE(DecodeIconResource(nullptr, 0, &back, &error));
}

}  // namespace
