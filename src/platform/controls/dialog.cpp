// Dialog boxes from templates: creation, the dialog manager's default
// handling, the modal loop and the calls on dialog items.
#include <algorithm>
#include <vector>

#include "platform/controls/dialog_template.h"
#include "platform/controls/internal.h"
#include "platform/dialogs.h"
#include "platform/resource.h"
#include "platform/window/shared.h"

namespace controls {
namespace {

// Per-window state of a dialog. CreateFromTemplate fills a pending copy, and DialogProc copies it
// into the table at WM_CREATE. EndDialog sets ended and result, and RunModal's loop reads them.
// The font (when owned) and bitmaps are deleted at WM_DESTROY.
struct Dialog : Base {
  DLGPROC proc = nullptr;
  bool initialised = false;  // WM_INITDIALOG sent: the procedure sees messages
  bool ended = false;
  int result = 0;
  HFONT font = nullptr;
  bool ownsFont = false;
  // With these units, ToPixels maps dialog units one to one: x * 4 / 4 = x and y * 8 / 8 = y.
  POINT units{4, 8};
  std::vector<HBITMAP> bitmaps;
  // The control that had focus when the dialog was last deactivated; it gets focus back on
  // activation.
  HWND savedFocus = nullptr;
  // Set by DM_SETDEFID; 0 makes DefaultButton search for a BS_DEFPUSHBUTTON child instead.
  int defaultId = 0;
};

// Created on the first call and never deleted.
StateTable<Dialog>& Dialogs() {
  static auto* table = new StateTable<Dialog>;
  return *table;
}

// Counts window itself, so IsDescendant(d, d) is true; a null window gives false. The depth cap of
// 1000 ends the walk even if the parent chain loops.
bool IsDescendant(HWND ancestor, HWND window) {
  for (int depth = 0; window != nullptr && depth < 1000; ++depth) {
    if (window == ancestor) return true;
    window = GetParent(window);
  }
  return false;
}

// Climbs only while the window has WS_CHILD style and a parent, so an owned popup stops the climb;
// an invalid window gives null.
HWND TopLevel(HWND window) {
  if (!IsWindow(window)) return nullptr;
  for (int depth = 0; depth < 1000 && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD); ++depth) {
    HWND parent = GetParent(window);
    if (parent == nullptr) break;
    window = parent;
  }
  return window;
}

// Only direct children, in z order, at most 65536 of them.
std::vector<HWND> Children(HWND dialog) {
  std::vector<HWND> out;
  for (HWND w = GetWindow(dialog, GW_CHILD); w != nullptr && out.size() < 65536; w = GetWindow(w, GW_HWNDNEXT))
    out.push_back(w);
  return out;
}

// Compares exactly and with case, on at most 15 characters, so "Button" does not match u"BUTTON".
bool IsClass(HWND window, const char16_t* name) {
  char16_t buffer[16] = {};
  int n = GetClassNameW(window, buffer, 16);
  return n > 0 && std::u16string(buffer, static_cast<size_t>(n)) == name;
}

// Goes by style bits, not real visibility: the first child in z order with WS_TABSTOP and
// WS_VISIBLE and without WS_DISABLED.
HWND FirstTabStop(HWND dialog) {
  for (HWND w : Children(dialog)) {
    LONG style = GetWindowLongW(w, GWL_STYLE);
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return w;
  }
  return nullptr;
}

// Selects all of an edit's text, but only when the edit really took focus.
void FocusControl(HWND control) {
  SetFocus(control);
  if (IsClass(control, u"EDIT") && GetFocus() == control) SendMessageW(control, EM_SETSEL, 0, -1);
}

// An id set by DM_SETDEFID wins over any button's style; 0 means no default button.
int DefaultButton(HWND dialog, const Dialog& d) {
  if (d.defaultId != 0) return d.defaultId;
  for (HWND w : Children(dialog))
    if (IsClass(w, u"BUTTON") && (GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return GetDlgCtrlID(w);
  return 0;
}

// The default handling for messages the dialog procedure did not handle. WM_CLOSE becomes an
// IDCANCEL click even when no such button exists (lParam null). WM_CTLCOLORSTATIC gives no brush,
// and WM_GETFONT gives the dialog's font.
LRESULT DefDialog(HWND dialog, const std::shared_ptr<Dialog>& d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case DM_GETDEFID: {
      int id = DefaultButton(dialog, *d);
      // For example, a default of IDOK (1) gives low word 1 and DC_HASDEFID in the high word; no
      // default gives 0.
      return id != 0 ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: d->defaultId = static_cast<int>(wParam); return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Focus on the dialog itself or outside it leaves the earlier saved control in place.
        if (focus != dialog && IsDescendant(dialog, focus)) d->savedFocus = focus;
      } else if (d->savedFocus != nullptr && IsWindow(d->savedFocus) && IsDescendant(dialog, d->savedFocus)) {
        SetFocus(d->savedFocus);
      }
      return 0;
    case WM_CTLCOLORSTATIC: return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    default: return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

// Enter and Escape inside a dialog: its default button (or IDOK), IDCANCEL.
bool DialogKey(HWND dialog, const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return false;
  if (!IsDescendant(dialog, msg.hwnd)) return false;
  int id = IDCANCEL;
  if (msg.wParam == VK_RETURN) {
    HWND focus = GetFocus();
    LONG type = GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
    std::shared_ptr<Dialog> d = Dialogs().Find(dialog);
    // Enter on a push, default or owner-draw button clicks that button. Otherwise it clicks the
    // default button, or IDOK when there is none.
    if (focus != nullptr && IsDescendant(dialog, focus) && focus != dialog && IsClass(focus, u"BUTTON") &&
        (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW))
      id = GetDlgCtrlID(focus);
    else
      id = d != nullptr && DefaultButton(dialog, *d) != 0 ? DefaultButton(dialog, *d) : IDOK;
  }
  HWND button = GetDlgItem(dialog, id);
  // A disabled target swallows the key: true keeps the loop from dispatching it, yet no command is
  // sent. A missing button still gets its command, with a null lParam.
  if (button != nullptr && !IsWindowEnabled(button)) return true;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return true;
}

// Only DS_SETFONT with a nonzero point size creates a font. *owned tells the caller to delete it;
// the fallback DefaultFont is not owned.
HFONT TemplateFont(const DialogTemplate& t, bool* owned) {
  *owned = false;
  if (!(t.style & DS_SETFONT) || t.pointSize == 0) return DefaultFont();
  LOGFONTW lf{};
  lf.lfHeight = PointsToHeight(t.pointSize);
  lf.lfWeight = FW_NORMAL;
  // At most LF_FACESIZE - 1 characters are copied, and the zeroed LOGFONTW supplies the
  // terminating NUL.
  std::copy_n(t.face.begin(), std::min<size_t>(t.face.size(), LF_FACESIZE - 1), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  if (font == nullptr) return DefaultFont();
  *owned = true;
  return font;
}

// A horizontal dialog unit is units.x / 4 pixels, a vertical one units.y / 8, truncated. Edges are
// converted separately: with units.x = 6, x = 1 and width = 1 give left 1 and right 3, a width of
// 2.
RECT ToPixels(POINT units, int x, int y, int width, int height) {
  return {x * units.x / 4, y * units.y / 8, (x + width) * units.x / 4, (y + height) * units.y / 8};
}

// The window is created hidden, so size, controls and focus are settled before any showing. The
// pending state reaches DialogProc's WM_CREATE through lpCreateParams.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  auto pending = std::make_shared<Dialog>();
  pending->proc = proc;
  pending->font = TemplateFont(t, &pending->ownsFont);
  pending->units = BaseUnitsOf(pending->font);
  RECT box = ToPixels(pending->units, t.x, t.y, t.width, t.height);
  int width = box.right - box.left, height = box.bottom - box.top;
  DWORD style = t.style & ~WS_VISIBLE;
  // A child dialog sits in owner; a popup is owned by owner's top-level window.
  HWND parent = (style & WS_CHILD) ? owner : TopLevel(owner);
  // Without DS_ABSALIGN, template coordinates count from the parent's client origin.
  if (!(style & WS_CHILD) && !(t.style & DS_ABSALIGN) && parent != nullptr) {
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    box.left += origin.x;
    box.top += origin.y;
  }
  // Copied aside so the font can still be deleted when the window gets no table entry.
  HFONT font = pending->font;
  bool ownsFont = pending->ownsFont;
  HWND dialog = CreateWindowExW(t.exStyle, u"Dialog", t.caption.c_str(), style, box.left, box.top, width,
                                height, parent, nullptr, instance, &pending);
  // A table entry exists only if WM_CREATE accepted the pending state.
  std::shared_ptr<Dialog> d = dialog != nullptr ? Dialogs().Find(dialog) : nullptr;
  if (d == nullptr) {
    if (dialog != nullptr) DestroyWindow(dialog);
    if (ownsFont) DeleteObject(font);
    return nullptr;
  }
  // The template gives the client area's size.
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // Outer size = template client size + current frame. For example: width 200, window 210 wide
  // with a client of 202, gives 208.
  int outerWidth = width + (window.right - window.left) - (client.right - client.left);
  int outerHeight = height + (window.bottom - window.top) - (client.bottom - client.top);
  int x = window.left, y = window.top;
  if ((t.style & DS_CENTER) && !(style & WS_CHILD)) {
    // Centred on the screen and clamped at 0, so an oversized dialog keeps its top-left corner
    // visible.
    x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2);
    y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2);
  }
  SetWindowPos(dialog, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);

  for (const DialogItem& item : t.items) {
    const char16_t* className = item.classNumber == DIALOG_CLASS_NAMED ? item.className.c_str()
                                                                        : DialogClassName(item.classNumber);
    RECT r = ToPixels(d->units, item.x, item.y, item.width, item.height);
    // An item with a resource id gets empty text. The style is forced to child and never popup,
    // and the id travels as the HMENU.
    HWND control = CreateWindowExW(item.exStyle, className, item.resourceId != 0 ? u"" : item.text.c_str(),
                                   (item.style | WS_CHILD) & ~WS_POPUP, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
    // Stops with null once the state is marked dead during a control's creation.
    if (d->dead) return nullptr;
    if (control == nullptr) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
    // A SS_BITMAP static with a resource id shows that bitmap; it is kept in bitmaps for deletion
    // at WM_DESTROY.
    if (item.resourceId != 0 && (item.style & SS_TYPEMASK) == SS_BITMAP && IsClass(control, u"STATIC")) {
      HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(item.resourceId));
      if (bitmap != nullptr) {
        d->bitmaps.push_back(bitmap);
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
      }
    }
  }

  // Found before WM_INITDIALOG because it is that message's wParam.
  HWND first = FirstTabStop(dialog);
  // Set here so DialogProc forwards WM_INITDIALOG and everything after it to the procedure;
  // earlier messages during creation skip it.
  d->initialised = true;
  BOOL focusFirst =
      proc != nullptr ? proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) : TRUE;
  if (d->dead || !IsWindow(dialog)) return nullptr;
  // Remembers a control the procedure focused itself, if it lies inside the dialog.
  HWND chosen = GetFocus();
  if (!IsDescendant(dialog, chosen)) chosen = nullptr;
  if (focusFirst && first != nullptr && IsWindow(first)) FocusControl(first);
  // Shows only when the template asks and EndDialog was not called during WM_INITDIALOG.
  if ((t.style & WS_VISIBLE) && !d->ended) ShowWindow(dialog, SW_SHOW);
  if (d->dead || !IsWindow(dialog)) return nullptr;
  // Showing can move focus, so the intended focus is set again. That is the first tab stop when
  // the procedure returned TRUE, else the control it focused, else the dialog.
  HWND want = dialog;
  if (focusFirst && first != nullptr && IsWindow(first)) want = first;
  else if (chosen != nullptr && IsWindow(chosen)) want = chosen;
  if (!d->ended && IsWindowVisible(dialog) && GetFocus() != want) {
    if (want == first) FocusControl(want);
    else SetFocus(want);
  }
  return IsWindow(dialog) ? dialog : nullptr;
}

// The size comes from the template bytes themselves; zero or more than available is refused.
// Callers passing SIZE_MAX set no bound.
bool ReadTemplate(const DLGTEMPLATE* pointer, size_t available, DialogTemplate* out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(pointer);
  if (bytes == nullptr) return false;
  size_t size = DialogTemplateSize(bytes);
  if (size == 0 || size > available) return false;
  return DecodeDialogTemplate(bytes, size, out, nullptr);
}

// t is a copy, so adding WS_VISIBLE changes only this call's template.
int RunModal(HINSTANCE instance, DialogTemplate t, HWND owner, DLGPROC proc, LPARAM param) {
  t.style |= WS_VISIBLE;  // a modal dialog shows whether or not its template asks
  HWND top = TopLevel(owner);
  // Only an owner that was enabled is disabled and later re-enabled.
  bool disable = top != nullptr && IsWindowEnabled(top);
  HWND dialog = CreateFromTemplate(instance, t, top, proc, param);
  if (dialog == nullptr) return -1;
  std::shared_ptr<Dialog> d = Dialogs().Find(dialog);
  if (d == nullptr) return -1;
  // Skipped when WM_INITDIALOG already ended the dialog.
  if (disable && !d->ended) EnableWindow(top, FALSE);
  EnterModalLoop(dialog);
  // Ends on EndDialog, dead state, WM_QUIT or a GetMessageW error.
  while (!d->ended && !d->dead) {
    MSG msg{};
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The WM_QUIT taken here is posted again so an outer loop also ends, with the same exit
      // code.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Runs before IsDialogMessageW so Enter and Escape take this file's handling.
    if (DialogKey(dialog, msg)) continue;
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  LeaveModalLoop(dialog);
  // Leaving without EndDialog (quit, error, destruction) counts as IDCANCEL.
  int result = d->ended ? d->result : IDCANCEL;
  // The owner is enabled again before the dialog is destroyed.
  if (disable && IsWindow(top)) EnableWindow(top, TRUE);
  if (!d->dead && IsWindow(dialog)) DestroyWindow(dialog);
  if (disable && IsWindow(top) && IsWindowVisible(top) && GetActiveWindow() != top) SetForegroundWindow(top);
  return result;
}

}  // namespace

// WM_CREATE copies the pending state into a new table entry; a missing pending state fails
// creation with -1.
LRESULT DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* pending = create != nullptr ? static_cast<std::shared_ptr<Dialog>*>(create->lpCreateParams) : nullptr;
    if (pending == nullptr || *pending == nullptr) return -1;
    std::shared_ptr<Dialog> d = Dialogs().Create(dialog);
    *d = **pending;
    return 0;
  }
  // Messages before WM_CREATE or after WM_DESTROY's erase get only DefWindowProcW.
  std::shared_ptr<Dialog> d = Dialogs().Find(dialog);
  if (d == nullptr) return DefWindowProcW(dialog, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // The procedure sees WM_DESTROY only once it has had WM_INITDIALOG.
    if (d->initialised && d->proc != nullptr) d->proc(dialog, message, wParam, lParam);
    Dialogs().Erase(dialog);
    // d still holds the state after Erase, so the font and bitmaps are read here.
    if (d->ownsFont) DeleteObject(d->font);
    for (HBITMAP b : d->bitmaps) DeleteObject(b);
    return 0;
  }
  if (d->initialised && d->proc != nullptr) {
    BOOL handled = d->proc(dialog, message, wParam, lParam);
    // A dialog marked dead during the procedure gets its raw return and no default handling.
    if (d->dead) return handled;
    if (handled) {
      // These two return the procedure's own value (focus choice, brush). Other handled messages
      // return what it stored in DWL_MSGRESULT.
      if (message == WM_INITDIALOG || message == WM_CTLCOLORSTATIC) return handled;
      return GetWindowLongW(dialog, DWL_MSGRESULT);
    }
  }
  return DefDialog(dialog, d, message, wParam, lParam);
}

}  // namespace controls

using namespace controls;

int DialogBoxIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner,
                            DLGPROC procedure, LPARAM param) {
  DialogTemplate t;
  // A template in memory has no known length, so no bound is set; a bad template gives -1.
  if (!ReadTemplate(dialogTemplate, SIZE_MAX, &t)) return -1;
  return RunModal(instance, t, owner, procedure, param);
}

int DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  HRSRC found = FindResourceW(instance, templateName, RT_DIALOG);
  if (found == nullptr) return -1;
  const void* bytes = LockResource(LoadResource(instance, found));
  DialogTemplate t;
  // The resource's size bounds the template; a missing or unlockable resource gives -1.
  if (!ReadTemplate(static_cast<const DLGTEMPLATE*>(bytes), SizeofResource(instance, found), &t)) return -1;
  return RunModal(instance, t, owner, procedure, param);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner,
                                DLGPROC procedure, LPARAM param) {
  DialogTemplate t;
  if (!ReadTemplate(dialogTemplate, SIZE_MAX, &t)) return nullptr;
  // Modeless: nothing runs a loop, and the window or null comes back at once.
  return CreateFromTemplate(instance, t, owner, procedure, param);
}

BOOL EndDialog(HWND dialog, int result) {
  // Only records the end; RunModal's loop reads it and destroys the window.
  std::shared_ptr<Dialog> d = Dialogs().Find(dialog);
  if (d == nullptr) return FALSE;
  d->ended = true;
  d->result = result;
  // Wakes the dialog's loop when this came from outside a dispatched message.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  if (!IsWindow(dialog)) return nullptr;
  for (HWND w : Children(dialog))
    if ((GetWindowLongW(w, GWL_ID) & 0xFFFF) == (id & 0xFFFF)) return w;
  return nullptr;
}

// 0 for a window that no longer exists.
int GetDlgCtrlID(HWND control) { return IsWindow(control) ? GetWindowLongW(control, GWL_ID) : 0; }

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr && SetWindowTextW(item, text);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int capacity) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    // A missing item still empties the caller's buffer when it has room.
    if (text != nullptr && capacity > 0) text[0] = 0;
    return 0;
  }
  int n = GetWindowTextW(item, text, capacity);
  return n > 0 ? static_cast<UINT>(n) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Sets every direct child with an id in [first, last], whatever its class: checked when its id
// equals check, unchecked otherwise. Ids outside the range are untouched.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return FALSE;
  for (HWND w : Children(dialog)) {
    int id = GetDlgCtrlID(w);
    if (id >= first && id <= last)
      SendMessageW(w, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageW(item, message, wParam, lParam) : 0;
}

// Measured from the default font, not from any dialog's font. The low word is horizontal and the
// high word vertical.
LONG GetDialogBaseUnits(void) {
  POINT units = BaseUnitsOf(DefaultFont());
  return MAKELONG(units.x, units.y);
}

// Converts in place with this dialog's own units. For example, units {8, 16} turn {2, 4, 6, 8}
// into {4, 8, 12, 16}.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (rect == nullptr) return FALSE;
  std::shared_ptr<Dialog> d = Dialogs().Find(dialog);
  if (d == nullptr) return FALSE;
  *rect = ToPixels(d->units, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  return TRUE;
}
