// The shell: the taskbar window and the calls that hide it, size dialogs
// and keep the input panel's state.
#include "platform/shell.h"

#include <algorithm>
#include <cstdio>

#include "platform/backend/backend.h"
#include "platform/gdi/screen.h"
#include "platform/window/core.h"
#include "platform/window/shared.h"
#include "platform/window/testing.h"

namespace {

// Emulates the shell side of the device: a topmost taskbar window showing a start flag, the active
// window's title and a clock, plus the full-screen, dialog-sizing and input-panel calls, whose
// state lives in one shared ShellState that tests can read. The taskbar remembers the title and
// clock it last painted, so TaskbarChanged repaints only when either differs. Raising or lowering
// the input panel sends WM_SETTINGCHANGE to each non-system top-level window. Resizing the screen
// re-places top-level windows from where the program put them, then exposes the whole screen.
struct Shell {
  ShellState state;
  std::u16string paintedTitle;
  std::u16string paintedClock;
};

Shell& TheShell() {
  // Allocated once and never deleted, so it stays usable even during static destruction.
  static Shell* s = new Shell;
  return *s;
}

std::u16string ActiveTitle() {
  win::Window* w = win::Find(win::TheCore().active);
  return w != nullptr ? w->text : std::u16string();
}

std::u16string Clock() {
  const Backend& b = CurrentBackend();
  // Without a backend clock the time reads noon. Minute 845 gives 845/60 = 14 and 845%60 = 5, so
  // "14:05"; the hour wraps past 24.
  int minute = b.minuteOfDay != nullptr ? b.minuteOfDay() : 12 * 60;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", (minute / 60) % 24, minute % 60);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

void PaintTaskbar(HWND window) {
  Shell& s = TheShell();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT all;
  GetClientRect(window, &all);
  HBRUSH navy = CreateSolidBrush(win::kNavy);
  FillRect(dc, &all, navy);
  DeleteObject(navy);
  // Text starts 4 pixels in, or at 26 when the start flag is drawn.
  LONG left = 4;
  if (s.state.startIconShown) {
    // The start flag: four small squares.
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    for (int k = 0; k < 4; ++k) {
      // 7-by-7 squares on an 8-pixel grid: k=0 gives (4,5,11,12) and k=3 gives (12,13,19,20).
      RECT r{4 + (k % 2) * 8, 5 + (k / 2) * 8, 11 + (k % 2) * 8, 12 + (k / 2) * 8};
      FillRect(dc, &r, white);
    }
    DeleteObject(white);
    left = 26;
  }
  // What is drawn is remembered, so TaskbarChanged can tell when it goes stale.
  s.paintedTitle = ActiveTitle();
  s.paintedClock = Clock();
  HGDIOBJ old = SelectObject(dc, win::BoldFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  // The clock takes 44 pixels ending 4 in from the right edge, and the title fills the space
  // between the flag and the clock.
  RECT clock{all.right - 48, all.top, all.right - 4, all.bottom};
  DrawTextW(dc, s.paintedClock.c_str(), -1, &clock, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RECT title{left, all.top, clock.left - 4, all.bottom};
  DrawTextW(dc, s.paintedTitle.c_str(), -1, &title, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(window, &ps);
}

LRESULT TaskbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintTaskbar(window);
    return 0;
  }
  if (message == WM_CLOSE) return 0;  // the shell's, not the program's to close
  return DefWindowProcW(window, message, wParam, lParam);
}

void SetSip(bool up) {
  ShellState& st = TheShell().state;
  // Nothing is sent when the state does not change.
  if (st.sipUp == up) return;
  st.sipUp = up;
  // Handles are gathered first because handlers run inside SendMessageW and could change the
  // top-level list. System windows, such as the taskbar, are not notified.
  std::vector<HWND> tops;
  for (HWND h : win::TheCore().topLevels)
    if (win::Window* w = win::Find(h); w != nullptr && !w->system) tops.push_back(h);
  for (HWND h : tops) SendMessageW(h, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
}

}  // namespace

namespace win {

void RegisterTaskbarClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TaskbarProc;
  wc.lpszClassName = u"HHTaskBar";
  RegisterClassW(&wc);
}

// Full screen width and kTaskbarHeight tall at the top. It is marked as a system window so
// input-panel changes skip it, and it is shown without taking activation.
void CreateTaskbar() {
  Core& c = TheCore();
  HWND h = CreateWindowExW(WS_EX_TOPMOST, u"HHTaskBar", u"", WS_POPUP, 0, 0, ScreenWidth(), kTaskbarHeight,
                           nullptr, nullptr, nullptr, nullptr);
  if (Window* w = Find(h)) w->system = true;
  c.taskbar = h;
  ShowWindow(h, SW_SHOWNA);
}

void TaskbarChanged() {
  Shell& s = TheShell();
  Window* w = Find(TheCore().taskbar);
  if (w == nullptr) return;
  // Invalidated without erase, because PaintTaskbar fills its whole client area anyway.
  if (ActiveTitle() != s.paintedTitle || Clock() != s.paintedClock) InvalidateRect(w->handle, nullptr, FALSE);
}

void ResetShell() {
  Shell& s = TheShell();
  // Only the title is forgotten, so the next TaskbarChanged repaints whenever a window with a
  // title is active. The taskbar is then put back on top, full width, and shown.
  s.state = ShellState{};
  s.paintedTitle.clear();
  Core& c = TheCore();
  if (Find(c.taskbar) == nullptr) return;
  SetWindowPos(c.taskbar, HWND_TOPMOST, 0, 0, ScreenWidth(), kTaskbarHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(c.taskbar, nullptr, FALSE);
}

}  // namespace win

using namespace win;

// Returns true without doing anything when the size is unchanged, and false if the framebuffer
// cannot be resized.
bool ResizeDeviceScreen(int width, int height) {
  if (width == ScreenWidth() && height == ScreenHeight()) return true;
  if (!ScreenResize(width, height)) return false;
  Core& c = TheCore();
  // A copy, because Place may change topLevels.
  std::vector<HWND> tops = c.topLevels;
  for (HWND h : tops) {
    Window* w = Find(h);
    if (w == nullptr || w->destroying) continue;
    // From where the program put it, on the screen it had then.
    RECT r = w->placed;
    // Each window is fitted from its placed rectangle and the screen size it was placed on, not
    // from where it is now.
    LONG oldWidth = w->placedOn.cx, oldHeight = w->placedOn.cy;
    LONG x = r.left, y = r.top, cx = r.right - r.left, cy = r.bottom - r.top;
    // A window spanning the old width spans the new one. For example, (0,290,240,320) placed on
    // 240x320 and moved to 480x640 gets cx 480 and, if its top is below kTaskbarHeight, y = 640-30
    // = 610.
    if (r.left == 0 && r.right == oldWidth) cx = width;
    if (r.bottom == oldHeight) {
      // Windows that fill the screen below the taskbar keep filling it;
      // bars docked at the bottom stay there.
      if (r.top <= kTaskbarHeight) cy = std::max(0, height - static_cast<int>(r.top));
      else y = height - cy;
    }
    // Whatever still sticks out is pushed back in, down to 0 when the window is larger than the
    // screen.
    if (x + cx > width) x = std::max<LONG>(0, width - cx);
    if (y + cy > height) y = std::max<LONG>(0, height - cy);
    c.placingForScreen = h;
    Place(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    c.placingForScreen = nullptr;
  }
  // The framebuffer came back blank: everything paints again.
  Expose({0, 0, width, height});
  return true;
}

// Unknown windows are refused. Show flags are applied after hide flags, so a call with both leaves
// the item shown. The SIP button flag is only recorded. The taskbar repaints only when the start
// icon actually changes.
BOOL SHFullScreen(HWND window, DWORD state) {
  if (Find(window) == nullptr) return FALSE;
  ShellState& st = TheShell().state;
  ++st.fullScreenCalls;
  st.lastFullScreenFlags = state;
  st.lastFullScreenWindow = window;
  HWND taskbar = TheCore().taskbar;
  if (state & SHFS_HIDETASKBAR) ShowWindow(taskbar, SW_HIDE);
  if (state & SHFS_SHOWTASKBAR) ShowWindow(taskbar, SW_SHOWNA);
  if (state & SHFS_HIDESIPBUTTON) st.sipButtonShown = false;
  if (state & SHFS_SHOWSIPBUTTON) st.sipButtonShown = true;
  bool start = st.startIconShown;
  if (state & SHFS_HIDESTARTICON) st.startIconShown = false;
  if (state & SHFS_SHOWSTARTICON) st.startIconShown = true;
  if (start != st.startIconShown) InvalidateRect(taskbar, nullptr, FALSE);
  return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (info == nullptr || Find(info->hDlg) == nullptr) return FALSE;
  ShellState& st = TheShell().state;
  ++st.initDialogCalls;
  // Each call is counted even without SHIDIM_FLAGS. Any of the three sizing flags fills the screen
  // below the taskbar, or the whole screen when the taskbar is hidden.
  if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
  DWORD flags = info->dwFlags;
  st.lastInitDialogFlags = flags;
  HWND dialog = info->hDlg;
  if (flags & SHIDIF_DONEBUTTON)
    SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | static_cast<LONG>(WS_EX_CAPTIONOKBTN));
  if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
    int top = IsWindowVisible(TheCore().taskbar) ? kTaskbarHeight : 0;
    SetWindowPos(dialog, nullptr, 0, top, ScreenWidth(), ScreenHeight() - top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (flags & SHIDIF_SIPDOWN) SetSip(false);
  return TRUE;
}

BOOL SHSipPreference(HWND window, SIPSTATE state) {
  if (Find(window) == nullptr) return FALSE;
  // States other than up and down are stored but move nothing.
  TheShell().state.sipPreference = static_cast<int>(state);
  if (state == SIP_UP) SetSip(true);
  else if (state == SIP_DOWN || state == SIP_FORCEDOWN) SetSip(false);
  return TRUE;
}

BOOL SipShowIM(DWORD flags) {
  // Any flags without SIPF_ON lower the panel.
  SetSip((flags & SIPF_ON) != 0);
  return TRUE;
}

BOOL SHHandleWMSettingChange(HWND window, WPARAM, LPARAM, SHACTIVATEINFO* info) {
  if (Find(window) == nullptr) return FALSE;
  ++TheShell().state.settingChangeCalls;
  // fSipUp is filled only when the caller's struct is large enough.
  if (info != nullptr && info->cbSize >= sizeof(SHACTIVATEINFO)) info->fSipUp = TheShell().state.sipUp ? 1 : 0;
  return TRUE;
}

void InitCommonControls(void) {
  EnsureStarted();
  TheShell().state.commonControls = true;
}

const ShellState& TestShellState() { return TheShell().state; }
