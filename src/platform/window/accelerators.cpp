// Accelerator tables: keys that become commands before the key message is
// dispatched.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/resource.h"
#include "platform/window/core.h"
#include "platform/window/ui_resources.h"

namespace {

// Handles count up from 0x50000 and are never reused, so a stale handle finds nothing rather than
// another table.
struct Tables {
  std::unordered_map<uintptr_t, std::vector<ACCEL>> byHandle;
  uintptr_t next = 0x50000;
  // Tables loaded from resources, by the resource's bytes: loading one that
  // is loaded already gives its handle again, as the platform does.
  std::vector<std::pair<std::vector<uint8_t>, uintptr_t>> loaded;
};

Tables& TheTables() {
  // Allocated once and never deleted, so the tables stay usable during static destruction.
  static Tables* t = new Tables;
  return *t;
}

// The first table gets 0x50000, the next 0x50004, and so on.
HACCEL Add(std::vector<ACCEL> entries) {
  Tables& t = TheTables();
  uintptr_t n = t.next;
  t.next += 4;
  t.byHandle.emplace(n, std::move(entries));
  return reinterpret_cast<HACCEL>(n);
}

bool Down(int key) { return GetKeyState(key) < 0; }

// A virtual-key entry needs Ctrl, Shift and Alt exactly as flagged. FVIRTKEY|FCONTROL with 'S'
// takes Ctrl+S but not Ctrl+Shift+S. A character entry checks only Alt.
bool Takes(const ACCEL& a, const MSG& m) {
  bool alt = Down(VK_MENU);
  if (a.fVirt & FVIRTKEY) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    return a.key == (m.wParam & 0xFFFF) && ((a.fVirt & FCONTROL) != 0) == Down(VK_CONTROL) &&
           ((a.fVirt & FSHIFT) != 0) == Down(VK_SHIFT) && ((a.fVirt & FALT) != 0) == alt;
  }
  if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
  return a.key == (m.wParam & 0xFFFF) && ((a.fVirt & FALT) != 0) == alt;
}

}  // namespace

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_ACCELERATOR);
  if (found == nullptr) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(LoadResource(instance, found));
  DWORD size = SizeofResource(instance, found);
  Tables& t = TheTables();
  // The same bytes give the earlier handle back only while that table is alive. After
  // DestroyAcceleratorTable, loading again decodes a fresh table.
  for (const auto& [resource, handle] : t.loaded) {
    if (resource.size() == size && std::equal(resource.begin(), resource.end(), bytes) && t.byHandle.count(handle) != 0)
      return reinterpret_cast<HACCEL>(handle);
  }
  std::vector<AcceleratorEntry> entries;
  std::string error;
  if (!DecodeAcceleratorTable(bytes, size, &entries, &error)) return nullptr;
  std::vector<ACCEL> table;
  for (const AcceleratorEntry& e : entries) table.push_back(ACCEL{static_cast<BYTE>(e.flags), e.key, e.command});
  HACCEL handle = Add(std::move(table));
  // Records of destroyed tables are dropped before the new one is added, so the list does not grow
  // with each load after a destroy.
  std::erase_if(t.loaded, [&t](const auto& loaded) { return t.byHandle.count(loaded.second) == 0; });
  t.loaded.emplace_back(std::vector<uint8_t>(bytes, bytes + size), reinterpret_cast<uintptr_t>(handle));
  return handle;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (entries == nullptr || count < 1 || count > kAcceleratorMaxEntries) return nullptr;
  return Add(std::vector<ACCEL>(entries, entries + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return TheTables().byHandle.erase(reinterpret_cast<uintptr_t>(table)) != 0 ? TRUE : FALSE;
}

int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message) {
  // Unknown windows and tables translate nothing and give 0.
  if (message == nullptr || win::Find(window) == nullptr) return 0;
  auto it = TheTables().byHandle.find(reinterpret_cast<uintptr_t>(table));
  if (it == TheTables().byHandle.end()) return 0;
  for (const ACCEL& a : it->second) {
    if (!Takes(a, *message)) continue;
    // Sent, not posted, so the command is handled before this returns.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
