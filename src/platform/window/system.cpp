// System information and the small resources: metrics, the version, the
// module's path, strings, icons and beeps.
#include <unistd.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/entry.h"
#include "platform/resource.h"
#include "platform/resource_store.h"
#include "platform/gdi/screen.h"
#include "platform/window/core.h"
#include "platform/window/testing.h"
#include "platform/window/ui_resources.h"
#include "platform/window/utf8.h"

namespace {

// Answers the system queries and serves the small resources a program asks for. These are fixed
// screen metrics, a version that defaults to 5.1 and can be set, the executable's path, string and
// icon resources, and a log of beeps. All changeable state lives in one System object that is
// never freed. Decoded icons are kept under handles counting up by 4 from nextIcon, and loading
// the same resource bytes again returns the live handle. Strings handed out by address are cached
// per resource pack generation, so their pointers stay valid until the pack changes.
struct System {
  int major = 5;
  int minor = 1;
  std::vector<UINT> beeps;
  std::unordered_map<uintptr_t, IconImage> icons;
  uintptr_t nextIcon = 0x60000;
  // Icons loaded from resources, by the resource's bytes: shared, as the
  // platform shares them, so that loading one again makes nothing new.
  std::vector<std::pair<std::vector<uint8_t>, uintptr_t>> loadedIcons;
  // Strings handed out by address (capacity 0) stay where they are while
  // their pack is in use; another pack may hold other text at the same place.
  std::map<std::pair<const uint8_t*, DWORD>, std::u16string> strings;
  uint64_t stringsPack = 0;
};

System& TheSystem() {
  static System* s = new System;
  return *s;
}

const IconImage* FindIcon(HICON icon) {
  auto& icons = TheSystem().icons;
  auto it = icons.find(reinterpret_cast<uintptr_t>(icon));
  return it == icons.end() ? nullptr : &it->second;
}

}  // namespace

void PlatformSetOsVersion(int major, int minor) {
  TheSystem().major = major;
  TheSystem().minor = minor;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return ScreenWidth();
    case SM_CYSCREEN: return ScreenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return win::kScrollWidth;
    case SM_CYCAPTION: return win::kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 1;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return win::kTaskbarHeight;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
  }
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) return FALSE;
  info->dwMajorVersion = static_cast<DWORD>(TheSystem().major);
  info->dwMinorVersion = static_cast<DWORD>(TheSystem().minor);
  info->dwBuildNumber = 1;
  info->dwPlatformId = VER_PLATFORM_WIN32_CE;
  std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), 0);
  return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD capacity) {
  // Only the program's own module is answered, given either as null or as its own handle.
  if (path == nullptr || capacity == 0 || (module != nullptr && module != GetModuleHandleW(nullptr))) return 0;
  char buffer[4096];
  // readlink does not terminate the buffer, so its returned length is used. On failure the name
  // stays empty, and an empty string is written with 0 returned.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::u16string name;
  if (n > 0 && !Utf8ToUtf16(std::string(buffer, static_cast<size_t>(n)), &name))
    name.assign(buffer, buffer + n);  // not UTF-8: byte by byte
  size_t copied = std::min<size_t>(name.size(), capacity - 1);
  std::copy_n(name.data(), copied, path);
  path[copied] = 0;
  // On truncation the result is capacity: a 10-character path with capacity 5 copies 4 characters
  // plus the terminator and returns 5.
  return copied < name.size() ? capacity : static_cast<DWORD>(copied);
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR text, int capacity) {
  if (text == nullptr || capacity < 0) return 0;
  HRSRC found = id <= 0xFFFF ? FindResourceW(instance, MAKEINTRESOURCEW(id), RT_STRING) : nullptr;
  const auto* bytes = found != nullptr ? static_cast<const uint8_t*>(LoadResource(instance, found)) : nullptr;
  DWORD size = SizeofResource(instance, found);
  std::u16string decoded;
  std::string error;
  if (found == nullptr || !DecodeStringResource(bytes, size, &decoded, &error)) {
    // A failed lookup or decode leaves an empty string when there is room and returns 0.
    if (capacity > 0) text[0] = 0;
    return 0;
  }
  System& system = TheSystem();
  // Cached strings are dropped when the resource pack generation changes, because the same address
  // may then hold other text.
  if (system.stringsPack != ResourcePackGeneration()) {
    system.strings.clear();
    system.stringsPack = ResourcePackGeneration();
  }
  // emplace keeps an existing entry, so the same resource always yields the same stored string at
  // the same address.
  const std::u16string& s = system.strings.emplace(std::make_pair(bytes, size), decoded).first->second;
  // With capacity 0 the buffer receives a pointer to the cached string, and the string's full
  // length is returned.
  if (capacity == 0) {
    // The platform's way: the string's own address, not a copy.
    *reinterpret_cast<LPCWSTR*>(text) = s.c_str();
    return static_cast<int>(s.size());
  }
  // Otherwise the text is cut to capacity-1: "Hello" with capacity 4 copies "Hel" and returns 3.
  size_t n = std::min(s.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(s.data(), n, text);
  text[n] = 0;
  return static_cast<int>(n);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_ICON);
  if (found == nullptr) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(LoadResource(instance, found));
  DWORD size = SizeofResource(instance, found);
  System& s = TheSystem();
  // A match counts only while its handle is alive, so a destroyed icon is decoded again under a
  // new handle.
  for (const auto& [resource, handle] : s.loadedIcons) {
    if (resource.size() == size && std::equal(resource.begin(), resource.end(), bytes) && s.icons.count(handle) != 0)
      return reinterpret_cast<HICON>(handle);
  }
  IconImage image;
  std::string error;
  if (!DecodeIconResource(bytes, size, &image, &error)) return nullptr;
  uintptr_t n = s.nextIcon;
  s.nextIcon += 4;
  s.icons.emplace(n, std::move(image));
  // Entries whose handle was destroyed are pruned here, on the next fresh load.
  std::erase_if(s.loadedIcons, [&s](const auto& loaded) { return s.icons.count(loaded.second) == 0; });
  s.loadedIcons.emplace_back(std::vector<uint8_t>(bytes, bytes + size), n);
  return reinterpret_cast<HICON>(n);
}

BOOL DestroyIcon(HICON icon) {
  return TheSystem().icons.erase(reinterpret_cast<uintptr_t>(icon)) != 0 ? TRUE : FALSE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  const IconImage* image = FindIcon(icon);
  if (image == nullptr || dc == nullptr) return FALSE;
  for (int j = 0; j < image->height; ++j) {
    for (int i = 0; i < image->width; ++i) {
      // Pixels are stored row by row as ARGB words.
      uint32_t p = image->pixels[static_cast<size_t>(j) * image->width + i];
      unsigned alpha = p >> 24;
      if (alpha == 0) continue;
      COLORREF colour = RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
      // Partly transparent pixels blend with what the DC holds, rounded to nearest: alpha 128 over
      // black for a 255 channel gives (32640+127)/255 = 128. Where the DC cannot report a pixel,
      // nothing is drawn.
      if (alpha < 255) {
        COLORREF under = GetPixel(dc, x + i, y + j);
        if (under == CLR_INVALID) continue;
        auto mix = [alpha](unsigned a, unsigned b) { return (a * alpha + b * (255 - alpha) + 127) / 255; };
        colour = RGB(mix(GetRValue(colour), GetRValue(under)), mix(GetGValue(colour), GetGValue(under)),
                     mix(GetBValue(colour), GetBValue(under)));
      }
      SetPixel(dc, x + i, y + j, colour);
    }
  }
  return TRUE;
}

// Beeps make no sound; they are only recorded, and TestMessageBeeps reads them.
void MessageBeep(UINT type) { TheSystem().beeps.push_back(type); }

const std::vector<UINT>& TestMessageBeeps() { return TheSystem().beeps; }

namespace win {

// Icons and cached strings are left as they are.
void ResetSystem() {
  TheSystem().beeps.clear();
  TheSystem().major = 5;
  TheSystem().minor = 1;
}

}  // namespace win
