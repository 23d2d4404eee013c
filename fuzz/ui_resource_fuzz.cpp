// The bitmap, icon, string and accelerator resources on any bytes. Input:
// one byte that chooses the kind (its value modulo 4: bitmap, icon, string,
// accelerator table), then the resource. The decoder reads or refuses; what
// it reads writes back to the same bytes; and the platform call that loads
// such a resource from the program's pack loads exactly what was read, and
// uses it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi/bitmap_resource.h"
#include "platform/options.h"
#include "platform/resource.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "platform/window/ui_resources.h"

namespace {

// The one resource id: TestUseResources registers the bytes under it and each Load call asks for
// it, so the load finds exactly the bytes just decoded.
constexpr uint16_t kId = 7;

// Created once per process on first use; WM_COMMAND is answered with 0, so an accelerator that
// fires ends there.
HWND Target() {
  static HWND window = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      return m == WM_COMMAND ? 0 : DefWindowProcW(h, m, w, l);
    };
    wc.lpszClassName = u"FuzzAccelerators";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"FuzzAccelerators", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

// A 16 by 16 memory surface, made once and shared by every input as the draw target.
HDC Surface() {
  static HDC dc = [] {
    HDC memory = CreateCompatibleDC(nullptr);
    SelectObject(memory, CreateCompatibleBitmap(memory, 16, 16));
    return memory;
  }();
  return dc;
}

void Bitmap(const std::vector<uint8_t>& bytes) {
  IndexedBitmap decoded;
  std::string error;
  bool read = DecodeBitmapResource(bytes.data(), bytes.size(), &decoded, &error);
  HBITMAP loaded = LoadBitmapW(nullptr, MAKEINTRESOURCEW(kId));
  // The loader must agree with the decoder: a handle exactly when the bytes decoded, none when
  // they were refused.
  if (read != (loaded != nullptr)) std::abort();
  if (!read) return;
  std::vector<uint8_t> again;
  // Encoding what was decoded must give back the input byte for byte.
  if (!EncodeBitmapResource(decoded, &again, &error) || again != bytes) std::abort();
  BITMAP b{};
  if (GetObjectW(loaded, sizeof b, &b) != sizeof b || b.bmWidth != decoded.width || b.bmHeight != decoded.height)
    std::abort();
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(source, loaded);
  // The source origin sits 8 pixels in from the bottom right corner; a 20 by 10 bitmap is read
  // from (12, 2), and a 4 by 4 one from (-4, -4).
  BitBlt(Surface(), 0, 0, 16, 16, source, decoded.width - 8, decoded.height - 8, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(loaded);
}

void Icon(const std::vector<uint8_t>& bytes) {
  IconImage decoded;
  std::string error;
  bool read = DecodeIconResource(bytes.data(), bytes.size(), &decoded, &error);
  HICON loaded = LoadIconW(nullptr, MAKEINTRESOURCEW(kId));
  if (read != (loaded != nullptr)) std::abort();
  if (!read) return;
  std::vector<uint8_t> again;
  if (!EncodeIconResource(decoded, &again, &error) || again != bytes) std::abort();
  // Centres the icon on (4, 4): a 32 by 32 icon is drawn at (-12, -12).
  DrawIcon(Surface(), 4 - decoded.width / 2, 4 - decoded.height / 2, loaded);
  if (!DestroyIcon(loaded)) std::abort();
}

void String(const std::vector<uint8_t>& bytes) {
  std::u16string decoded;
  std::string error;
  bool read = DecodeStringResource(bytes.data(), bytes.size(), &decoded, &error);
  WCHAR text[16];
  // Room for 15 units and the closing zero; a refused string must leave n at 0 and the buffer
  // empty.
  int n = LoadStringW(nullptr, kId, text, 16);
  if (!read) {
    if (n != 0 || text[0] != 0) std::abort();
    return;
  }
  std::vector<uint8_t> again;
  if (!EncodeStringResource(decoded, &again, &error) || again != bytes) std::abort();
  // The copy is cut at 15 units and closed with a zero: a 20-unit string gives n 15 and text[15]
  // 0, a 3-unit one gives n 3.
  if (n != static_cast<int>(std::min<size_t>(decoded.size(), 15)) || decoded.compare(0, n, text, n) != 0 || text[n] != 0)
    std::abort();
  // With no room given, the platform hands out the string's own address.
  LPCWSTR own = nullptr;
  // Here the length must be the whole string's, not cut to 15.
  n = LoadStringW(nullptr, kId, reinterpret_cast<LPWSTR>(&own), 0);
  if (n != static_cast<int>(decoded.size()) || std::u16string(own, n) != decoded) std::abort();
}

void Accelerators(const std::vector<uint8_t>& bytes) {
  std::vector<AcceleratorEntry> decoded;
  std::string error;
  bool read = DecodeAcceleratorTable(bytes.data(), bytes.size(), &decoded, &error);
  HACCEL loaded = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(kId));
  if (read != (loaded != nullptr)) std::abort();
  if (!read) return;
  std::vector<uint8_t> again;
  if (!EncodeAcceleratorTable(decoded, &again, &error) || again != bytes) std::abort();
  // At most 8 entries are tried, each as its key: WM_KEYDOWN for virtual-key entries, otherwise
  // WM_CHAR.
  for (size_t i = 0; i < decoded.size() && i < 8; ++i) {
    MSG m{Target(), (decoded[i].flags & FVIRTKEY) ? static_cast<UINT>(WM_KEYDOWN) : static_cast<UINT>(WM_CHAR),
          decoded[i].key, 0, 0, {}};
    TranslateAcceleratorW(Target(), loaded, &m);
  }
  // The table must still be destroyable after the translations.
  if (!DestroyAcceleratorTable(loaded)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no kind byte.
  if (size < 1) return 0;
  static const uint16_t kTypes[4] = {2, 3, 6, 9};  // RT_BITMAP, RT_ICON, RT_STRING, RT_ACCELERATOR
  // For example, a first byte of 5 gives kind 1, an icon under type 3.
  int kind = data[0] % 4;
  std::vector<uint8_t> bytes(data + 1, data + size);
  // The rest of the input becomes the pack's only resource; failing to register it aborts.
  if (!TestUseResources({{kTypes[kind], kId, bytes}})) std::abort();
  switch (kind) {
    case 0: Bitmap(bytes); break;
    case 1: Icon(bytes); break;
    case 2: String(bytes); break;
    default: Accelerators(bytes); break;
  }
  return 0;
}
