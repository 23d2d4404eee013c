// A resource pack as --resources reads it: its directory is checked whole
// or refused; every resource it lists is found at its own bytes, through
// the pack calls and the resource calls; and what it lists packs again to
// a pack that lists the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/resource.h"
#include "platform/resource_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);  // exact size: reads past it are findings
  PackView view;
  std::string error;
  if (!OpenResourcePack(bytes.data(), bytes.size(), &view, &error)) {
    if (error.empty() || PlatformUseResourcePack(bytes, &error)) std::abort();
    return 0;
  }
  std::vector<PackResource> listed = ListPackResources(view);
  if (listed.size() != view.count) std::abort();
  for (const PackResource& r : listed) {
    const uint8_t* found = nullptr;
    uint32_t length = 0;
    if (!FindPackResource(view, r.type, r.id, &found, &length) || length != r.bytes.size() ||
        (length > 0 && std::memcmp(found, r.bytes.data(), length) != 0))
      std::abort();
  }
  std::vector<uint8_t> again;
  PackView reopened;
  if (!BuildResourcePack(listed, &again, &error) || !OpenResourcePack(again.data(), again.size(), &reopened, &error))
    std::abort();
  std::vector<PackResource> relisted = ListPackResources(reopened);
  if (relisted.size() != listed.size()) std::abort();
  for (size_t i = 0; i < listed.size(); ++i)
    if (relisted[i].type != listed[i].type || relisted[i].id != listed[i].id || relisted[i].bytes != listed[i].bytes)
      std::abort();

  // As the program's resources.
  if (!PlatformUseResourcePack(bytes, &error)) std::abort();
  for (const PackResource& r : listed) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(r.id), MAKEINTRESOURCEW(r.type));
    if (found == nullptr || SizeofResource(nullptr, found) != r.bytes.size()) std::abort();
    const void* loaded = LockResource(LoadResource(nullptr, found));
    if (!r.bytes.empty() && std::memcmp(loaded, r.bytes.data(), r.bytes.size()) != 0) std::abort();
  }
  PlatformUseEmbeddedResources();
  return 0;
}
