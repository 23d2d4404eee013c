/*
 * Reads and writes per-user registry values for the program's settings. Each read opens the key,
 * queries the value and closes the key before returning. Text and byte reads go through
 * ReadFromKey, which sizes the block with a first query and fills it with a second. Writes go only
 * to the settings key, creating it when missing, so the switches key is only read here.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <cstring>

#include "platform/memory.h"
#include "platform/registry.h"
#include "settings/checked_alloc.h"
#include "settings/program_state.h"

namespace {

// Reads the value of an open key into a new block of its size × `scale`
// bytes, zero beyond the data; nothing when it cannot be read. A text read
// (scale 2) has room for a 0 unit after the data whatever its size, so that
// a short or odd value still ends inside its block.
BYTE* ReadFromKey(HKEY key, LPCWSTR name, DWORD scale, DWORD* type, DWORD* size) {
  // The first query learns only the byte count; a failure here, such as a missing value, returns
  // nothing before anything is allocated.
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, type, nullptr, &bytes) != ERROR_SUCCESS) return nullptr;
  size_t room = static_cast<size_t>(bytes) * scale;
  // Example: a 5-byte text gives room max(10, 6 + 2) = 10; an empty one gives max(0, 2) = 2, so
  // the block still holds a 0 unit.
  if (scale == 2) room = std::max(room, (static_cast<size_t>(bytes) + 1) / 2 * 2 + sizeof(WCHAR));
  if (room == 0) room = 1;
  BYTE* block = static_cast<BYTE*>(CheckedAlloc(room));
  std::memset(block, 0, room);
  // The second query may write at most the byte count found first, so a value that grew in between
  // fails here and its block is freed.
  if (RegQueryValueExW(key, name, nullptr, nullptr, block, &bytes) != ERROR_SUCCESS) {
    LocalFree(block);
    return nullptr;
  }
  if (size != nullptr) *size = bytes;
  return block;
}

BYTE* ReadValue(LPCWSTR keyPath, LPCWSTR name, DWORD scale, DWORD* size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  BYTE* block = ReadFromKey(key, name, scale, nullptr, size);
  RegCloseKey(key);
  return block;
}

BOOL WriteValue(LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return FALSE;
  LONG result = RegSetValueExW(key, name, 0, type, data, size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace

LONG ReadNumber(LPCWSTR keyPath, LPCWSTR name, LONG fallback) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return fallback;
  DWORD type = 0, size = 0;
  LONG result = fallback;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    if (type == REG_DWORD) {
      DWORD number = 0, room = sizeof number;
      if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &room) == ERROR_SUCCESS)
        result = static_cast<LONG>(number);
    } else if (BYTE* block = ReadFromKey(key, name, 2, nullptr, &size)) {
      // The digits end at the first 0 unit or, without one, at the end of
      // the data read.
      const WCHAR* units = reinterpret_cast<const WCHAR*>(block);
      DWORD value = 0;
      // size / 2 counts whole units only. Example: the units "42" give 0 × 10 + 4 = 4, then 4 × 10
      // + 2 = 42.
      for (DWORD i = 0; i < size / 2 && units[i] != 0; ++i) value = value * 10 + (static_cast<DWORD>(units[i]) - 0x30);
      result = static_cast<LONG>(value);
      LocalFree(block);
    }
  }
  RegCloseKey(key);
  return result;
}

LONG ReadNumberInRange(LPCWSTR keyPath, LPCWSTR name, LONG fallback, LONG lowest, LONG highest) {
  LONG n = ReadNumber(keyPath, name, fallback);
  // The fallback itself is returned without a range check.
  return n >= lowest && n <= highest ? n : fallback;
}

// The comparison turns any result into 0 or 1, the fallback included: a missing switch with
// fallback 5 reads as 1.
LONG ReadSwitch(LPCWSTR name, LONG fallback) { return ReadNumber(SWITCHES_KEY, name, fallback) != 0; }

LONG ReadSettingNumber(LPCWSTR name, LONG fallback) { return ReadNumber(SETTINGS_KEY, name, fallback); }

BOOL WriteSettingNumber(LPCWSTR name, LONG number) {
  // The bits are kept: −1 is stored as 0xFFFFFFFF, and ReadNumber casts that back to −1.
  DWORD value = static_cast<DWORD>(number);
  return WriteValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

WCHAR* ReadSettingText(LPCWSTR name) {
  // Twice the size, zero beyond the data: the text always ends with a 0 unit.
  return reinterpret_cast<WCHAR*>(ReadValue(SETTINGS_KEY, name, 2, nullptr));
}

BOOL WriteSettingText(LPCWSTR name, LPCWSTR text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  // The byte count covers the text and its 0 unit: "ab" is written as 6 bytes.
  return WriteValue(name, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>((length + 1) * 2));
}

BYTE* ReadSettingRaw(LPCWSTR name) { return ReadValue(SETTINGS_KEY, name, 1, nullptr); }

void ReadSettingText8(LPCWSTR name, char* buffer, int capacity) {
  DWORD size = 0;
  BYTE* block = ReadValue(SETTINGS_KEY, name, 1, &size);
  if (block == nullptr) return;
  if (size > 0 && block[0] != 0 && capacity > 0) {
    int n = 0;
    while (n < capacity - 1 && static_cast<DWORD>(n) < size && block[n] != 0) ++n;
    std::memcpy(buffer, block, static_cast<size_t>(n));
    buffer[n] = 0;
  }
  LocalFree(block);
}

BOOL WriteSettingText8(LPCWSTR name, const char* text) {
  return WriteValue(name, REG_BINARY, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
}

BYTE* ReadSettingBinary(LPCWSTR name, BYTE* fallback, DWORD* size) {
  DWORD bytes = 0;
  BYTE* block = ReadValue(SETTINGS_KEY, name, 1, &bytes);
  // The caller tells a read value from the fallback by comparing pointers; only a block read here
  // was allocated by this call.
  if (block == nullptr) return fallback;
  if (size != nullptr) *size = bytes;
  return block;
}

BOOL WriteSettingBinary(LPCWSTR name, const BYTE* data, DWORD size) {
  return WriteValue(name, REG_BINARY, data, size);
}
