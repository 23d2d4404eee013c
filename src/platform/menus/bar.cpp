// The command bar and the menu bar: text buttons that open the menu's
// pop-ups, toolbar buttons with images, tooltips, and the close button.
#include <algorithm>
#include <unordered_map>

#include "platform/menus/internal.h"
#include "platform/resource.h"
#include "platform/window/shared.h"

namespace menus {
namespace {

// Images are cut from bitmap strips in squares of this side, and CommandBar_AddBitmap accepts only
// this size.
constexpr int kImageSide = 16;
// Width of an image button and of the close button; text buttons are sized to their text instead.
constexpr int kImageButton = 22;
constexpr int kTextPadding = 5;
constexpr int kSeparator = 6;
constexpr int kButtonTop = 2;
// A press must be held this long, in GetTickCount milliseconds, before OnHold shows the button's
// tip.
constexpr DWORD kHoldTicks = 500;
// Marks that no button is pressed or has its pop-up open.
constexpr int kNoButton = -1;

// One item on a bar: a text button that opens a pop-up, an image or text command button, a
// separator, or the close button.
struct Button {
  UINT command = 0;
  BYTE state = TBSTATE_ENABLED;
  bool separator = false;
  bool close = false;
  int image = -1;
  int width = 0;  // separators
  std::u16string text;
  HMENU popup = nullptr;
  // Position of the pop-up's item in the bar's menu, handed to TrackMenu as the request's index.
  int popupIndex = 0;
  // Index into Bar::tips: 0 for menu buttons of a command bar and for menu-bar buttons, 1 + n for
  // the nth button added by TB_ADDBUTTONSW, -1 for none.
  int tip = -1;
  // Recomputed by Layout before every paint and hit test, in client coordinates.
  RECT rect{};
};

// One 16 x 16 square of a strip, starting at x = left; several images share one strip.
struct Image {
  HBITMAP strip = nullptr;
  int left = 0;
};

// The state of one bar window, kept in Bars() from MakeBar until WM_DESTROY.
struct Bar {
  HWND window = nullptr;
  HWND parent = nullptr;
  bool menuBar = false;
  bool destroyed = false;
  HMENU menu = nullptr;  // destroyed with the bar
  std::vector<Button> buttons;
  // Images are 16 x 16 squares of the strips added, which the bar owns.
  std::vector<HBITMAP> strips;
  std::vector<Image> images;
  std::vector<std::u16string> tips;
  std::vector<bool> hasTip;
  // With tip = 1 + added, the third button added gets tips[3], while tips[0] serves the menu
  // buttons.
  int added = 0;  // buttons added by TB_ADDBUTTONSW, for their tips
  // Index of the button held under mouse capture; pressedInside says whether the pointer is still
  // over it.
  int pressed = kNoButton;
  bool pressedInside = false;
  // Index of the button whose pop-up TrackMenu is showing, drawn lit meanwhile.
  int opened = kNoButton;
  DWORD pressTick = 0;
  HWND tip = nullptr;
};

// Allocated once and never deleted, so the map stays usable while statics are being destroyed.
std::unordered_map<HWND, std::shared_ptr<Bar>>& Bars() {
  static auto* bars = new std::unordered_map<HWND, std::shared_ptr<Bar>>;
  return *bars;
}

// Returns a shared pointer so that callers keep the bar alive even if WM_DESTROY erases it from
// the map during their call.
std::shared_ptr<Bar> BarOf(HWND window) {
  auto it = Bars().find(window);
  return it == Bars().end() ? nullptr : it->second;
}

bool Visible(const Button& b) { return !(b.state & TBSTATE_HIDDEN); }
// The close button can be pressed whatever its state; other buttons need TBSTATE_ENABLED, and
// separators never can.
bool Pressable(const Button& b) { return Visible(b) && !b.separator && (b.close || (b.state & TBSTATE_ENABLED)); }

// Places non-close buttons left to right from x = 2: hidden ones get width 0, separators their own
// width or 6, image buttons 22, text buttons the text width plus 10. The close button is pinned 2
// pixels from the right edge.
void Layout(Bar& bar) {
  RECT client{0, 0, 0, 0};
  GetClientRect(bar.window, &client);
  HDC dc = GetDC(nullptr);
  UseUiText(dc, kText);
  int x = 2;
  for (Button& b : bar.buttons) {
    if (b.close) continue;
    int w = 0;
    if (!Visible(b)) w = 0;
    else if (b.separator) w = b.width > 0 ? b.width : kSeparator;
    else if (b.image >= 0) w = kImageButton;
    else w = TextWidth(dc, b.text) + 2 * kTextPadding;
    // Each button spans the bar's height less kButtonTop at top and bottom.
    b.rect = {x, kButtonTop, x + w, kBarHeight - kButtonTop};
    x += w;
  }
  ReleaseDC(nullptr, dc);
  // The close button is placed after the loop, so it does not advance x.
  for (Button& b : bar.buttons)
    if (b.close) b.rect = {client.right - 2 - kImageButton, kButtonTop, client.right - 2, kBarHeight - kButtonTop};
}

// The image's ground lets the button show through.
void DrawImage(HDC dc, const Image& image, int left, int top) {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, image.strip);
  TransparentBlt(dc, left, top, kImageSide, kImageSide, memory, image.left, 0, kImageSide, kImageSide,
                 kImageGround);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// Two diagonals of nine 2 x 1 boxes each, for d = -4 to 4, cross at the centre to form an X.
void DrawClose(HDC dc, const RECT& r, COLORREF ink) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int d = -4; d <= 4; ++d) {
    FillBox(dc, {cx + d, cy + d, cx + d + 2, cy + d + 1}, ink);
    FillBox(dc, {cx + d, cy - d, cx + d + 2, cy - d + 1}, ink);
  }
}

// The edge line goes at the top of a menu bar and at the bottom of a command bar.
void Paint(Bar& bar, HDC dc) {
  Layout(bar);
  RECT client{0, 0, 0, 0};
  GetClientRect(bar.window, &client);
  FillBox(dc, client, kFace);
  HorizontalLine(dc, client.left, client.right, bar.menuBar ? 0 : client.bottom - 1, kEdge);
  UseUiText(dc, kText);
  for (size_t i = 0; i < bar.buttons.size(); ++i) {
    const Button& b = bar.buttons[i];
    if (!Visible(b)) continue;
    const RECT& r = b.rect;
    if (b.separator) {
      FillBox(dc, {(r.left + r.right) / 2, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2}, kEdge);
      continue;
    }
    // Lit while its pop-up is open, or while it is pressed and the pointer is still inside it.
    bool lit = static_cast<int>(i) == bar.opened || (static_cast<int>(i) == bar.pressed && bar.pressedInside);
    if (lit) FillBox(dc, r, kHighlight);
    // Lit buttons use highlight text, enabled ones and the close button normal text, others grey.
    COLORREF ink = lit ? kHighlightText : (b.close || (b.state & TBSTATE_ENABLED)) ? kText : kGrayText;
    if (b.close) {
      FrameBox(dc, {r.left + 3, r.top + 1, r.right - 3, r.bottom - 1}, ink);
      DrawClose(dc, r, ink);
    } else if (b.image >= 0) {
      // An image index beyond the images added so far draws nothing.
      if (static_cast<size_t>(b.image) < bar.images.size())
        DrawImage(dc, bar.images[b.image], r.left + (r.right - r.left - kImageSide) / 2,
                  r.top + (r.bottom - r.top - kImageSide) / 2);
    } else {
      SetTextColor(dc, ink);
      RECT text = r;
      DrawTextW(dc, b.text.c_str(), static_cast<int>(b.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
  }
}

void Redraw(const Bar& bar) { RedrawNow(bar.window); }

// The first pressable button whose rectangle holds the point, or kNoButton.
int ButtonAt(Bar& bar, POINT local) {
  Layout(bar);
  for (size_t i = 0; i < bar.buttons.size(); ++i)
    if (Pressable(bar.buttons[i]) && Inside(bar.buttons[i].rect, local)) return static_cast<int>(i);
  return kNoButton;
}

void HideTip(Bar& bar) {
  if (bar.tip == nullptr) return;
  // The field is cleared before DestroyWindow so that a call reached during the destruction sees
  // no tip.
  HWND tip = bar.tip;
  bar.tip = nullptr;
  DestroyWindow(tip);
}

// Shows at most one tip per press, and only when the pressed button's tip index is in range and
// SetTips was given text for it.
void ShowTip(Bar& bar) {
  if (bar.tip != nullptr || bar.pressed == kNoButton) return;
  const Button& b = bar.buttons[bar.pressed];
  if (b.tip < 0 || static_cast<size_t>(b.tip) >= bar.tips.size() || !bar.hasTip[b.tip]) return;
  const std::u16string& text = bar.tips[b.tip];
  HDC dc = GetDC(nullptr);
  UseUiText(dc, kText);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int w = TextWidth(dc, text) + 8, h = tm.tmHeight + 4;
  ReleaseDC(nullptr, dc);
  RECT box = ClientOnScreen(bar.window);
  // Aligned with the button but moved left to stay on screen; for example a 100-pixel tip at x 300
  // on a 320-pixel screen goes to 220, and never below 0.
  int x = std::max(0, std::min<int>(box.left + b.rect.left, GetSystemMetrics(SM_CXSCREEN) - w));
  // Above a menu bar, below a command bar, 2 pixels away.
  int y = bar.menuBar ? box.top - h - 2 : box.top + kBarHeight + 2;
  bar.tip = CreateWindowExW(WS_EX_TOPMOST, kTipClass, text.c_str(), WS_POPUP, x, y, w, h, bar.window, nullptr,
                            nullptr, nullptr);
  if (bar.tip == nullptr) return;
  ShowWindow(bar.tip, SW_SHOWNA);
  UpdateWindow(bar.tip);
}

void EndPress(Bar& bar) {
  HideTip(bar);
  bar.pressed = kNoButton;
  bar.pressedInside = false;
  if (GetCapture() == bar.window) ReleaseCapture();
  Redraw(bar);
}

// Cycles from `from` in `direction`, wrapping around, to the next pressable button with a pop-up.
// For n = 5, from 0, direction -1: ((0 - 1) % 5 + 5) % 5 = 4. Returns `from` when there is none,
// including when the bar has no buttons.
int NextMenuButton(const Bar& bar, int from, int direction) {
  int n = static_cast<int>(bar.buttons.size());
  for (int k = 1; k <= n; ++k) {
    int i = ((from + direction * k) % n + n) % n;
    if (bar.buttons[i].popup != nullptr && Pressable(bar.buttons[i])) return i;
  }
  return from;
}

// Opens the pop-up of button `index` and follows the user from pop-up to
// pop-up along the bar until a command is chosen or the menus are closed.
void RunMenus(const std::shared_ptr<Bar>& keep, int index, bool keyboard) {
  Bar& bar = *keep;
  while (!bar.destroyed && index != kNoButton) {
    Layout(bar);
    const Button& b = bar.buttons[index];
    RECT box = ClientOnScreen(bar.window);
    TrackRequest request;
    request.menu = b.popup;
    request.owner = bar.parent;
    // Opens from the button's left edge, upward from a menu bar's top and downward from a command
    // bar's bottom.
    request.at = {box.left + b.rect.left, bar.menuBar ? box.top : box.bottom};
    request.flags = TPM_LEFTALIGN | (bar.menuBar ? TPM_BOTTOMALIGN : TPM_TOPALIGN);
    request.exclude = &box;
    request.index = b.popupIndex;
    request.keyboard = keyboard;
    request.fromBar = true;
    bar.opened = index;
    Redraw(bar);
    TrackOutcome outcome = TrackMenu(request);
    // After TrackMenu returns, a bar destroyed meanwhile must not be touched again.
    if (bar.destroyed) return;
    bar.opened = kNoButton;
    Redraw(bar);
    int current = index;
    index = kNoButton;
    switch (outcome.end) {
      case TrackEnd::Chosen:
        if (IsWindow(bar.parent)) SendMessageW(bar.parent, WM_COMMAND, MAKEWPARAM(outcome.command, 0), 0);
        return;
      case TrackEnd::Left:
      case TrackEnd::Right:
        index = NextMenuButton(bar, current, outcome.end == TrackEnd::Left ? -1 : +1);
        keyboard = true;
        break;
      case TrackEnd::TapOutside: {
        RECT now = ClientOnScreen(bar.window);
        // A tap outside the bar ends the menus; one on the open button's own place just closes it,
        // since `hit` equals `current`.
        if (!Inside(now, outcome.tap)) return;
        int hit = ButtonAt(bar, {outcome.tap.x - now.left, outcome.tap.y - now.top});
        if (hit != current && hit != kNoButton && bar.buttons[hit].popup != nullptr) index = hit;
        keyboard = false;
        break;
      }
      case TrackEnd::Cancelled:
        return;
    }
  }
}

// Nothing happens while the parent is disabled. A pop-up button opens its menus at once; any other
// button takes capture and is fired on release.
void OnPress(const std::shared_ptr<Bar>& keep, POINT local) {
  Bar& bar = *keep;
  if (bar.parent != nullptr && !IsWindowEnabled(bar.parent)) return;
  int hit = ButtonAt(bar, local);
  if (hit == kNoButton) return;
  if (bar.buttons[hit].popup != nullptr) return RunMenus(keep, hit, false);
  bar.pressed = hit;
  bar.pressedInside = true;
  bar.pressTick = GetTickCount();
  SetCapture(bar.window);
  Redraw(bar);
}

// The button is copied before EndPress, so nothing after it refers into the vector.
void OnRelease(const std::shared_ptr<Bar>& keep, POINT local) {
  Bar& bar = *keep;
  if (bar.pressed == kNoButton) return;
  const Button b = bar.buttons[bar.pressed];
  bool inside = Inside(b.rect, local);
  EndPress(bar);
  if (!inside || !IsWindow(bar.parent)) return;
  // The close button sends WM_CLOSE; other buttons send WM_COMMAND with the bar's window in
  // lParam.
  if (b.close) SendMessageW(bar.parent, WM_CLOSE, 0, 0);
  else SendMessageW(bar.parent, WM_COMMAND, MAKEWPARAM(b.command, 0), reinterpret_cast<LPARAM>(bar.window));
}

// The platform has no timers: the hold is measured each time the finger
// reports, as a touch panel does while it is held down.
void OnHold(Bar& bar) {
  if (bar.pressed == kNoButton) return;
  if (GetTickCount() - bar.pressTick >= kHoldTicks) ShowTip(bar);
}

// Toolbar images from a bitmap strip, 16 x 16 each.
int AddBitmap(Bar& bar, int count, const TBADDBITMAP* add) {
  if (add == nullptr || count <= 0) return -1;
  HBITMAP strip = LoadBitmapW(add->hInst, MAKEINTRESOURCEW(add->nID));
  if (strip == nullptr) return -1;
  BITMAP info{};
  GetObjectW(strip, sizeof info, &info);
  count = std::min(count, static_cast<int>(info.bmWidth / kImageSide));
  int first = static_cast<int>(bar.images.size());
  if (info.bmHeight < kImageSide || count <= 0) {
    DeleteObject(strip);
    return -1;
  }
  bar.strips.push_back(strip);
  for (int i = 0; i < count; ++i) bar.images.push_back({strip, i * kImageSide});
  Redraw(bar);
  return first;
}

// Buttons are inserted in order before the close button, so it stays last; `at` moves past each
// inserted one.
BOOL AddButtons(Bar& bar, UINT count, const TBBUTTON* buttons) {
  if (buttons == nullptr || count > 1024) return FALSE;
  auto at = std::find_if(bar.buttons.begin(), bar.buttons.end(), [](const Button& b) { return b.close; });
  for (UINT i = 0; i < count; ++i) {
    const TBBUTTON& t = buttons[i];
    Button b;
    b.command = static_cast<UINT>(t.idCommand);
    b.state = t.fsState;
    b.separator = (t.fsStyle & TBSTYLE_SEP) != 0;
    // A separator's iBitmap is taken as its width, clamped to 0..64; 0 falls back to kSeparator in
    // Layout.
    if (b.separator) b.width = std::clamp(t.iBitmap, 0, 64);
    else b.image = std::max(t.iBitmap, 0);
    b.tip = 1 + bar.added++;
    at = bar.buttons.insert(at, b) + 1;
  }
  Redraw(bar);
  return TRUE;
}

// Replaces all tips. hasTip records which entries were null, so an empty text is still a tip. At
// most 1024 tips of up to 256 characters each are kept.
void SetTips(Bar& bar, UINT count, const LPCWSTR* tips) {
  bar.tips.clear();
  bar.hasTip.clear();
  if (tips == nullptr) return;
  count = std::min<UINT>(count, 1024);
  for (UINT i = 0; i < count; ++i) {
    bar.hasTip.push_back(tips[i] != nullptr);
    std::u16string text;
    for (size_t n = 0; tips[i] != nullptr && tips[i][n] != 0 && n < 256; ++n) text.push_back(tips[i][n]);
    bar.tips.push_back(std::move(text));
  }
}

// Menu buttons made by InsertMenuButtons have command 0; the first pop-up button with a matching
// command answers, or null when its menu is gone.
HMENU SubMenuOf(const Bar& bar, UINT command) {
  for (const Button& b : bar.buttons)
    if (b.popup != nullptr && b.command == command) return IsMenu(b.popup) ? b.popup : nullptr;
  return nullptr;
}

// Registering a window that is already in the map replaces its earlier bar.
std::shared_ptr<Bar> MakeBar(HWND window, HWND parent, bool menuBar) {
  if (window == nullptr) return nullptr;
  auto bar = std::make_shared<Bar>();
  bar->window = window;
  bar->parent = parent;
  bar->menuBar = menuBar;
  Bars()[window] = bar;
  return bar;
}

// The menu's pop-ups as text buttons before position `at`.
void InsertMenuButtons(Bar& bar, HMENU menu, size_t at, bool commandBar) {
  Menu* m = FindMenu(menu);
  if (m == nullptr) return;
  // A position past the end appends.
  at = std::min(at, bar.buttons.size());
  std::vector<Button> add;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& item = m->items[i];
    if (item.popup == nullptr) continue;
    Button b;
    b.text = item.text;
    b.popup = item.popup;
    b.popupIndex = static_cast<int>(i);
    b.tip = commandBar ? 0 : -1;
    add.push_back(b);
  }
  bar.buttons.insert(bar.buttons.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
}

}  // namespace

// `bar` holds the state for the whole call, even after WM_DESTROY erases it from the map.
LRESULT BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Bar> bar = BarOf(window);
  if (bar == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Meaningful only for the mouse messages.
  POINT local{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      PaintWindow(window, [&](HDC dc) { Paint(*bar, dc); });
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself.
      return 1;
    case WM_ACTIVATE:
      // A tap on the menu bar leaves its window active, with the keys.
      if (bar->menuBar && LOWORD(wParam) != WA_INACTIVE && IsWindow(bar->parent)) SetForegroundWindow(bar->parent);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnPress(bar, local);
      return 0;
    case WM_MOUSEMOVE:
      // Redraws only when the pointer crosses the pressed button's edge, then checks whether the
      // hold has lasted long enough for the tip.
      if (bar->pressed != kNoButton) {
        bool inside = Inside(bar->buttons[bar->pressed].rect, local);
        if (inside != bar->pressedInside) {
          bar->pressedInside = inside;
          Redraw(*bar);
        }
        OnHold(*bar);
      }
      return 0;
    case WM_LBUTTONUP:
      OnRelease(bar, local);
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // For WM_CAPTURECHANGED, lParam is the window taking capture; WM_CANCELMODE's lParam is 0,
      // so it always ends a press.
      if (bar->pressed != kNoButton && reinterpret_cast<HWND>(lParam) != window) EndPress(*bar);
      return 0;
    case WM_DESTROY:
      // The flag lets a RunMenus loop still on the stack stop once TrackMenu returns.
      bar->destroyed = true;
      HideTip(*bar);
      if (bar->menu != nullptr) DestroyMenu(bar->menu);
      bar->menu = nullptr;
      for (HBITMAP strip : bar->strips) DeleteObject(strip);
      bar->strips.clear();
      bar->images.clear();
      Bars().erase(window);
      return 0;
    case TB_SETTOOLTIPS:
      SetTips(*bar, static_cast<UINT>(wParam), reinterpret_cast<const LPCWSTR*>(lParam));
      return 0;
    case TB_ADDBITMAP:
      return AddBitmap(*bar, static_cast<int>(wParam), reinterpret_cast<const TBADDBITMAP*>(lParam));
    case TB_ADDBUTTONSW:
      return AddButtons(*bar, static_cast<UINT>(wParam), reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(bar->buttons.size());
    case TB_GETITEMRECT: {
      RECT* out = reinterpret_cast<RECT*>(lParam);
      // wParam is the button's index.
      if (out == nullptr || wParam >= bar->buttons.size()) return FALSE;
      Layout(*bar);
      *out = bar->buttons[wParam].rect;
      return TRUE;
    }
    case SHCMBM_GETSUBMENU:
      // lParam carries the command to look up.
      return reinterpret_cast<LRESULT>(SubMenuOf(*bar, static_cast<UINT>(lParam)));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Draws the tip's own window text, read back up to 259 characters, centred on the tip colour with
// a border.
LRESULT TipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintWindow(window, [window](HDC dc) {
      RECT client{0, 0, 0, 0};
      GetClientRect(window, &client);
      FillBox(dc, client, kTipBack);
      FrameBox(dc, client, kBorder);
      WCHAR text[260] = {};
      GetWindowTextW(window, text, 260);
      UseUiText(dc, kText);
      DrawTextW(dc, text, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    });
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace menus

using menus::BarOf;

// F10 down, or Alt released with no other key pressed meanwhile, opens the first pop-up of a
// visible bar owned by the window or its nearest ancestor that has one, with keyboard focus. The
// first such bar ends the search.
bool MenuBarKey(HWND window, UINT message, WPARAM key) {
  // Alt opens the bar when it comes up with no other key pressed meanwhile.
  bool open = key == menus::kKeyF10 && message == WM_SYSKEYDOWN;
  if (message == WM_SYSKEYUP && key == VK_MENU) open = AltWentDownAlone();
  if (!open) return false;
  for (HWND w = window; w != nullptr; w = GetParent(w)) {
    for (auto& [handle, bar] : menus::Bars()) {
      if (bar->parent != w || !IsWindowVisible(handle) || !IsWindowEnabled(w)) continue;
      // Starting one before index 0 makes the wrapping search begin at button 0; with no buttons
      // it returns -1.
      int first = menus::NextMenuButton(*bar, static_cast<int>(bar->buttons.size()) - 1, +1);
      // When no button has a pop-up, NextMenuButton returns its start, which may not be one.
      if (first < 0 || bar->buttons[first].popup == nullptr) return false;
      std::shared_ptr<menus::Bar> keep = bar;
      menus::RunMenus(keep, first, true);
      return true;
    }
  }
  return false;
}

HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id) {
  RECT client{0, 0, 0, 0};
  if (!IsWindow(parent) || !GetClientRect(parent, &client)) return nullptr;
  // A child spanning the parent's client width at its top, kBarHeight tall.
  HWND window = CreateWindowExW(0, menus::kCommandBarClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                menus::kBarHeight, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                instance, nullptr);
  if (menus::MakeBar(window, parent, false) == nullptr) return nullptr;
  return window;
}

int CommandBar_Height(HWND bar) {
  RECT r{0, 0, 0, 0};
  if (BarOf(bar) == nullptr || !GetWindowRect(bar, &r)) return 0;
  return r.bottom - r.top;
}

BOOL CommandBar_InsertMenubar(HWND window, HINSTANCE instance, WORD menuId, WORD button) {
  std::shared_ptr<menus::Bar> bar = BarOf(window);
  // A bar takes one menu only; it owns it and destroys it on WM_DESTROY.
  if (bar == nullptr || bar->menu != nullptr) return FALSE;
  HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(menuId));
  if (menu == nullptr) return FALSE;
  bar->menu = menu;
  // The menu's pop-ups go in before button position `button`.
  menus::InsertMenuButtons(*bar, menu, button, true);
  menus::Redraw(*bar);
  return TRUE;
}

BOOL CommandBar_AddToolTips(HWND bar, UINT count, LPCWSTR* tips) {
  if (BarOf(bar) == nullptr) return FALSE;
  SendMessageW(bar, TB_SETTOOLTIPS, count, reinterpret_cast<LPARAM>(tips));
  return TRUE;
}

int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmapId, int images, int width, int height) {
  // Only 16 x 16 images are accepted.
  if (BarOf(bar) == nullptr || width != 16 || height != 16) return -1;
  TBADDBITMAP add{instance, static_cast<UINT_PTR>(bitmapId)};
  return static_cast<int>(SendMessageW(bar, TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)));
}

BOOL CommandBar_AddButtons(HWND bar, UINT count, const TBBUTTON* buttons) {
  if (BarOf(bar) == nullptr) return FALSE;
  return static_cast<BOOL>(SendMessageW(bar, TB_ADDBUTTONSW, count, reinterpret_cast<LPARAM>(buttons)));
}

// Adds the close button once, at the end; later AddButtons calls insert before it.
BOOL CommandBar_AddAdornments(HWND window, DWORD, DWORD) {
  std::shared_ptr<menus::Bar> bar = BarOf(window);
  if (bar == nullptr) return FALSE;
  for (const menus::Button& b : bar->buttons)
    if (b.close) return TRUE;
  menus::Button close;
  close.close = true;
  bar->buttons.push_back(close);
  menus::Redraw(*bar);
  return TRUE;
}

BOOL CommandBar_Show(HWND bar, BOOL show) {
  if (BarOf(bar) == nullptr) return FALSE;
  ShowWindow(bar, show ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

HMENU CommandBar_GetMenu(HWND window, WORD) {
  std::shared_ptr<menus::Bar> bar = BarOf(window);
  return bar == nullptr || !IsMenu(bar->menu) ? nullptr : bar->menu;
}

void CommandBar_Destroy(HWND bar) {
  if (BarOf(bar) != nullptr) DestroyWindow(bar);
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  // Accepts a cbSize of 32 or the full structure size.
  if (info == nullptr || (info->cbSize != 32 && info->cbSize != sizeof *info)) return FALSE;
  // Cleared first so that every failure leaves it null.
  info->hwndMB = nullptr;
  HWND parent = info->hwndParent;
  if (!IsWindow(parent)) return FALSE;
  MenuBarDescription description;
  std::vector<MenuTemplateItem> items;
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    HMODULE module = info->hInstRes;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(info->nToolBarId), RT_RCDATA);
    const void* bytes = found != nullptr ? LoadResource(module, found) : nullptr;
    std::string error;
    // Without SHCMBF_EMPTYBAR, the RCDATA description, the menu template it names and their
    // agreement must all be valid, or no bar is made.
    if (bytes == nullptr ||
        !DecodeMenuBarDescription(static_cast<const uint8_t*>(bytes), SizeofResource(module, found), &description,
                                  &error) ||
        !menus::ReadMenuTemplate(info->hInstRes, MAKEINTRESOURCEW(description.menuId), &items) ||
        !CheckMenuBarAgainstMenu(description, items, &error))
      return FALSE;
  }
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // A full-width popup along the bottom of the screen.
  HWND window = CreateWindowExW(0, menus::kMenuBarClass, u"", WS_POPUP, 0, height - menus::kBarHeight, width,
                                menus::kBarHeight, parent, nullptr, info->hInstRes, nullptr);
  std::shared_ptr<menus::Bar> bar = menus::MakeBar(window, parent, true);
  // Null when CreateWindowExW failed.
  if (bar == nullptr) return FALSE;
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    bar->menu = menus::BuildMenu(items);
    for (const MenuBarButton& d : description.buttons) {
      menus::Button b;
      b.command = d.command;
      b.state = static_cast<BYTE>(d.state);
      b.separator = (d.style & TBSTYLE_SEP) != 0;
      b.tip = 0;
      // A drop-down button opens the menu's pop-up at d.popup.
      if (d.style & TBSTYLE_DROPDOWN) {
        b.popup = GetSubMenu(bar->menu, d.popup);
        b.popupIndex = d.popup;
      }
      if (d.image != kMenuBarNoImage) b.image = d.image;
      WCHAR text[128] = {};
      // The text comes from the string resource when there is one, otherwise from the pop-up
      // item's text.
      if (d.stringId != 0 && LoadStringW(info->hInstRes, d.stringId, text, 128) > 0) b.text = text;
      else if (b.popup != nullptr) b.text = items[d.popup].text;
      bar->buttons.push_back(b);
    }
  }
  if (info->nBmpId != 0 && info->cBmpImages > 0) {
    TBADDBITMAP add{info->hInstRes, static_cast<UINT_PTR>(info->nBmpId)};
    menus::AddBitmap(*bar, info->cBmpImages, &add);
  }
  // Set only once the bar is built.
  info->hwndMB = window;
  // Shown without taking the activation from its window.
  if (!(info->dwFlags & SHCMBF_HIDDEN)) ShowWindow(window, SW_SHOWNA);
  menus::Redraw(*bar);
  return TRUE;
}
