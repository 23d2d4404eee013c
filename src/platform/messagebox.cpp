// Message boxes: a modal box centred on the screen, under the window
// system's caption: the text, an icon and a row of buttons. Every box is recorded for tests; an answer
// that a test queued is given once the box has been painted.
#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>

#include "platform/dialogs.h"
#include "platform/menus/internal.h"
#include "platform/testing.h"
#include "platform/window/shared.h"

namespace {

// Every call to MessageBoxW is appended here, including calls in record-only mode.
// TestMessageBoxes returns this list, and TestClearMessageBoxes empties it together with the
// queued answers.
std::vector<MessageBoxRecord> g_shown;
// Answers queued by tests, first in first out. Each box takes at most one, from the front: at once
// in record-only mode, or after its first paint otherwise.
std::deque<int> g_answers;
// When set, MessageBoxW records the call and returns without making a window.
bool g_recordOnly = false;

constexpr int kMargin = 8;
constexpr int kIconSide = 24;
constexpr int kButtonHeight = 22;
constexpr int kButtonWidth = 64;
constexpr int kButtonGap = 8;
// The low four bits of the flags select the set of buttons and the next four select the icon.
// IconOf keeps the icon bits in place, so its result compares directly with the MB_ICON constants.
constexpr UINT kButtonMask = 0x0F;
constexpr UINT kIconMask = 0xF0;

struct BoxButton {
  int answer = IDOK;
  const char16_t* label = u"OK";
  RECT rect{};
};

// A Box lives on MessageBoxW's stack. The window procedure reaches it through Boxes() only while
// the window is registered there, from creation until just before DestroyWindow.
struct Box {
  HWND window = nullptr;
  std::u16string text;
  std::u16string caption;
  UINT flags = 0;
  std::vector<BoxButton> buttons;
  // Index into buttons of the focused button. pressed is -1 when no button is held, and
  // pressedInside says whether the pointer is still over the held button.
  int focused = 0;
  int pressed = -1;
  bool pressedInside = false;
  RECT textRect{};
  // Set once by Finish, so the first answer given wins.
  bool done = false;
  int answer = IDOK;
};

std::unordered_map<HWND, Box*>& Boxes() {
  static auto* boxes = new std::unordered_map<HWND, Box*>;
  return *boxes;
}

Box* BoxOf(HWND window) {
  auto it = Boxes().find(window);
  return it == Boxes().end() ? nullptr : it->second;
}

// Any button code not listed, MB_OK included, gives a single OK button.
std::vector<BoxButton> ButtonsFor(UINT flags) {
  switch (flags & kButtonMask) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
  }
}

bool HasButton(const Box& box, int answer) {
  return std::any_of(box.buttons.begin(), box.buttons.end(), [&](const BoxButton& b) { return b.answer == answer; });
}

// The answer of a box that is dismissed without a choice.
int CancelAnswer(const Box& box) {
  if (HasButton(box, IDCANCEL)) return IDCANCEL;
  if (HasButton(box, IDNO)) return IDNO;
  if (HasButton(box, IDABORT)) return IDABORT;
  return IDOK;
}

// Later calls are ignored, so the WM_DESTROY sent during teardown cannot overwrite an answer
// already chosen by a click or a key.
void Finish(Box& box, int answer) {
  if (box.done) return;
  box.done = true;
  box.answer = answer;
}

int IconOf(UINT flags) { return static_cast<int>(flags & kIconMask); }

// Lays the box's client area out and returns its size.
SIZE Measure(Box& box) {
  HDC dc = GetDC(nullptr);
  menus::UseUiText(dc, menus::kText);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int screen = std::max(1, GetSystemMetrics(SM_CXSCREEN));
  // The box is 224 wide unless the screen is narrower, and never less than 120. A 100-pixel screen
  // gives max(120, min(84, 224)) = 120.
  int width = std::max(120, std::min(screen - 16, 224));
  // With an icon the text starts at 8 + 24 + 8 = 40; without one it starts at 8.
  int textLeft = kMargin + (IconOf(box.flags) != 0 ? kIconSide + kMargin : 0);
  RECT text{textLeft, kMargin + 2, width - kMargin, 0};
  text.bottom = text.top;
  // DT_CALCRECT moves the bottom down to fit the wrapped text. Empty text leaves the text
  // rectangle zero high.
  if (!box.text.empty())
    DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // DT_CALCRECT may narrow the rectangle to the longest line, so the full width is restored for
  // painting.
  text.right = width - kMargin;
  int maxText = std::max(tm.tmHeight, GetSystemMetrics(SM_CYSCREEN) - 120);
  // The text height is capped at the screen height minus 120, but is at least one line high.
  text.bottom = std::min<LONG>(text.bottom, text.top + maxText);
  box.textRect = text;
  ReleaseDC(nullptr, dc);
  int buttonWidth = kButtonWidth;
  int n = static_cast<int>(box.buttons.size());
  int row = n * buttonWidth + (n - 1) * kButtonGap;
  // Three buttons need 3*64 + 2*8 = 208, which just fits in 224 - 16. At width 120 they shrink to
  // (104 - 16) / 3 = 29 each, with a floor of 24.
  if (row > width - 2 * kMargin) {
    buttonWidth = std::max(24, (width - 2 * kMargin - (n - 1) * kButtonGap) / n);
    row = n * buttonWidth + (n - 1) * kButtonGap;
  }
  // An icon taller than the text pushes the buttons below the icon.
  int contentBottom = std::max<int>(text.bottom, IconOf(box.flags) != 0 ? text.top + kIconSide : 0);
  // The row is centred; three buttons at width 224 start at x = (224 - 208) / 2 = 8.
  int y = contentBottom + 2 * kMargin, x = (width - row) / 2;
  for (BoxButton& b : box.buttons) {
    b.rect = {x, y, x + buttonWidth, y + kButtonHeight};
    x += buttonWidth + kButtonGap;
  }
  return {width, y + kButtonHeight + kMargin};
}

void Disc(HDC dc, int cx, int cy, int radius, COLORREF colour) {
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x)
      if (x * x + y * y <= radius * radius + radius) SetPixel(dc, cx + x, cy + y, colour);
}

void Glyph(HDC dc, const char16_t* glyph, RECT r, COLORREF colour) {
  LOGFONTW lf{};
  lf.lfHeight = 20;
  lf.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, glyph, -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

void DrawIcon(HDC dc, int icon, int left, int top) {
  int cx = left + kIconSide / 2, cy = top + kIconSide / 2, r = kIconSide / 2 - 1;
  RECT square{left, top, left + kIconSide, top + kIconSide};
  switch (icon) {
    case MB_ICONSTOP:
      Disc(dc, cx, cy, r, RGB(208, 0, 0));
      // Draws two crossing diagonals eleven steps long, each step 3 pixels wide and 1 high.
      for (int d = -5; d <= 5; ++d) {
        menus::FillBox(dc, {cx + d - 1, cy + d, cx + d + 2, cy + d + 1}, RGB(255, 255, 255));
        menus::FillBox(dc, {cx + d - 1, cy - d, cx + d + 2, cy - d + 1}, RGB(255, 255, 255));
      }
      break;
    case MB_ICONEXCLAMATION:
      for (int y = 0; y < kIconSide - 2; ++y) {
        // The triangle widens by one pixel on each side every two rows.
        int half = y / 2 + 1;
        menus::FillBox(dc, {cx - half, top + 1 + y, cx + half, top + 2 + y}, RGB(240, 200, 0));
      }
      menus::FillBox(dc, {cx - 1, top + 8, cx + 1, top + 16}, RGB(0, 0, 0));
      menus::FillBox(dc, {cx - 1, top + 18, cx + 1, top + 20}, RGB(0, 0, 0));
      break;
    case MB_ICONQUESTION:
      Disc(dc, cx, cy, r, menus::kHighlight);
      Glyph(dc, u"?", square, RGB(255, 255, 255));
      break;
    case MB_ICONINFORMATION:
      Disc(dc, cx, cy, r, menus::kHighlight);
      Glyph(dc, u"i", square, RGB(255, 255, 255));
      break;
  }
}

void Paint(Box& box, HDC dc) {
  RECT client{0, 0, 0, 0};
  GetClientRect(box.window, &client);
  menus::FillBox(dc, client, menus::kWindow);
  if (IconOf(box.flags) != 0) DrawIcon(dc, IconOf(box.flags), kMargin, box.textRect.top);
  menus::UseUiText(dc, menus::kText);
  RECT text = box.textRect;
  DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const BoxButton& b = box.buttons[i];
    // A button is lit only while the mouse is held on it and the pointer is over it.
    bool lit = static_cast<int>(i) == box.pressed && box.pressedInside;
    menus::FillBox(dc, b.rect, lit ? menus::kHighlight : menus::kFace);
    menus::FrameBox(dc, b.rect, menus::kBorder);
    // The focused button gets a second frame one pixel inside the first.
    if (static_cast<int>(i) == box.focused)
      menus::FrameBox(dc, {b.rect.left + 1, b.rect.top + 1, b.rect.right - 1, b.rect.bottom - 1}, menus::kBorder);
    menus::UseUiText(dc, lit ? menus::kHighlightText : menus::kText);
    RECT label = b.rect;
    DrawTextW(dc, b.label, -1, &label, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
}

void Redraw(const Box& box) { menus::RedrawNow(box.window); }

int ButtonAt(const Box& box, POINT p) {
  for (size_t i = 0; i < box.buttons.size(); ++i)
    if (menus::Inside(box.buttons[i].rect, p)) return static_cast<int>(i);
  return -1;
}

void OnKey(Box& box, WPARAM key) {
  int n = static_cast<int>(box.buttons.size());
  switch (key) {
    case VK_RETURN:
    case VK_SPACE:
      return Finish(box, box.buttons[box.focused].answer);
    case VK_ESCAPE:
      // Escape works only when there is a Cancel button or a single button, so a Yes/No box
      // ignores it. A lone OK button answers IDOK.
      if (HasButton(box, IDCANCEL) || n == 1) Finish(box, CancelAnswer(box));
      return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_TAB:
      // Left adds n - 1 so that the modulo wraps: with n = 3 and focus 0, the focus moves to 2.
      box.focused = (box.focused + (key == VK_LEFT ? n - 1 : 1)) % n;
      return Redraw(box);
  }
}

HWND TopLevel(HWND window) {
  while (window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) && GetParent(window) != nullptr)
    window = GetParent(window);
  return window;
}

}  // namespace

namespace menus {

LRESULT MessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Box* box = BoxOf(window);
  // Messages that arrive before the box is registered, or after it is erased, get default
  // handling.
  if (box == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  POINT local{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
      PaintWindow(window, [box](HDC dc) { Paint(*box, dc); });
      return 0;
    case WM_ERASEBKGND:
      // Returning 1 skips erasing, because Paint fills the whole client area itself.
      return 1;
    case WM_KEYDOWN:
      OnKey(*box, wParam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      box->pressed = ButtonAt(*box, local);
      box->pressedInside = box->pressed >= 0;
      if (box->pressed >= 0) {
        // Capture keeps the release reaching this window even when the pointer leaves it.
        SetCapture(window);
        Redraw(*box);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (box->pressed >= 0) {
        bool inside = Inside(box->buttons[box->pressed].rect, local);
        if (inside != box->pressedInside) {
          box->pressedInside = inside;
          Redraw(*box);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (box->pressed >= 0) {
        int pressed = box->pressed;
        // The click answers only if the button is released over the button that was pressed. The
        // pressed state is cleared and redrawn first.
        bool inside = Inside(box->buttons[pressed].rect, local);
        box->pressed = -1;
        box->pressedInside = false;
        if (GetCapture() == window) ReleaseCapture();
        Redraw(*box);
        if (inside) Finish(*box, box->buttons[pressed].answer);
      }
      return 0;
    case WM_COMMAND:
      // Other command ids are taken only when the box has a matching button.
      if (LOWORD(wParam) == IDCANCEL) Finish(*box, CancelAnswer(*box));
      else if (HasButton(*box, LOWORD(wParam))) Finish(*box, LOWORD(wParam));
      return 0;
    case WM_CLOSE:
    case WM_CANCELMODE:
    case WM_DESTROY:
      Finish(*box, CancelAnswer(*box));
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace menus

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
  MessageBoxRecord r;
  r.owner = owner;
  if (text != nullptr) r.text = text;
  r.hasCaption = caption != nullptr;
  // The caption defaults to "Error"; hasCaption records whether the caller gave one.
  r.caption = caption != nullptr ? caption : u"Error";
  r.flags = flags;
  g_shown.push_back(r);

  Box box;
  box.text = r.text;
  box.caption = r.caption;
  box.flags = flags;
  box.buttons = ButtonsFor(flags);
  // MB_DEFBUTTON2 focuses the second button only if there is one.
  box.focused = (flags & MB_DEFBUTTON2) && box.buttons.size() > 1 ? 1 : 0;
  // The preset answer is returned if the box fails or is dismissed without a choice.
  box.answer = CancelAnswer(box);
  if (g_recordOnly) {
    if (g_answers.empty()) return box.answer;
    int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
  }
  SIZE size = Measure(box);
  // An invalid owner becomes no owner; a child window is replaced by its top-level window.
  owner = IsWindow(owner) ? TopLevel(owner) : nullptr;
  box.window = CreateWindowExW(0, menus::kMessageBoxClass, box.caption.c_str(), WS_POPUP | WS_CAPTION, 0, 0,
                               size.cx, size.cy, owner, nullptr, nullptr, nullptr);
  // A queued answer is taken even when the window cannot be made, and is returned in that case.
  std::optional<int> queued;
  if (!g_answers.empty()) {
    queued = g_answers.front();
    g_answers.pop_front();
  }
  if (box.window == nullptr) return queued.value_or(box.answer);
  Boxes()[box.window] = &box;
  // The caption and border come on top of the client area.
  RECT outer{0, 0, 0, 0}, inner{0, 0, 0, 0};
  GetWindowRect(box.window, &outer);
  GetClientRect(box.window, &inner);
  // Adds the size of the caption and border to the client size from Measure.
  int width = size.cx + (outer.right - outer.left) - inner.right;
  int height = size.cy + (outer.bottom - outer.top) - inner.bottom;
  MoveWindow(box.window, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
             std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2), width, height, FALSE);

  HWND focus = GetFocus();
  // Records whether this call disabled the owner, so that only then is it enabled again.
  bool disabled = owner != nullptr && IsWindowEnabled(owner);
  if (disabled) EnableWindow(owner, FALSE);
  ShowWindow(box.window, SW_SHOW);
  SetFocus(box.window);
  // The box is painted before a queued answer finishes it, so a test sees a box that was painted.
  UpdateWindow(box.window);
  EnterModalLoop(box.window);
  if (queued) Finish(box, *queued);
  while (!box.done) {
    MSG msg{};
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // A return of 0 means WM_QUIT was taken, so it is posted again for the outer loop; -1 is an
      // error. Either one dismisses the box.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      Finish(box, CancelAnswer(box));
      break;
    }
    // Taps and keys belong to the box while it is up.
    bool pointer = msg.message >= WM_MOUSEMOVE && msg.message <= WM_LBUTTONDBLCLK;
    // Pointer messages aimed at other windows are dropped while the box is up.
    if (pointer && msg.hwnd != box.window) continue;
    if (msg.message == WM_KEYDOWN) {
      // Key presses go to the box whatever window they were aimed at.
      OnKey(box, msg.wParam);
      continue;
    }
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR) continue;
    DispatchMessageW(&msg);
  }
  LeaveModalLoop(box.window);
  if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  // The box is erased from the map before DestroyWindow, so its WM_DESTROY gets default handling.
  Boxes().erase(box.window);
  DestroyWindow(box.window);
  if (IsWindow(focus)) SetFocus(focus);
  return box.answer;
}

// Test hooks: queued answers are consumed as described for g_answers.
void TestQueueMessageBoxAnswer(int answer) { g_answers.push_back(answer); }
void TestRecordMessageBoxesOnly(bool on) { g_recordOnly = on; }
const std::vector<MessageBoxRecord>& TestMessageBoxes() { return g_shown; }
void TestClearMessageBoxes() {
  g_shown.clear();
  g_answers.clear();
}
