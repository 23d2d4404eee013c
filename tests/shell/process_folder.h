// A private folder for the reader processes of one test: they find each
// other's windows in it (as XDG_RUNTIME_DIR) and keep their registry files
// there, never in the user's session.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/registry.h"

class ProcessFolder {
 public:
  ProcessFolder() {
    if (const char* was = getenv("XDG_RUNTIME_DIR")) runtime_ = was;
    char dir[] = "/tmp/lumora-process-XXXXXX";
    if (mkdtemp(dir) == nullptr) return;
    path_ = dir;
    setenv("XDG_RUNTIME_DIR", dir, 1);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;
  ~ProcessFolder() {
    if (runtime_) setenv("XDG_RUNTIME_DIR", runtime_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

  bool Made() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Where the platform keeps the processes' sockets.
  std::string Sockets() const { return File("lumora"); }

 private:
  std::string path_;
  std::optional<std::string> runtime_;
};

// The names of the values a registry file holds, in the file's order.
inline std::vector<std::string> RegistryValueNames(const std::string& file) {
  std::vector<std::string> names;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '"') names.push_back(line.substr(1, line.find('"', 1) - 1));
  return names;
}

// Stores a value in a registry file, as a reader's earlier run left it.
inline bool StoreRegistryValue(const std::string& file, const char16_t* key, const char16_t* name, DWORD type,
                               const void* data, DWORD size) {
  PlatformUseRegistryFile(file);
  HKEY k = nullptr;
  bool stored = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) ==
                    ERROR_SUCCESS &&
                RegSetValueExW(k, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  if (k != nullptr) RegCloseKey(k);
  PlatformUseRegistryFile("");
  return stored;
}
inline bool StoreRegistryText(const std::string& file, const char16_t* key, const char16_t* name,
                              const std::u16string& text) {
  return StoreRegistryValue(file, key, name, REG_SZ, text.c_str(),
                            static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}
inline bool StoreRegistryNumber(const std::string& file, const char16_t* key, const char16_t* name, DWORD n) {
  return StoreRegistryValue(file, key, name, REG_DWORD, &n, sizeof n);
}

// A text value of a registry file; empty when it holds none.
inline std::u16string StoredRegistryText(const std::string& file, const char16_t* key, const char16_t* name) {
  PlatformUseRegistryFile(file);
  std::u16string text;
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) == ERROR_SUCCESS) {
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExW(k, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
      text.resize(size / sizeof(char16_t));
      RegQueryValueExW(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
      while (!text.empty() && text.back() == 0) text.pop_back();
    }
    RegCloseKey(k);
  }
  PlatformUseRegistryFile("");
  return text;
}
