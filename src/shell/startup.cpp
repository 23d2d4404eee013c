// Start-up, the single-instance test, the menu bar and the message loop.
#include <cstdlib>
#include <cstring>

#include "bookmarks/bookmark_list.h"
#include "settings/checked_alloc.h"
#include "settings/settings_store.h"
#include "shell/resource_ids.h"
#include "shell/shell_state.h"

// Set by WinMain before any window exists; RegisterMainClass, CreateWindowExW and CreateMenuBar
// take their instance from it.
HINSTANCE ProgramInstance;
// TRUE when CreateMenuBar built the bar with SHCreateMenuBar, FALSE when it used a command bar;
// full-screen adornments are added only in the second case.
BOOL MenuBarMode;
HWND MenuBarWindow;
// Pixel height of the bar; it stays 0 when SHCreateMenuBar fails, so a bar that was not made takes
// no room.
int MenuBarHeight;
// Looked up only in full-screen mode; while it is null, hiding and restoring the taskbar are both
// skipped.
HWND TaskbarWindow;

namespace {

// InitInstance finds a running copy by this class and title, so they must stay the same as the
// ones given to RegisterMainClass and CreateWindowExW.
const WCHAR kClassName[] = u"Lumora";
const WCHAR kTitle[] = u"Lumora";

// The taskbar's visibility as found at start; the exit paths show it again only if it was visible
// then, so a taskbar hidden beforehand stays hidden.
BOOL TaskbarWasVisible;

// The first field indexes the six-image strip that CreateMenuBar adds from IDB_TOOLBAR; the second
// is the command id the button sends.
TBBUTTON ToolbarButtons[] = {
    {0, IDM_PREVIOUS_ARTICLE, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {1, IDM_INDEX, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {2, IDM_NEXT_ARTICLE, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {3, IDM_FONT, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {4, IDM_SEARCH, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {5, IDM_SEARCH_AGAIN, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
};

// The first tip belongs to the menu, which has none.
LPCWSTR ToolbarTips[] = {nullptr,         u"Previous Article", u"Choose Article", u"Next Article",
                         u"Choose Font", u"Search",           u"Search Again"};

// Shared by the normal exit in WinMain and the out-of-memory exit.
void ShowTaskbarAgain() {
  if (TaskbarWindow != nullptr && TaskbarWasVisible) ShowWindow(TaskbarWindow, SW_SHOW);
}

// CheckedAlloc's way out: the settings saved, the taskbar back, exit code 0.
// Settings that ran out of memory while being read are left as stored:
// saving them would write defaults over the reader's own values.
void ExitWithoutMemory() {
  if (SettingsLoaded) SaveSettings();
  ShowTaskbarAgain();
  std::exit(0);
}

// Puts the program's globals into their empty state and frees any bookmarks, so start-up begins
// from known values before anything reads them.
void ClearProgramState() {
  ProgramInstance = nullptr;
  MainWindow = nullptr;
  MenuBarMode = FALSE;
  MenuBarWindow = nullptr;
  MenuBarHeight = 0;
  TaskbarWindow = nullptr;
  TaskbarWasVisible = FALSE;
  SettingsLoaded = FALSE;
  MainView = CommentaryView = ActiveView = nullptr;
  MainScrollBar = CommentaryScrollBar = ActiveScrollBar = nullptr;
  std::memset(&CommentaryFrame, 0, sizeof CommentaryFrame);
  CurrentArticle = 0;
  std::memset(&FontSpec, 0, sizeof FontSpec);
  Flags = 0;
  SearchString[0] = 0;
  LastPosition = BottomSectionLastPosition = 0;
  BottomSection = 0;
  FreeBookmarks();
}

// The top window of whatever has the foreground, or none.
HWND ForegroundTopWindow(HWND* foreground) {
  // The foreground window itself goes back through the pointer; GetParent is then followed until
  // it yields null, so the result is the outermost ancestor. With nothing in the foreground both
  // are null.
  HWND window = GetForegroundWindow();
  *foreground = window;
  while (window != nullptr) {
    HWND parent = GetParent(window);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

}  // namespace

// The order matters: the out-of-memory exit is registered before anything allocates, and the
// switches are read before FullScreen decides whether to look for the taskbar. Returns 0 at once
// when InitInstance declines to start, as when another copy is running.
int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
  ClearProgramState();
  ProgramInstance = instance;
  SetOutOfMemoryExit(ExitWithoutMemory);

  ReadSwitches();
  if (FullScreen) {
    TaskbarWindow = FindWindowW(u"HHTaskBar", u"");
    // Visibility is taken here, before InitInstance hides the taskbar, so the state restored at
    // exit is the one found at start.
    if (TaskbarWindow != nullptr) TaskbarWasVisible = IsWindowVisible(TaskbarWindow);
  }
  ReadLayoutSwitches();

  if (InitInstance(show) == nullptr) return 0;

  HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_MAIN));
  MSG message{};
  // GetMessageW gives 0 on WM_QUIT and -1 on failure, and the test ends the loop on both. A
  // message that the accelerator table turns into a command is not translated or dispatched again.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!TranslateAcceleratorW(message.hwnd, accelerators, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The taskbar that InitInstance hid comes back on the normal way out.
  ShowTaskbarAgain();
  // The exit code is the wParam of WM_QUIT.
  return static_cast<int>(message.wParam);
}

HWND InitInstance(int show) {
  // A window with this class and title means a copy is already running. If it is the foreground
  // window it gets the IDM_INDEX command; if it is not the top of the foreground's parent chain it
  // is brought forward. Null then tells WinMain to end.
  if (HWND running = FindWindowW(kClassName, kTitle)) {
    HWND foreground = nullptr;
    HWND top = ForegroundTopWindow(&foreground);
    if (running == foreground) SendMessageW(running, WM_COMMAND, IDM_INDEX, 0);
    if (running != top) SetForegroundWindow(running);
    return nullptr;
  }
  InitCommonControls();
  // The taskbar is hidden here only when WinMain found it in full-screen mode.
  if (TaskbarWindow != nullptr) ShowWindow(TaskbarWindow, SW_HIDE);
  LoadSettings();
  SetCurrentArticle(0);
  RegisterMainClass(ProgramInstance, kClassName);

  HWND window = CreateWindowExW(WS_EX_WINDOWEDGE, kClassName, kTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, ProgramInstance, nullptr);
  if (window == nullptr) return nullptr;
  // In full-screen mode the window's place is read before SHFullScreen, and the window is then
  // moved up to y 0 without repainting; ShowWindow and UpdateWindow below paint it.
  if (FullScreen) {
    RECT r{};
    GetWindowRect(window, &r);
    SHFullScreen(window, FULL_SCREEN_STATE);
    MoveWindow(window, r.left, 0, r.right, r.bottom, FALSE);
  }
  ShowWindow(window, show);
  UpdateWindow(window);
  // The first start asks for a face; whatever the answer, the views take
  // the choice as it now stands (its letter base at least is set).
  if (FontSpec.faceName[0] == 0) {
    RunFontDialog(window, &FontSpec);
    SetArticleFont(MainView, &FontSpec);
    SetArticleFont(CommentaryView, &FontSpec);
  }
  return window;
}

void RegisterMainClass(HINSTANCE instance, LPCWSTR className) {
  // CS_HREDRAW and CS_VREDRAW repaint the whole client area after a resize, and the white stock
  // brush erases the background.
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = className;
  RegisterClassW(&wc);
}

// Needs MainWindow to exist, since it is the bar's parent. A system reporting version 4.21 or
// later gets the SHCreateMenuBar bar; an earlier one gets it only when MenuBarOnBottom is set, and
// a command bar otherwise. Both kinds then receive the same tips, images and buttons.
void CreateMenuBar() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  if (version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion >= 21))
    MenuBarMode = TRUE;
  else
    MenuBarMode = MenuBarOnBottom != 0;

  if (MenuBarMode) {
    SHMENUBARINFO info{};
    info.cbSize = 32;
    info.hwndParent = MainWindow;
    info.dwFlags = SHCMBF_HIDESIPBUTTON;
    info.nToolBarId = IDR_MAIN_MENU;
    info.hInstRes = ProgramInstance;
    MenuBarWindow = nullptr;
    MenuBarHeight = 0;  // a bar that could not be made takes no room
    if (SHCreateMenuBar(&info)) {
      MenuBarWindow = info.hwndMB;
      RECT r{};
      if (GetWindowRect(MenuBarWindow, &r)) MenuBarHeight = r.bottom - r.top;
    }
  } else {
    MenuBarWindow = CommandBar_Create(ProgramInstance, MainWindow, 1);
    MenuBarHeight = CommandBar_Height(MenuBarWindow);
    CommandBar_InsertMenubar(MenuBarWindow, ProgramInstance, IDR_MAIN_MENU, 0);
  }
  // The counts must match the arrays: seven tips for six buttons, and six images of sixteen by
  // sixteen pixels.
  CommandBar_AddToolTips(MenuBarWindow, 7, ToolbarTips);
  CommandBar_AddBitmap(MenuBarWindow, ProgramInstance, IDB_TOOLBAR, 6, 16, 16);
  CommandBar_AddButtons(MenuBarWindow, 6, ToolbarButtons);
  // Adornments are added only to a command bar in full-screen mode.
  if (FullScreen && !MenuBarMode) CommandBar_AddAdornments(MenuBarWindow, 0, 0);
  CommandBar_Show(MenuBarWindow, TRUE);
}
