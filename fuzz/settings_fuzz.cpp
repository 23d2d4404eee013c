// The reader's start and exit on any registry file: LoadSettings reads it,
// the first screen is painted on the headless backend, the input ends and
// SaveSettings writes the settings back. What the reader keeps and writes
// stays within its bounds whatever the file held.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bookmarks/bookmark_list.h"
#include "platform/entry.h"
#include "platform/options.h"
#include "platform/registry.h"
#include "platform/registry_file.h"
#include "platform/testing.h"
#include "platform/window/testing.h"
#include "shell/shell_state.h"

namespace {

// The stored value's bytes; empty when there is none.
std::string Stored(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  DWORD size = 0;
  std::string data;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
    data.resize(size);
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  RegCloseKey(key);
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TestRecordMessageBoxesOnly(true);
  TestResetWindowSystem();
  return 0;
}

// Each input starts from the state the last one left, and gives back what
// it took, so that the fuzzer finds no memory kept from one input to the
// next (which would make it look for leaks after every input).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestUseRegistryText(std::string(reinterpret_cast<const char*>(data), size));
  WCHAR commandLine[] = u"";
  if (WinMain(GetModuleHandleW(nullptr), nullptr, commandLine, SW_SHOW) != 0) std::abort();

  // The pattern ends inside its buffer; the bookmarks went out whole, at
  // most as many as the 16-bit count holds, with one end mark after them.
  if (std::memchr(SearchString, 0, SEARCH_STRING_SIZE) == nullptr) std::abort();
  if (BookmarkList != nullptr || MainView != nullptr || CommentaryView != nullptr) std::abort();
  std::string bookmarks = Stored(u"Bookmarks");
  bool whole = bookmarks.size() >= 2 && bookmarks.size() % 2 == 0 && bookmarks.size() <= 2 * 0x10000 &&
               bookmarks[bookmarks.size() - 1] == 0 && bookmarks[bookmarks.size() - 2] == 0;
  for (size_t i = 0; whole && i + 2 < bookmarks.size(); i += 2)
    whole = bookmarks[i] != 0 || bookmarks[i + 1] != 0;
  if (!whole) {
    // Whether the save ran at all tells a start that ended early (state
    // worn out over many inputs, as the class atoms once were) from a bad save.
    std::fprintf(stderr, "settings: Bookmarks stored as %zu bytes; Flags %s\n", bookmarks.size(),
                 Stored(u"Flags").empty() ? "not stored either (no save ran)" : "stored");
    std::abort();
  }

  TestResetWindowSystem();
  TestClearMessageBoxes();
  PlatformUseRegistryFile("");
  return 0;
}
