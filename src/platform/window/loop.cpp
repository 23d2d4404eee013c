// The message queue and the loop: posting, retrieving and dispatching,
// WM_PAINT when nothing else waits, input from the backend turned into
// messages, key translation, dialog keys, modal loops, and the way a run
// winds up when its input has ended.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>

#include "platform/backend/backend.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi/screen.h"
#include "platform/registry_file.h"
#include "platform/window/core.h"
#include "platform/window/shared.h"
#include "platform/window/testing.h"

namespace win {
namespace {

// Enqueue silently drops messages past this count, and PostMessageW reports FALSE instead.
constexpr size_t kMaxQueue = 10000;
// A second press is a double click when it lands within 500 ticks and 4 pixels in each direction
// of the first.
constexpr uint32_t kDoubleClickTime = 500;
constexpr int kDoubleClickDistance = 4;

struct Click {
  HWND window = nullptr;
  uint32_t time = 0;
  POINT at{};
};

// The loop's state, shared by every GetMessageW, PeekMessageW and modal loop. modal is a stack
// with the innermost last, keys is indexed by the key code's low byte, and keyUnits holds the
// character the backend gave with each key's last press.
struct Loop {
  std::deque<MSG> queue;
  bool quit = false;
  int quitCode = 0;
  std::vector<HWND> modal;
  std::array<bool, 256> keys{};
  std::array<WCHAR, 256> keyUnits{};
  POINT pointer{};
  HWND okTracking = nullptr;  // a window whose caption OK button is held down
  Click lastClick;
  std::unordered_map<uintptr_t, int> windUps;  // how often each window was asked to go
  // Starts at the largest value, so the first Present shows the screen unless the change count
  // equals it.
  uint64_t presented = ~uint64_t{0};
  bool altAlone = false;  // Alt is down and no other key went down since
};

Loop& TheLoop() {
  static Loop* loop = new Loop;
  return *loop;
}

// first and last both 0 mean every message.
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// WM_QUIT passes any filter. A filter of -1 takes only messages with no window, and any other
// non-null filter takes the window and its descendants.
bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (m.message == WM_QUIT) return true;
  if (filter == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd != nullptr) return false;
  } else if (filter != nullptr && !IsWithin(m.hwnd, filter)) {
    return false;
  }
  return InRange(m.message, first, last);
}

// Takes the first match in posting order, so a filtered read can leave older messages waiting.
bool TakePosted(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  std::deque<MSG>& q = TheLoop().queue;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, filter, first, last)) continue;
    *out = *it;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

void Enqueue(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Loop& l = TheLoop();
  if (l.queue.size() >= kMaxQueue) return;
  l.queue.push_back(MSG{h, message, wParam, lParam, GetTickCount(), l.pointer});
}

bool Down(int key) { return TheLoop().keys[static_cast<size_t>(key) & 0xFF]; }

// Keys go to the focus window, else the active window. With neither, the key is dropped.
HWND KeyTarget() {
  Core& c = TheCore();
  if (Find(c.focus) != nullptr) return c.focus;
  return Find(c.active) != nullptr ? c.active : nullptr;
}

// A static control that does not ask for its clicks (SS_NOTIFY) is no
// target: a tap on a label or a picture reaches the window behind it, as the
// handheld's own statics do.
bool PassesTaps(const Window& w) {
  return w.parent != nullptr && w.cls != nullptr && w.cls->name == u"STATIC" && !(w.style & SS_NOTIFY);
}

// The deepest shown window under a screen point; a disabled child lets the
// press through to what lies behind it.
HWND WindowAt(POINT p) {
  std::vector<HWND> order = PaintOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Window* w = Find(*it);
    if (w == nullptr || !Contains(VisiblePart(*w, false), p)) continue;
    if (w->parent != nullptr && !Enabled(*w)) continue;
    if (PassesTaps(*w)) continue;
    return *it;
  }
  return nullptr;
}

// An empty part stays empty, so a window with no OK button or bar never contains the point.
RECT OnScreen(const Window& w, const RECT& local) {
  RECT win = WindowOnScreen(w);
  return Empty(local) ? RECT{} : Offset(local, win.left, win.top);
}

// While the button is held, the pointer moving in and out toggles its pressed look. A release
// inside posts IDOK, and a release outside does nothing.
void TrackOkButton(const InputEvent& e) {
  Loop& l = TheLoop();
  Window* w = Find(l.okTracking);
  if (w == nullptr) {
    l.okTracking = nullptr;
    return;
  }
  bool inside = Contains(OnScreen(*w, OkButton(*w)), POINT{e.x, e.y});
  if (e.kind == InputEvent::kRelease) {
    l.okTracking = nullptr;
    w->okPressed = false;
    w->frameDirty = true;
    if (inside) Enqueue(w->handle, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  } else if (inside != w->okPressed) {
    w->okPressed = inside;
    w->frameDirty = true;
  }
}

// Capture takes every pointer event. Otherwise a press first activates the top-level window under
// it, and a press outside the client area may start OK button tracking or post WM_NCLBUTTONDOWN
// for the bar. Moves and releases outside the client area are dropped.
void Pointer(const InputEvent& e) {
  Loop& l = TheLoop();
  Core& c = TheCore();
  POINT p{e.x, e.y};
  l.pointer = p;
  bool press = e.kind == InputEvent::kPress;
  if (press) l.keys[VK_LBUTTON] = true;
  if (e.kind == InputEvent::kRelease) l.keys[VK_LBUTTON] = false;
  if (l.okTracking != nullptr) {
    TrackOkButton(e);
    return;
  }
  HWND target = Find(c.capture) != nullptr ? c.capture : nullptr;
  if (target == nullptr) {
    target = WindowAt(p);
    if (target == nullptr) return;
    if (press) {
      Window* top = TopLevelOf(Find(target));
      if (!Enabled(*top)) return;
      if (!top->system && c.active != top->handle) Activate(top->handle, WA_CLICKACTIVE);
      // Activation runs the program's code, which may have destroyed the window under the press.
      if (Find(target) == nullptr) return;
    }
    Window* w = Find(target);
    if (!Contains(ClientOnScreen(*w), p)) {
      if (!press) return;
      if (Contains(OnScreen(*w, OkButton(*w)), p)) {
        l.okTracking = target;
        w->okPressed = true;
        w->frameDirty = true;
      } else if (Contains(OnScreen(*w, VerticalBar(*w)), p)) {
        Enqueue(target, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(p.x, p.y));
      }
      return;
    }
  }
  Window* w = Find(target);
  RECT origin = ClientOnScreen(*w);
  // The WORD casts keep negative offsets. A point 5 pixels left of the client area packs as
  // 0xFFFB, and GET_X_LPARAM reads -5.
  LPARAM at = MAKELPARAM(static_cast<WORD>(p.x - origin.left), static_cast<WORD>(p.y - origin.top));
  UINT message = press ? WM_LBUTTONDOWN : e.kind == InputEvent::kMove ? WM_MOUSEMOVE : WM_LBUTTONUP;
  if (press) {
    uint32_t now = GetTickCount();
    const Click& last = l.lastClick;
    if ((w->cls->style & CS_DBLCLKS) && last.window == target && now - last.time <= kDoubleClickTime &&
        std::abs(last.at.x - p.x) <= kDoubleClickDistance && std::abs(last.at.y - p.y) <= kDoubleClickDistance) {
      message = WM_LBUTTONDBLCLK;
      // The record is cleared, so a third quick press is a plain down again rather than a second
      // double click.
      l.lastClick = Click{};
    } else {
      l.lastClick = Click{target, now, p};
    }
  }
  // The button state after this event: set on a press, clear on a release.
  Enqueue(target, message, l.keys[VK_LBUTTON] ? MK_LBUTTON : 0, at);
}

// The wheel goes to the window under the pointer, as a tap would, unless a
// modal loop has disabled its top window.
void Wheel(const InputEvent& e) {
  Loop& l = TheLoop();
  POINT p{e.x, e.y};
  l.pointer = p;
  HWND target = WindowAt(p);
  Window* w = Find(target);
  if (w == nullptr || e.wheel == 0) return;
  Window* top = TopLevelOf(w);
  if (top == nullptr || !Enabled(*top) || top->system) return;
  // Clamped so the WORD cast keeps the sign. A turn of 40000 is sent as 32767.
  int turn = std::clamp(e.wheel, -32768, 32767);
  WORD keys = l.keys[VK_LBUTTON] ? MK_LBUTTON : 0;
  Enqueue(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(turn)), MAKELPARAM(p.x, p.y));
}

void Key(const InputEvent& e) {
  Loop& l = TheLoop();
  UINT vk = e.key & 0xFF;
  bool up = e.kind == InputEvent::kKeyUp;
  bool was = l.keys[vk];
  l.keys[vk] = !up;
  // On a first Alt press altAlone becomes true, Alt repeats keep it, and any other key going down
  // clears it.
  if (!up) l.keyUnits[vk] = e.unit;
  // Seen here, before accelerators can take a key away from the windows.
  if (!up) l.altAlone = vk == VK_MENU ? (was ? l.altAlone : true) : false;
  bool alt = Down(VK_MENU);
  // Example: Alt+X without Ctrl is a system key, Ctrl+Alt+X is not, and Alt alone always is.
  bool system = ((alt || vk == VK_F10) && !Down(VK_CONTROL)) || vk == VK_MENU;
  UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
  // Repeat count 1, bit 29 for Alt, and bit 30 when the key was already down or is going up.
  // Holding X gives 0x00000001, then 0x40000001 on repeats, and 0xC0000001 on release.
  LPARAM flags = 1 | (alt ? 1 << 29 : 0) | (up || was ? 1 << 30 : 0);
  if (up) flags |= static_cast<LPARAM>(1u << 31);
  HWND target = KeyTarget();
  if (target != nullptr) Enqueue(target, message, vk, flags);
}

void Convert(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::kPress:
    case InputEvent::kMove:
    case InputEvent::kRelease: Pointer(e); break;
    case InputEvent::kKeyDown:
    case InputEvent::kKeyUp: Key(e); break;
    case InputEvent::kChar:
      if (HWND target = KeyTarget()) Enqueue(target, WM_CHAR, e.unit, 1);
      break;
    case InputEvent::kCommand:
      // Backend commands go to the active window with high word 0, or are dropped when none is
      // active.
      if (HWND top = TheCore().active) Enqueue(top, WM_COMMAND, MAKEWPARAM(e.key, 0), 0);
      break;
    case InputEvent::kWheel: Wheel(e); break;
  }
}

// Hands the screen to the backend only when ScreenChanges has moved since the last time.
void Present() {
  Loop& l = TheLoop();
  if (ScreenChanges() == l.presented) return;
  l.presented = ScreenChanges();
  if (CurrentBackend().present != nullptr) CurrentBackend().present();
}

// Input has ended while a loop waits. Each call takes one step towards the
// end, so that the loops see the messages it posts: the capture is let go,
// the open modal loops are cancelled innermost first, then the program's
// top-level windows are closed; whatever refuses is destroyed, and at the
// very end the loops are told to quit.
void WindUp() {
  Loop& l = TheLoop();
  Core& c = TheCore();
  if (l.okTracking != nullptr) {
    if (Window* w = Find(l.okTracking)) {
      w->okPressed = false;
      w->frameDirty = true;
    }
    l.okTracking = nullptr;
  }
  if (c.capture != nullptr) {
    ReleaseCapture();
    Enqueue(nullptr, WM_NULL, 0, 0);
    return;
  }
  while (!l.modal.empty() && Find(l.modal.back()) == nullptr) l.modal.pop_back();
  // Entries whose windows are gone have just been popped. Example for a modal window: the first
  // call posts IDCANCEL, the second WM_CLOSE, the third destroys it, and the fourth asks the loops
  // to quit. The WM_NULL gives a waiting GetMessageW something to return, so the caller's loop
  // runs once and notices the change.
  if (!l.modal.empty()) {
    HWND m = l.modal.back();
    int n = ++l.windUps[NumberOf(m)];
    if (n == 1) Enqueue(m, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    else if (n == 2) Enqueue(m, WM_CLOSE, 0, 0);
    else if (n == 3) DestroyWindow(m);
    else PostQuitMessage(0);
    Enqueue(nullptr, WM_NULL, 0, 0);
    return;
  }
  std::vector<HWND> shown, hidden;
  for (HWND h : c.topLevels) {
    Window* w = Find(h);
    if (w == nullptr || w->system || w->destroying) continue;
    (Shown(*w) ? shown : hidden).push_back(h);
  }
  // Shown windows go first. Hidden ones are closed only once no shown window is left.
  const std::vector<HWND>& going = shown.empty() ? hidden : shown;
  if (going.empty()) {
    PostQuitMessage(0);
    return;
  }
  for (HWND h : going) {
    // The counts are per window and last until ResetLoop. A window that ignores WM_CLOSE is
    // destroyed on the next call.
    int n = ++l.windUps[NumberOf(h)];
    if (n == 1) Enqueue(h, WM_CLOSE, 0, 0);
    else if (n == 2) DestroyWindow(h);
    else PostQuitMessage(0);
  }
  Enqueue(nullptr, WM_NULL, 0, 0);
}

// A character given by the backend wins, and kTypesNothing means the key types nothing. For
// letters, Ctrl+A gives 1, Shift+A gives 'A', and A alone gives 'a'.
WCHAR Typed(UINT vk, WCHAR given) {
  bool shift = Down(VK_SHIFT), control = Down(VK_CONTROL);
  if (given == kTypesNothing) return 0;
  if (given != 0) return given;
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<WCHAR>(vk - 'A' + 1);
    return static_cast<WCHAR>(shift ? vk : vk + 32);
  }
  if (control) return vk == VK_RETURN ? u'\n' : 0;
  // Shifted digits index this row, so Shift+1 gives '!' and Shift+0 gives ')'.
  if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : static_cast<WCHAR>(vk);
  switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    case VK_TAB: return u'\t';
    default: return 0;
  }
}

// Stops are the dialog's direct children in child order that are tab stops, shown and enabled.
// With 3 stops and focus in the third, Tab gives (2+1)%3 = 0 and Shift+Tab from the first gives
// (0+2)%3 = 2. With focus in none, Tab picks the first and Shift+Tab the last.
void MoveTabFocus(HWND dialog, bool back) {
  Window* d = Find(dialog);
  if (d == nullptr) return;
  std::vector<HWND> stops;
  for (HWND k : d->children) {
    Window* w = Find(k);
    if (w != nullptr && (w->style & WS_TABSTOP) && Shown(*w) && Enabled(*w)) stops.push_back(k);
  }
  if (stops.empty()) return;
  HWND focus = TheCore().focus;
  auto it = std::find_if(stops.begin(), stops.end(), [focus](HWND s) { return IsWithin(focus, s); });
  size_t n = stops.size();
  size_t at = it == stops.end() ? (back ? n - 1 : 0)
                                 : (static_cast<size_t>(it - stops.begin()) + (back ? n - 1 : 1)) % n;
  HWND next = stops[at];
  SetFocus(next);
  WCHAR name[8] = {};
  // The name must be exactly 4 units long and resolve to the same class as EDIT. Then the whole
  // text is selected, as on tabbing into an edit box.
  if (GetClassNameW(next, name, 8) == 4 && LookUpClass(name) == LookUpClass(u"EDIT"))
    SendMessageW(next, EM_SETSEL, 0, -1);
}

}  // namespace

// Drops every queued message for the window, keeping the order of the rest.
void ClearQueueFor(HWND h) {
  std::deque<MSG>& q = TheLoop().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [h](const MSG& m) { return m.hwnd == h; }), q.end());
}

}  // namespace win

using namespace win;

void EnterModalLoop(HWND window) { TheLoop().modal.push_back(window); }

// Removes only the innermost entry for the window, so nested loops on the same window unwind one
// at a time.
void LeaveModalLoop(HWND window) {
  std::vector<HWND>& modal = TheLoop().modal;
  auto it = std::find(modal.rbegin(), modal.rend(), window);
  if (it != modal.rend()) modal.erase(std::next(it).base());
}

const std::vector<HWND>& TestModalLoops() { return TheLoop().modal; }

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && Find(window) == nullptr) return FALSE;
  if (TheLoop().queue.size() >= kMaxQueue) return FALSE;
  Enqueue(window, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Loop& l = TheLoop();
  l.quit = true;
  l.quitCode = exitCode;
}

// Each pass checks, in order: remote messages, posted messages, the quit flag (which also flushes
// the registry), the taskbar clock, paints, presenting, and the idle registry flush. Only then
// does it wait without limit for one input event.
BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last) {
  if (message == nullptr || (window != nullptr && Find(window) == nullptr)) return -1;
  EnsureStarted();
  Loop& l = TheLoop();
  for (;;) {
    DeliverRemoteMessages();
    if (window != nullptr && Find(window) == nullptr) return -1;  // it went while we waited
    if (TakePosted(message, window, first, last, true)) return message->message != WM_QUIT;
    if (l.quit) {
      l.quit = false;
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(l.quitCode), 0, GetTickCount(), l.pointer};
      FlushRegistry();  // the program's last changes, such as its settings saved at exit
      return FALSE;
    }
    TaskbarChanged();  // the clock may have moved on
    if (InRange(WM_PAINT, first, last) && NextPaint(window, message)) return TRUE;
    Present();
    FlushRegistryAtIdle();  // what the program set so far reaches the file while it waits
    InputEvent e;
    switch (CurrentBackend().waitInput(&e, -1)) {
      case InputWait::kEvent: Convert(e); break;
      case InputWait::kTimeout: break;
      case InputWait::kEnded: WindUp(); break;
    }
  }
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  if (message == nullptr) return FALSE;
  EnsureStarted();
  Loop& l = TheLoop();
  bool take = (remove & PM_REMOVE) != 0;
  // The first round may take one input event that is already waiting. The second round only looks
  // again, so a peek never waits.
  for (int round = 0; round < 2; ++round) {
    DeliverRemoteMessages();
    if (TakePosted(message, window, first, last, take)) return TRUE;
    if (l.quit) {
      // A peek that does not remove leaves the quit flag set, so the next GetMessageW still ends
      // the loop.
      if (take) l.quit = false;
      *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(l.quitCode), 0, GetTickCount(), l.pointer};
      return TRUE;
    }
    if (InRange(WM_PAINT, first, last) && NextPaint(window, message)) return TRUE;
    if (round == 1) break;
    Present();
    InputEvent e;
    if (CurrentBackend().waitInput(&e, 0) != InputWait::kEvent) break;
    Convert(e);
  }
  return FALSE;
}

// Nothing is queued while Ctrl and Alt are both down, or when the key types nothing. The character
// keeps the key message's lParam.
BOOL TranslateMessage(const MSG* message) {
  if (message == nullptr) return FALSE;
  bool system = message->message == WM_SYSKEYDOWN;
  if (message->message != WM_KEYDOWN && !system) return FALSE;
  UINT vk = static_cast<UINT>(message->wParam & 0xFF);
  if (Down(VK_CONTROL) && Down(VK_MENU)) return FALSE;
  WCHAR unit = Typed(vk, TheLoop().keyUnits[vk]);
  if (unit == 0) return FALSE;
  Enqueue(message->hwnd, system ? WM_SYSCHAR : WM_CHAR, unit, message->lParam);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (message == nullptr || message->hwnd == nullptr) return 0;
  Window* w = Find(message->hwnd);
  if (w == nullptr) return 0;
  if (message->message != WM_PAINT) return Send(message->hwnd, message->message, message->wParam, message->lParam);
  unsigned before = w->beginPaints;
  LRESULT r = Send(message->hwnd, WM_PAINT, message->wParam, message->lParam);
  // A procedure that never validates would be sent WM_PAINT for ever.
  if ((w = Find(message->hwnd)) != nullptr && w->beginPaints == before) {
    w->update = {};
    w->erase = false;
  }
  return r;
}

// Return sends IDOK and Escape sends IDCANCEL, whatever the focused control is.
BOOL IsDialogMessageW(HWND dialog, MSG* message) {
  if (message == nullptr || Find(dialog) == nullptr || message->hwnd == nullptr ||
      !IsWithin(message->hwnd, dialog))
    return FALSE;
  if (message->message == WM_KEYDOWN) {
    switch (message->wParam) {
      case VK_RETURN: SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); return TRUE;
      case VK_ESCAPE: SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); return TRUE;
      case VK_TAB: MoveTabFocus(dialog, Down(VK_SHIFT)); return TRUE;
      default: break;
    }
  }
  TranslateMessage(message);
  DispatchMessageW(message);
  return TRUE;
}

short GetKeyState(int key) { return Down(key) ? static_cast<short>(0x8000) : 0; }
short GetAsyncKeyState(int key) { return GetKeyState(key); }

DWORD GetTickCount(void) {
  const Backend& b = CurrentBackend();
  return b.ticks != nullptr ? b.ticks() : 0;
}

// Runs posted messages and paints until none are left, the quit flag is set, or 100000 rounds
// pass. It never waits for input, and it skips queued WM_QUIT messages.
int TestPumpMessages() {
  EnsureStarted();
  int dispatched = 0;
  MSG m;
  for (int guard = 0; guard < 100000; ++guard) {
    Loop& l = TheLoop();
    if (TakePosted(&m, nullptr, 0, 0, true)) {
      if (m.message == WM_QUIT) continue;
      DispatchMessageW(&m);
      ++dispatched;
      continue;
    }
    if (l.quit || !NextPaint(nullptr, &m)) break;
    DispatchMessageW(&m);
    ++dispatched;
  }
  Present();
  return dispatched;
}

namespace win {

// A fresh Loop also resets the presented count, so the next Present shows the screen again.
void ResetLoop() {
  Loop& l = TheLoop();
  l = Loop{};
}

}  // namespace win

// Tells whether Alt is down with no other key pressed since it went down.
bool AltWentDownAlone() { return win::TheLoop().altAlone; }
void ForgetAltAlone() { win::TheLoop().altAlone = false; }
