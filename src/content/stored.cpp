#include "content/stored.h"

#include "platform/memory.h"
#include "platform/resource.h"

namespace {

unsigned Get16(const BYTE* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }

void Fail(int* error, int code) {
  if (error) *error = code;
}

}  // namespace

BYTE* OpenContainer(const BYTE* resource, DWORD size, int* error) {
  // The size bounds what is read, not only tested for being non-zero: a
  // resource shorter than its header is refused, and a stream whose C runs
  // past the resource's end is read only as far as the bytes there are. One
  // that gives its D bytes within them expands as it would in full; one that
  // needs more runs out, as a stream short of D does.
  if (resource == nullptr || size < CONTAINER_HEADER) {
    Fail(error, STORE_BAD_HEADER);
    return nullptr;
  }
  unsigned length = Get16(resource);
  unsigned compressed = Get16(resource + 6);
  unsigned expanded = Get16(resource + 8);
  if (length < 5 || compressed == 0) {
    Fail(error, STORE_BAD_HEADER);
    return nullptr;
  }
  if (compressed > size - CONTAINER_HEADER) compressed = size - CONTAINER_HEADER;
  return UnCompress(resource + CONTAINER_HEADER, compressed, expanded, error);
}

BYTE* FetchStored(int n, int* error) {
  if (n <= 0) return nullptr;
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW((1000 + n) & 0xFFFF), RT_RCDATA);
  if (found == nullptr) {
    Fail(error, STORE_NOT_FOUND);
    return nullptr;
  }
  DWORD size = SizeofResource(self, found);
  const BYTE* bytes = size != 0 ? static_cast<const BYTE*>(LoadResource(self, found)) : nullptr;
  if (bytes == nullptr) {
    Fail(error, STORE_NO_MEMORY);
    return nullptr;
  }
  return OpenContainer(bytes, size, error);
}

unsigned StoredLength(const BYTE* block) {
  size_t size = LocalSize(const_cast<BYTE*>(block));
  return size >= 2 ? static_cast<unsigned>(size - 2) : 0;
}
