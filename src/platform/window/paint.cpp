// Painting: update rectangles, WM_PAINT, the non-client parts (border,
// caption with its title and OK button, the vertical scroll bar) and the
// screen's consistency. Windows share the one screen and a context has one
// clip rectangle, so a window that draws marks what lies above it for
// painting again, and uncovered screen is painted back to front.
#include <algorithm>
#include <functional>

#include "platform/gdi/screen.h"
#include "platform/window/core.h"
#include "platform/window/shared.h"

namespace win {
namespace {

// Tracks what needs repainting and paints it. Each window keeps one update rectangle in client
// coordinates, grown by union, plus flags for a pending erase and a dirty frame; the desktop keeps
// one dirty screen rectangle. PaintOrder lists windows back to front, parents before their
// children. Drawing through a screen DC marks each later, overlapping window in that list through
// DrewOn and MarkScreenPart, so those windows paint again over it. NextPaint and PaintWhere flush
// the desktop first, then paint dirty frames and hand out WM_PAINT in that order, and BeginPaint
// takes and clears the update.
void AddTree(HWND h, std::vector<HWND>* out) {
  out->push_back(h);
  Window* w = Find(h);
  if (w == nullptr) return;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) AddTree(*it, out);
}

RECT ScreenRect() { return {0, 0, ScreenWidth(), ScreenHeight()}; }

// Makes and frees a brush on each call, so no brush outlives the fill.
void FillColour(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Draws a one-pixel outline just inside r as four strips. For example, r (0,0,10,5) gives rows y=0
// and y=4 and columns x=0 and x=9. An empty r draws nothing.
void FrameColour(HDC dc, const RECT& r, COLORREF colour) {
  if (Empty(r)) return;
  FillColour(dc, {r.left, r.top, r.right, r.top + 1}, colour);
  FillColour(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
  FillColour(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
  FillColour(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

// Coordinates are relative to the window's top-left, which matches the DC that PaintFrame makes.
// The caption sits inside the one-pixel border when there is one and has a navy line along its
// bottom.
void DrawCaption(HDC dc, const Window& w) {
  LONG width = w.rect.right - w.rect.left;
  LONG b = (w.style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
  RECT bar{b, b, width - b, b + kCaptionHeight};
  FillColour(dc, bar, RGB(255, 255, 255));
  FillColour(dc, {bar.left, bar.bottom - 1, bar.right, bar.bottom}, kNavy);
  RECT ok = OkButton(w);
  HGDIOBJ oldFont = SelectObject(dc, BoldFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kNavy);
  // The title stops 4 pixels short of the OK button, or of the bar's end when OkButton gives an
  // empty rectangle, and it keeps clear of the navy bottom line.
  RECT title{bar.left + 4, bar.top, Empty(ok) ? bar.right - 4 : ok.left - 4, bar.bottom - 1};
  DrawTextW(dc, w.text.c_str(), static_cast<int>(w.text.size()), &title,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (!Empty(ok)) {
    // A pressed button is drawn inverted: highlight fill with white text, instead of white fill
    // with navy text.
    FillColour(dc, ok, w.okPressed ? kHighlight : RGB(255, 255, 255));
    FrameColour(dc, ok, kNavy);
    SetTextColor(dc, w.okPressed ? RGB(255, 255, 255) : kNavy);
    DrawTextW(dc, u"ok", 2, &ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

void FlushDesktop() {
  Core& c = TheCore();
  // The dirty rectangle is cleared before painting. The fill covers the whole screen, but the DC's
  // clip limits it to the dirty part. This runs before any window paints, so windows then cover
  // the desktop colour.
  RECT dirty = Intersect(c.desktopDirty, ScreenRect());
  c.desktopDirty = {};
  if (Empty(dirty)) return;
  HDC dc = CreateScreenDC(ScreenRect(), &dirty);
  FillColour(dc, ScreenRect(), kDesktop);
  DeleteDC(dc);
}

// The update stays a single rectangle, so a second area widens it to the bounding box: (0,0,10,10)
// and (20,20,30,30) give (0,0,30,30). Empty areas change nothing, and a pending erase stays set
// until something clears it.
void AddUpdate(Window& w, const RECT& clientRect, bool erase) {
  if (Empty(clientRect)) return;
  w.update = Union(w.update, clientRect);
  if (erase) w.erase = true;
}

// The part of a screen rectangle that falls in a window: its frame is marked
// and the client part joins the update rectangle.
void MarkScreenPart(Window& w, const RECT& screen) {
  // The frame is marked whenever any visible part of the window overlaps, even when the client
  // part is not hit.
  RECT all = VisiblePart(w, false);
  if (Empty(Intersect(all, screen))) return;
  w.frameDirty = true;
  RECT client = Intersect(VisiblePart(w, true), screen);
  if (Empty(client)) return;
  // Converts screen to client coordinates: with the client at (10,40) on screen, the screen area
  // (20,50,30,60) becomes (10,10,20,20).
  RECT origin = ClientOnScreen(w);
  AddUpdate(w, Offset(client, -origin.left, -origin.top), true);
}

// Paints every pending frame and client area of the windows chosen, in
// painting order, sending WM_PAINT itself.
void PaintWhere(const std::function<bool(HWND)>& chosen) {
  FlushDesktop();
  for (HWND h : PaintOrder()) {
    if (!chosen(h)) continue;
    Window* w = Find(h);
    if (w == nullptr || !Shown(*w)) continue;
    if (w->frameDirty) PaintFrame(h);
    // The window is looked up again after each call out, because painting the frame or handling
    // WM_PAINT may destroy it.
    if ((w = Find(h)) == nullptr || Empty(w->update)) continue;
    // If the handler never called BeginPaint, the counter is unchanged and the update is dropped
    // here. A handler that ignores WM_PAINT therefore does not get it again on every pass.
    unsigned before = w->beginPaints;
    Send(h, WM_PAINT, 0, 0);
    if ((w = Find(h)) != nullptr && w->beginPaints == before) {
      w->update = {};
      w->erase = false;
    }
  }
}

}  // namespace

HFONT BoldFont() {
  // Built once on first use and kept for the program's life. The zeroed LOGFONTW leaves height and
  // face at their defaults.
  static HFONT font = [] {
    LOGFONTW lf{};
    lf.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&lf);
  }();
  return font;
}

// topLevels is walked from its end. Each tree adds the parent before its children, which are also
// walked from the end, so the list's first entries are the ones furthest back.
std::vector<HWND> PaintOrder() {
  std::vector<HWND> order;
  const std::vector<HWND>& tops = TheCore().topLevels;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) AddTree(*it, &order);
  return order;
}

// Marks the whole client area, sized from ClientInWindow, in client coordinates. With tree set,
// every descendant is marked as well.
void InvalidateAll(Window& w, bool tree) {
  w.frameDirty = true;
  RECT c = ClientInWindow(w);
  AddUpdate(w, {0, 0, c.right - c.left, c.bottom - c.top}, true);
  if (!tree) return;
  for (HWND k : w.children)
    if (Window* child = Find(k)) InvalidateAll(*child, true);
}

void Expose(const RECT& screen) {
  if (Empty(screen)) return;
  Core& c = TheCore();
  // Uncovered screen goes both into the desktop's dirty rectangle and into each shown window it
  // overlaps, so everything under it paints again.
  c.desktopDirty = Union(c.desktopDirty, screen);
  for (HWND h : PaintOrder())
    if (Window* w = Find(h); w != nullptr && Shown(*w)) MarkScreenPart(*w, screen);
}

// Marks each shown window after h in paint order, meaning those drawn above it, that overlaps the
// drawn area. With descendants false, windows within h are skipped. If h is not in the tree,
// nothing is marked.
void DrewOn(HWND h, const RECT& screen, bool descendants) {
  if (Empty(screen)) return;
  std::vector<HWND> order = PaintOrder();
  auto it = std::find(order.begin(), order.end(), h);
  if (it == order.end()) return;
  for (++it; it != order.end(); ++it) {
    Window* w = Find(*it);
    if (w == nullptr || !Shown(*w) || (!descendants && IsWithin(*it, h))) continue;
    MarkScreenPart(*w, screen);
  }
}

// Finds the first window in paint order with a pending update and fills in a WM_PAINT for it,
// clearing nothing. Dirty frames passed on the way are painted. A filter limits the search to
// windows that IsWithin accepts for it.
bool NextPaint(HWND filter, MSG* message) {
  FlushDesktop();
  for (HWND h : PaintOrder()) {
    if (filter != nullptr && !IsWithin(h, filter)) continue;
    Window* w = Find(h);
    if (w == nullptr || !Shown(*w)) continue;
    if (w->frameDirty) PaintFrame(h);
    if ((w = Find(h)) == nullptr || Empty(w->update)) continue;
    *message = MSG{h, WM_PAINT, 0, 0, GetTickCount(), {}};
    return true;
  }
  return false;
}

void PaintFrame(HWND h) {
  Window* w = Find(h);
  if (w == nullptr) return;
  // The flag is cleared first, so a window with nothing visible or no frame parts is not looked at
  // again until something marks it.
  w->frameDirty = false;
  RECT clip = VisiblePart(*w, false);
  if (Empty(clip)) return;
  RECT win = WindowOnScreen(*w);
  RECT local{0, 0, win.right - win.left, win.bottom - win.top};
  bool border = (w->style & (WS_BORDER | WS_DLGFRAME)) != 0;
  bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
  RECT bar = VerticalBar(*w);
  // With no border, caption, vertical bar or client edge, there is nothing to draw.
  if (!border && !caption && Empty(bar) && !(w->exStyle & WS_EX_CLIENTEDGE)) return;
  HDC dc = CreateScreenDC(win, &clip);
  if (dc == nullptr) return;
  RECT inner = local;
  if (border) {
    FrameColour(dc, inner, RGB(0, 0, 0));
    // Later parts draw inside the border, one pixel in on each side.
    inner = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    // The client edge is two pixels wide: a grey outline with a light grey one inside it.
    FrameColour(dc, inner, RGB(128, 128, 128));
    FrameColour(dc, {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1}, RGB(192, 192, 192));
  }
  if (caption) DrawCaption(dc, *w);
  SCROLLINFO info = w->bar;
  // Windows above this one are marked before the bar is drawn, leaving h's own descendants alone.
  // The bar is then filled grey and handed to PaintWindowScrollBar with a copy of the scroll
  // state.
  DrewOn(h, clip, false);
  if (!Empty(bar)) {
    FillColour(dc, bar, RGB(216, 216, 216));
    PaintWindowScrollBar(h, dc, &bar, &info);
  }
  DeleteDC(dc);
}

void PaintPending(HWND h, bool tree) {
  PaintWhere([h, tree](HWND k) { return k == h || (tree && IsWithin(k, h)); });
}

// Returns the client rectangle and its visible part in screen coordinates. It treats the caller as
// about to draw there, so windows above it, h's descendants included, are marked for repainting.
bool WindowArea(HWND h, RECT* area, RECT* clip) {
  Window* w = Find(h);
  if (w == nullptr) return false;
  *area = ClientOnScreen(*w);
  *clip = VisiblePart(*w, true);
  DrewOn(h, *clip, true);
  return true;
}

}  // namespace win

using namespace win;

// A null window exposes the whole screen, desktop included. Otherwise rect is in client
// coordinates and is cut to the client size; a null rect means the whole client area.
BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
  if (h == nullptr) {
    Expose(ScreenRect());
    return TRUE;
  }
  Window* w = Find(h);
  if (w == nullptr) return FALSE;
  RECT c = ClientInWindow(*w);
  RECT all{0, 0, c.right - c.left, c.bottom - c.top};
  AddUpdate(*w, rect != nullptr ? Intersect(*rect, all) : all, erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
  Window* w = Find(h);
  if (w == nullptr) return FALSE;
  if (rect == nullptr) {
    w->update = {};
    w->erase = false;
    return TRUE;
  }
  // Only a rectangle that spans the update's full width or height and reaches one of its edges
  // shrinks it. For example, update (0,0,100,50) cut by (0,0,100,20) becomes (0,20,100,50), while
  // a hole in the middle leaves the update as it was.
  RECT u = w->update;
  const RECT& r = *rect;
  // The update stays one rectangle: only a cut that leaves a rectangle shrinks it.
  if (r.left <= u.left && r.right >= u.right) {
    if (r.top <= u.top && r.bottom >= u.bottom) u = {};
    else if (r.top <= u.top && r.bottom > u.top) u.top = r.bottom;
    else if (r.bottom >= u.bottom && r.top < u.bottom) u.bottom = r.top;
  } else if (r.top <= u.top && r.bottom >= u.bottom) {
    if (r.left <= u.left && r.right > u.left) u.left = r.right;
    else if (r.right >= u.right && r.left < u.right) u.right = r.left;
  }
  // Once nothing is left, the pending erase is cleared too.
  w->update = Empty(u) ? RECT{} : u;
  if (Empty(u)) w->erase = false;
  return TRUE;
}

// The rectangle is written even when empty, and the update itself is never cleared here. With
// erase set and an erase pending, WM_ERASEBKGND is sent at once with a DC clipped to the visible
// part of the update.
BOOL GetUpdateRect(HWND h, RECT* rect, BOOL erase) {
  Window* w = Find(h);
  if (w == nullptr) return FALSE;
  RECT u = w->update;
  if (rect != nullptr) *rect = u;
  if (Empty(u)) return FALSE;
  if (erase && w->erase) {
    w->erase = false;
    RECT origin = ClientOnScreen(*w);
    RECT clip = Intersect(Offset(u, origin.left, origin.top), VisiblePart(*w, true));
    HDC dc = CreateScreenDC(origin, &clip);
    Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    DeleteDC(dc);
  }
  return TRUE;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* paint) {
  Window* w = Find(h);
  if (w == nullptr || paint == nullptr) return nullptr;
  if (w->frameDirty) PaintFrame(h);
  if ((w = Find(h)) == nullptr) return nullptr;
  // Counting this call tells PaintWhere that the handler took the update itself.
  ++w->beginPaints;
  RECT u = w->update;
  bool erase = w->erase;
  // The update and erase flag are handed over and cleared. rcPaint stays in client coordinates and
  // is not cut to what is visible.
  w->update = {};
  w->erase = false;
  RECT origin = ClientOnScreen(*w);
  RECT clip = Intersect(Offset(u, origin.left, origin.top), VisiblePart(*w, true));
  HDC dc = CreateScreenDC(origin, &clip);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = u;
  paint->fErase = erase ? TRUE : FALSE;
  DrewOn(h, clip, true);
  // fErase ends TRUE when the handler returns 0 for WM_ERASEBKGND, leaving the erase to the
  // caller. With nothing visible the message is not sent, and fErase keeps the pending flag.
  if (erase && !Empty(clip)) paint->fErase = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  return dc;
}

// Only frees the DC; the window argument is unused.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint == nullptr || paint->hdc == nullptr) return FALSE;
  DeleteDC(paint->hdc);
  return TRUE;
}
