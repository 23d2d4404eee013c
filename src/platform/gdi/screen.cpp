// The framebuffer and the contexts that draw into it.
#include "platform/gdi/screen.h"

#include "platform/gdi/gdi_internal.h"
#include "platform/testing.h"

namespace {

// The one framebuffer with its pixels, a counter that ScreenResize and every resolved screen
// context raise, and the window system's area callback.
struct Screen {
  gdi::PixelBuffer buffer;
  uint64_t changes = 0;
  WindowAreaProc windowArea = nullptr;
};

Screen& TheScreen() {
  // Allocated on first use and never deleted, so calls made while static objects are being
  // destroyed still find a screen.
  static Screen* screen = [] {
    auto* s = new Screen;
    // The screen starts at 240 x 320 and white.
    s->buffer.width = 240;
    s->buffer.height = 320;
    s->buffer.pixels.assign(240 * 320, 0xFFFFFF);
    return s;
  }();
  return *screen;
}

// A clip over the whole 32-bit range sets no limit of its own. ResolveScreen still cuts it to the
// context's area and to the screen.
RECT Everything() { return {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}; }

}  // namespace

int ScreenWidth() { return TheScreen().buffer.width; }
int ScreenHeight() { return TheScreen().buffer.height; }
uint32_t* ScreenPixels() { return TheScreen().buffer.pixels.data(); }
uint64_t ScreenChanges() { return TheScreen().changes; }

bool ScreenResize(int width, int height) {
  // Contexts' areas are left as they are. Each draw cuts them again to the new bounds in
  // ResolveScreen.
  if (width < 1 || height < 1 || width > 8192 || height > 8192) return false;
  gdi::PixelBuffer& b = TheScreen().buffer;
  b.width = width;
  b.height = height;
  // The sizes are widened before multiplying. Assigning may move the vector's storage, so a
  // pointer taken from ScreenPixels before the resize should not be used after it.
  b.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFF);
  ++TheScreen().changes;
  return true;
}

HDC CreateScreenDC(const RECT& area, const RECT* clip) {
  auto dc = std::make_unique<gdi::DeviceContext>();
  dc->area = area;
  // With no clip given, only the area and the screen limit drawing.
  dc->clip = clip != nullptr ? *clip : Everything();
  return gdi::AddDC(std::move(dc));
}

BOOL SetScreenDCArea(HDC dc, const RECT& area, const RECT* clip) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  // Memory contexts are refused, and only screen contexts can be moved.
  if (d == nullptr || d->memory) return FALSE;
  d->area = area;
  d->clip = clip != nullptr ? *clip : Everything();
  return TRUE;
}

void SetWindowAreaProc(WindowAreaProc proc) { TheScreen().windowArea = proc; }

HDC GetDC(HWND window) {
  // With no window the context covers the whole screen at its current size.
  RECT area{0, 0, ScreenWidth(), ScreenHeight()};
  RECT clip = Everything();
  if (window != nullptr) {
    WindowAreaProc proc = TheScreen().windowArea;
    if (proc == nullptr || !proc(window, &area, &clip)) return nullptr;
  }
  HDC dc = CreateScreenDC(area, &clip);
  // The window is recorded so that ResolveScreen asks the area callback again at every draw.
  if (gdi::DeviceContext* d = gdi::FindDC(dc)) d->window = window;
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  // Memory contexts are not released here, and the result is 1 or 0.
  if (d == nullptr || d->memory) return 0;
  return DeleteDC(dc) ? 1 : 0;
}

namespace gdi {

bool ResolveScreen(const DeviceContext& dc, Target* target) {
  Screen& s = TheScreen();
  Box bounds{0, 0, s.buffer.width, s.buffer.height};
  // A window's context follows its window as it moves, is covered or goes.
  RECT area = dc.area, clip = dc.clip;
  if (dc.window != nullptr && (s.windowArea == nullptr || !s.windowArea(dc.window, &area, &clip))) return false;
  target->pixels = s.buffer.pixels.data();
  target->stride = s.buffer.width;
  target->originX = area.left;
  target->originY = area.top;
  // For example, on a 240 x 320 screen with area {200,300,400,500} and no clip, the clip box is
  // {200,300,240,320}, and logical (0,0) lands on screen pixel (200,300).
  target->clip = Intersect(Intersect(bounds, BoxOf(area)), BoxOf(clip));
  // The counter rises before any drawing, even when the clip turns out empty.
  ++s.changes;
  return !target->clip.Empty();
}

}  // namespace gdi

COLORREF TestScreenPixel(int x, int y) {
  const gdi::PixelBuffer& b = TheScreen().buffer;
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return CLR_INVALID;
  // The pixels are row-major: (10,2) on a 240-wide screen is index 2*240+10 = 490.
  return gdi::ToColour(b.pixels[static_cast<size_t>(y) * b.width + x]);
}

int TestScreenWidth() { return ScreenWidth(); }
int TestScreenHeight() { return ScreenHeight(); }
