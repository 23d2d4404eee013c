// FindResourceW and friends over the resource packs in use: the embedded one
// (or one a test chose instead), under any packs laid over it at start.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/regular_file.h"
#include "platform/resource.h"
#include "platform/resource_pack.h"
#include "platform/resource_store.h"
#include "platform/testing.h"

struct HRSRC__ {
  const uint8_t* bytes;
  uint32_t size;
};

struct HINSTANCE__ {
  int unused;
};

// A program without a book (the build tools) has no pack; the generated pack
// source of the program overrides this.
extern "C" __attribute__((weak)) const uint8_t* EmbeddedResourcePack(size_t* size) {
  *size = 0;
  return nullptr;
}

namespace {

HINSTANCE__ g_module;
uint64_t g_generation = 0;
constexpr size_t kMaxPackBytes = size_t{1} << 30;

// A pack read from a file or made at start, kept for the whole run: the
// handles of its resources point into it.
struct Layer {
  std::vector<uint8_t> owned;
  PackView view;
};

// The base pack (the embedded one, or one a test chose instead) and the
// packs laid over it, the last laid first searched.
struct Store {
  std::vector<uint8_t> owned;  // empty for the embedded pack
  PackView view;
  bool open = false;
  std::vector<std::unique_ptr<Layer>> layers;
  std::map<uint32_t, HRSRC__> found;  // stable addresses for HRSRC handles
};

Store& TheStore() {
  static Store store;
  if (!store.open) {
    size_t size = 0;
    const uint8_t* data = EmbeddedResourcePack(&size);
    std::string error;
    // A program without a pack, or with a damaged one, finds no resources.
    store.open = OpenResourcePack(data, size, &store.view, &error);
    if (!store.open) store.view = PackView{};
    store.open = true;
  }
  return store;
}

bool UsePack(std::vector<uint8_t> bytes, std::string* error) {
  PackView view;
  if (!OpenResourcePack(bytes.data(), bytes.size(), &view, error)) return false;
  Store& store = TheStore();
  store.owned = std::move(bytes);  // moving a vector keeps its data pointer
  store.view = view;
  store.layers.clear();
  store.found.clear();
  ++g_generation;
  return true;
}

bool LayPack(std::vector<uint8_t> bytes, std::string* error) {
  auto layer = std::make_unique<Layer>();
  layer->owned = std::move(bytes);
  if (!OpenResourcePack(layer->owned.data(), layer->owned.size(), &layer->view, error)) return false;
  Store& store = TheStore();
  store.layers.push_back(std::move(layer));
  store.found.clear();
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::string read, why;
  bool opened = false;
  if (!ReadRegularFile(path, kMaxPackBytes, &read, &why, &opened)) {
    *error = (opened ? "cannot read " : "cannot open ") + path + ": " + why;
    return false;
  }
  bytes->assign(read.begin(), read.end());
  return true;
}

bool OurModule(HMODULE module) { return module == nullptr || module == &g_module; }

}  // namespace

bool PlatformUseResourcePackFile(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes, error)) return false;
  if (!LayPack(std::move(bytes), error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool PlatformLayResourcePack(std::vector<uint8_t> pack, std::string* error) {
  return LayPack(std::move(pack), error);
}

bool PlatformUseResourcePack(const std::vector<uint8_t>& pack, std::string* error) {
  return UsePack(pack, error);
}

void PlatformUseEmbeddedResources() {
  Store& store = TheStore();
  store.open = false;
  store.owned.clear();
  store.layers.clear();
  store.found.clear();
  ++g_generation;
  TheStore();
}

uint64_t ResourcePackGeneration() { return g_generation; }

bool TestUseResources(std::vector<PackResource> resources) {
  std::vector<uint8_t> pack;
  std::string error;
  return BuildResourcePack(std::move(resources), &pack, &error) && UsePack(std::move(pack), &error);
}

HMODULE GetModuleHandleW(LPCWSTR name) { return name == nullptr ? &g_module : nullptr; }

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!OurModule(module) || !IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) return nullptr;
  uint16_t id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
  uint16_t kind = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(type));
  Store& store = TheStore();
  uint32_t key = static_cast<uint32_t>(kind) << 16 | id;
  auto it = store.found.find(key);
  if (it != store.found.end()) return &it->second;
  HRSRC__ r{};
  bool inLayer = false;
  for (auto layer = store.layers.rbegin(); layer != store.layers.rend() && !inLayer; ++layer)
    inLayer = FindPackResource((*layer)->view, kind, id, &r.bytes, &r.size);
  if (!inLayer && !FindPackResource(store.view, kind, id, &r.bytes, &r.size)) return nullptr;
  return &store.found.emplace(key, r).first->second;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  return OurModule(module) && resource != nullptr ? resource->size : 0;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!OurModule(module) || resource == nullptr) return nullptr;
  return const_cast<uint8_t*>(resource->bytes);
}

void* LockResource(HGLOBAL loaded) { return loaded; }
