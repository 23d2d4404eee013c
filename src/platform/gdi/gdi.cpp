// Drawing objects and device contexts. Handles are numbers looked up in a
// table, never addresses: a stale or foreign handle is simply not found.
#include <algorithm>
#include <cstring>
#include <utility>
#include <unordered_map>

#include "platform/gdi/bitmap_resource.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/resource.h"
#include "platform/gdi/screen.h"

namespace gdi {
namespace {

// Sizes the stock table so that it can be indexed by every stock constant up to SYSTEM_FONT; slots
// that MakeStockObjects never fills stay null, and GetStockObject then answers nullptr for them.
constexpr int kStockCount = SYSTEM_FONT + 1;
// Larger bitmaps are refused rather than risk running the process out of memory.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

// Owns every drawing object and context. Objects and contexts draw their handles from the one
// counter `next`, which starts at 0x10000 and only ever grows by 0x10, so no handle is null, none
// is reused, and a context handle never equals an object handle.
struct Table {
  std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
  std::unordered_map<uintptr_t, std::unique_ptr<DeviceContext>> dcs;
  // Reverse map from object to handle, so HandleOf and Free find a handle without searching
  // `objects`.
  std::unordered_map<const Object*, uintptr_t> handles;
  uintptr_t next = 0x10000;
  Object* stock[kStockCount] = {};
  Object* defaultBitmap = nullptr;
};

// Registers the object through AddObject so that it gets an ordinary handle; the table keeps
// ownership, and the returned pointer is only a borrowed view.
Object* MakeStock(Kind kind, int style, COLORREF colour) {
  auto o = std::make_unique<Object>();
  o->kind = kind;
  o->stock = true;
  o->style = style;
  o->colour = colour;
  Object* raw = o.get();
  AddObject(std::move(o));
  return raw;
}

// Never destroyed: fonts in the table hold FreeType faces, and nothing may
// outlive the library at exit.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

// Runs on every Objects() call but builds the stock objects only once. defaultBitmap is set last,
// so it serves as the done flag. MakeStock goes through AddObject and TheTable, not Objects, so
// this never recurses.
void MakeStockObjects() {
  Table& t = TheTable();
  if (t.defaultBitmap != nullptr) return;
  t.stock[WHITE_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, RGB(255, 255, 255));
  t.stock[LTGRAY_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, RGB(192, 192, 192));
  t.stock[GRAY_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, RGB(128, 128, 128));
  t.stock[DKGRAY_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, RGB(64, 64, 64));
  t.stock[BLACK_BRUSH] = MakeStock(Kind::Brush, BS_SOLID, RGB(0, 0, 0));
  t.stock[NULL_BRUSH] = MakeStock(Kind::Brush, BS_NULL, 0);
  t.stock[WHITE_PEN] = MakeStock(Kind::Pen, PS_SOLID, RGB(255, 255, 255));
  t.stock[BLACK_PEN] = MakeStock(Kind::Pen, PS_SOLID, RGB(0, 0, 0));
  t.stock[NULL_PEN] = MakeStock(Kind::Pen, PS_NULL, 0);
  // The stock font starts with only a normal weight; InstanceOf opens its face later, on first
  // use.
  Object* font = MakeStock(Kind::Font, 0, 0);
  font->logfont.lfWeight = FW_NORMAL;
  t.stock[SYSTEM_FONT] = font;
  // A fresh memory context holds a one-pixel, one-bit bitmap, black.
  Object* bitmap = MakeStock(Kind::Bitmap, 0, 0);
  bitmap->bitmap.width = bitmap->bitmap.height = 1;
  bitmap->bitmap.pixels.assign(1, 0);
  bitmap->bitsPixel = 1;
  t.defaultBitmap = bitmap;
}

// The entry point for lookups, so that the stock objects exist before any handle is searched for
// or any context is made.
Table& Objects() {
  MakeStockObjects();
  return TheTable();
}

// Destroys an object by erasing its owning entry. A pointer that is no longer in the table is
// ignored. The handle is copied out first because the iterator is no longer valid after the erase.
void Free(Object* o) {
  Table& t = TheTable();
  auto h = t.handles.find(o);
  if (h == t.handles.end()) return;
  uintptr_t handle = h->second;
  t.handles.erase(h);
  t.objects.erase(handle);
}

// `selections` counts context slots that hold the object. LetGo frees the object only once
// DeleteObject has marked it and the last holder lets go. For example, a brush in two contexts is
// marked by DeleteObject, drops to 1 at the first DeleteDC and is freed at the second. Null is
// accepted because a screen context's bitmap slot is null.
void Hold(Object* o) { ++o->selections; }
void LetGo(Object* o) {
  if (o == nullptr) return;
  --o->selections;
  if (o->deleted && o->selections == 0) Free(o);
}

// Returns the slot by reference so that SelectObject can swap it in place; Kind::Bitmap falls
// through to the bitmap slot.
Object*& SlotOf(DeviceContext& dc, Kind kind) {
  switch (kind) {
    case Kind::Pen: return dc.pen;
    case Kind::Brush: return dc.brush;
    case Kind::Font: return dc.font;
    case Kind::Bitmap: break;
  }
  return dc.bitmap;
}

HBITMAP AddBitmap(int width, int height, int bitsPixel, std::vector<uint32_t> pixels) {
  auto o = std::make_unique<Object>();
  o->kind = Kind::Bitmap;
  o->bitmap.width = width;
  o->bitmap.height = height;
  o->bitmap.pixels = std::move(pixels);
  o->bitsPixel = bitsPixel;
  return AddObject(std::move(o));
}

// Bytes a row as the platform reports them: whole 16-bit words.
LONG WidthBytes(int width, int bitsPixel) {
  // The product is computed in 64 bits so that it cannot overflow. Example: 10 pixels at 1 bit
  // gives (10+15)/16*2 = 2 bytes; at 32 bits it gives (320+15)/16*2 = 40 bytes.
  return static_cast<LONG>((static_cast<int64_t>(width) * bitsPixel + 15) / 16 * 2);
}

// With a null `out` it answers the full record size, as a size query. With a size of zero or less
// it answers 0. Otherwise it copies and returns the smaller of the two sizes: asking 8 bytes of a
// 16-byte record copies 8 and returns 8.
int CopyOut(const void* record, int recordSize, int size, void* out) {
  if (out == nullptr) return recordSize;
  if (size <= 0) return 0;
  int n = std::min(size, recordSize);
  std::memcpy(out, record, static_cast<size_t>(n));
  return n;
}

}  // namespace

// Disjoint boxes give an inverted result, which Empty() reports. Example: {0,0,10,10} with
// {20,0,30,10} gives {20,0,10,10}, where left >= right.
Box Intersect(const Box& a, const Box& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

Box BoxOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

void Fill(const Target& target, const Box& device, uint32_t pixel) {
  // Clipping first keeps every write inside the buffer, since the clip lies inside it; the width
  // below is then positive.
  Box b = Intersect(device, target.clip);
  if (b.Empty()) return;
  size_t width = static_cast<size_t>(b.right - b.left);
  uint32_t* first = &target.At(b.left, b.top);
  std::fill(first, first + width, pixel);
  // The other rows are copies of the first: as fast, and where addresses are
  // checked (sanitizer builds) one check a row instead of one a pixel.
  for (int64_t y = b.top + 1; y < b.bottom; ++y) std::memcpy(&target.At(b.left, y), first, width * sizeof *first);
}

// Takes ownership and registers the object both ways. It uses TheTable rather than Objects, which
// lets MakeStockObjects call it while the stock objects are still being built.
HGDIOBJ AddObject(std::unique_ptr<Object> object) {
  Table& t = TheTable();
  uintptr_t handle = t.next;
  t.next += 0x10;
  t.handles[object.get()] = handle;
  t.objects[handle] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(handle);
}

// A null object answers a null handle, as for an empty bitmap slot in a screen context.
HGDIOBJ HandleOf(const Object* object) {
  if (object == nullptr) return nullptr;
  Table& t = TheTable();
  auto it = t.handles.find(object);
  return it == t.handles.end() ? nullptr : reinterpret_cast<HGDIOBJ>(it->second);
}

Object* FindObject(HGDIOBJ handle) {
  Table& t = Objects();
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  // Objects marked deleted but still selected are hidden. So a second DeleteObject answers FALSE,
  // and a marked object cannot be selected again.
  if (it == t.objects.end() || it->second->deleted) return nullptr;
  return it->second.get();
}

DeviceContext* FindDC(HDC dc) {
  Table& t = Objects();
  auto it = t.dcs.find(reinterpret_cast<uintptr_t>(dc));
  return it == t.dcs.end() ? nullptr : it->second.get();
}

// Every new context starts with the black pen, the white brush and the system font; memory
// contexts also get the shared 1x1 bitmap and screen contexts none. Each object is held so that
// DeleteDC can let go of the same four.
HDC AddDC(std::unique_ptr<DeviceContext> dc) {
  Table& t = Objects();
  dc->pen = t.stock[BLACK_PEN];
  dc->brush = t.stock[WHITE_BRUSH];
  dc->font = t.stock[SYSTEM_FONT];
  dc->bitmap = dc->memory ? t.defaultBitmap : nullptr;
  for (Object* o : {dc->pen, dc->brush, dc->font, dc->bitmap})
    if (o != nullptr) Hold(o);
  uintptr_t handle = t.next;
  t.next += 0x10;
  t.dcs[handle] = std::move(dc);
  return reinterpret_cast<HDC>(handle);
}

// A memory context draws into its selected bitmap, with its origin at the top-left and the whole
// bitmap as the clip. It answers false when that bitmap has no area. The bitmap slot is never null
// here, because AddDC fills it and SelectObject puts in only found objects.
bool Resolve(const DeviceContext& dc, Target* target) {
  if (!dc.memory) return ResolveScreen(dc, target);
  PixelBuffer& b = dc.bitmap->bitmap;
  target->pixels = b.pixels.data();
  target->stride = b.width;
  target->originX = target->originY = 0;
  target->clip = {0, 0, b.width, b.height};
  return !target->clip.Empty();
}

FontInstance& InstanceOf(Object& font) {
  // Opens the face once and keeps it in the object. The logfont is passed by address as well, so
  // what GetObjectW later reports may be what OpenFont left there.
  if (!font.font) font.font = OpenFont(font.logfont, &font.logfont);
  return *font.font;
}

FontInstance& FontOf(DeviceContext& dc) { return InstanceOf(*dc.font); }

}  // namespace gdi

using gdi::DeviceContext;
using gdi::Kind;
using gdi::Object;

HDC CreateCompatibleDC(HDC dc) {
  // A null `dc` is accepted; an unknown non-null one is refused.
  if (dc != nullptr && gdi::FindDC(dc) == nullptr) return nullptr;
  auto memory = std::make_unique<DeviceContext>();
  memory->memory = true;
  return gdi::AddDC(std::move(memory));
}

BOOL DeleteDC(HDC dc) {
  DeviceContext* d = gdi::FindDC(dc);
  if (d == nullptr) return FALSE;
  // The contexts's objects are let go of while the context still exists, since erasing it destroys
  // the pointers. A deleted object is freed here if this context was its last holder.
  for (Object* o : {d->pen, d->brush, d->font, d->bitmap}) gdi::LetGo(o);
  gdi::TheTable().dcs.erase(reinterpret_cast<uintptr_t>(dc));
  return TRUE;
}

// Reports fixed answers except the screen size. An unknown index answers 0, as does an unknown
// context.
int GetDeviceCaps(HDC dc, int index) {
  if (gdi::FindDC(dc) == nullptr) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case HORZRES: return ScreenWidth();
    case VERTRES: return ScreenHeight();
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* d = gdi::FindDC(dc);
  Object* o = gdi::FindObject(object);
  if (d == nullptr || o == nullptr) return nullptr;
  if (o->kind == Kind::Bitmap) {
    // Screen contexts have no bitmap slot to fill.
    if (!d->memory) return nullptr;
    // A bitmap is in one context at a time; the stock one may be in many.
    if (o != d->bitmap && !o->stock && o->selections > 0) return nullptr;
  }
  Object*& slot = gdi::SlotOf(*d, o->kind);
  Object* previous = slot;
  // The old handle is taken before LetGo, because LetGo may free a deleted previous object and its
  // handle would then no longer be found. Holding the new object before letting go of the old
  // keeps the count above zero when the same object is selected again.
  HGDIOBJ result = gdi::HandleOf(previous);
  gdi::Hold(o);
  slot = o;
  gdi::LetGo(previous);
  return result;
}

BOOL DeleteObject(HGDIOBJ object) {
  Object* o = gdi::FindObject(object);
  if (o == nullptr) return FALSE;
  // Stock objects are never freed, yet deleting one still answers TRUE.
  if (o->stock) return TRUE;
  if (o->selections > 0) o->deleted = true;
  else gdi::Free(o);
  return TRUE;
}

HGDIOBJ GetStockObject(int which) {
  if (which < 0 || which >= gdi::kStockCount) return nullptr;
  return gdi::HandleOf(gdi::Objects().stock[which]);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  // Only solid and null pens are accepted. A negative width becomes 0, and the colour keeps only
  // its low 24 bits.
  if (style != PS_SOLID && style != PS_NULL) return nullptr;
  auto o = std::make_unique<Object>();
  o->kind = Kind::Pen;
  o->style = style;
  o->width = std::max(width, 0);
  o->colour = colour & 0xFFFFFF;
  return gdi::AddObject(std::move(o));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto o = std::make_unique<Object>();
  o->kind = Kind::Brush;
  o->style = BS_SOLID;
  o->colour = colour & 0xFFFFFF;
  return gdi::AddObject(std::move(o));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (gdi::FindDC(dc) == nullptr || width < 0 || height < 0) return nullptr;
  // A zero side gives a 1x1, 1-bit black bitmap like the default one. The pixel count is checked
  // in 64 bits before allocating: 8192 x 8192 is exactly 2^26 and allowed, while 8193 x 8192 is
  // refused.
  if (width == 0 || height == 0) return gdi::AddBitmap(1, 1, 1, std::vector<uint32_t>(1, 0));
  if (static_cast<int64_t>(width) * height > gdi::kMaxBitmapPixels) return nullptr;
  return gdi::AddBitmap(width, height, 32,
                        std::vector<uint32_t>(static_cast<size_t>(width) * height, 0));
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_BITMAP);
  if (found == nullptr) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
  IndexedBitmap decoded;
  std::string error;
  if (!DecodeBitmapResource(bytes, SizeofResource(instance, found), &decoded, &error)) return nullptr;
  std::vector<uint32_t> pixels(decoded.indices.size());
  // Expands each palette index into its palette entry. The decoded bit depth is kept so that
  // GetObjectW reports it.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = decoded.palette[decoded.indices[i]];
  return gdi::AddBitmap(decoded.width, decoded.height, decoded.bitsPixel, std::move(pixels));
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  Object* o = gdi::FindObject(object);
  if (o == nullptr) return 0;
  switch (o->kind) {
    case Kind::Pen: {
      LOGPEN pen{static_cast<UINT>(o->style), {o->width, 0}, o->colour};
      return gdi::CopyOut(&pen, sizeof pen, size, out);
    }
    case Kind::Brush: {
      LOGBRUSH brush{static_cast<UINT>(o->style), o->colour, 0};
      return gdi::CopyOut(&brush, sizeof brush, size, out);
    }
    case Kind::Font: {
      gdi::InstanceOf(*o);  // the stock font learns its face
      return gdi::CopyOut(&o->logfont, sizeof o->logfont, size, out);
    }
    case Kind::Bitmap: {
      BITMAP b{0,
               o->bitmap.width,
               o->bitmap.height,
               gdi::WidthBytes(o->bitmap.width, o->bitsPixel),
               1,
               static_cast<WORD>(o->bitsPixel),
               nullptr};
      return gdi::CopyOut(&b, sizeof b, size, out);
    }
  }
  return 0;
}

// The Kind values equal the OBJ_ constants, so the cast gives the object type; an unknown handle
// gives 0.
DWORD GetObjectType(HGDIOBJ object) {
  Object* o = gdi::FindObject(object);
  return o == nullptr ? 0 : static_cast<DWORD>(o->kind);
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  DeviceContext* d = gdi::FindDC(dc);
  if (d == nullptr) return nullptr;
  switch (kind) {
    case OBJ_PEN: return gdi::HandleOf(d->pen);
    case OBJ_BRUSH: return gdi::HandleOf(d->brush);
    case OBJ_FONT: return gdi::HandleOf(d->font);
    case OBJ_BITMAP: return gdi::HandleOf(d->bitmap);
    default: return nullptr;
  }
}

namespace {

// The state calls: each sets or reads one field of the context, and answers
// `failed` for what is not a context.
template <class T>
T SetState(HDC dc, T DeviceContext::*field, T value, T failed) {
  DeviceContext* d = gdi::FindDC(dc);
  // std::exchange stores the new value and returns the old one in one step.
  return d == nullptr ? failed : std::exchange(d->*field, value);
}

template <class T>
T GetState(HDC dc, T DeviceContext::*field, T failed) {
  DeviceContext* d = gdi::FindDC(dc);
  return d == nullptr ? failed : d->*field;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return SetState(dc, &DeviceContext::textColour, colour & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return GetState(dc, &DeviceContext::textColour, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return SetState(dc, &DeviceContext::bkColour, colour & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return GetState(dc, &DeviceContext::bkColour, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
  // An unknown mode answers 0 and leaves the context unchanged.
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return SetState(dc, &DeviceContext::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return GetState(dc, &DeviceContext::bkMode, 0); }
