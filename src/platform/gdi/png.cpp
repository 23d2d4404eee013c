/*
 * Saves a bitmap, a context's drawing surface or the screen as a PNG file. Each SavePng builds a
 * gdi::Target over the pixels and hands it to Write. Write packs the clip rectangle into RGB
 * bytes, encodes them in memory with libpng's simplified API and only then writes the file through
 * WriteRegularFile. Every failure answers false and puts a message in *error.
 */
#include "platform/gdi/png.h"

#include <png.h>

#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/screen.h"
#include "platform/regular_file.h"
#include "platform/testing.h"

namespace {

// Only the clip is saved. Each 0x00RRGGBB pixel becomes three bytes: 0x00112233 gives 0x11, 0x22,
// 0x33.
bool Write(const gdi::Target& t, const std::string& path, std::string* error) {
  const gdi::Box& b = t.clip;
  if (b.Empty()) {
    *error = "nothing to save: the surface is empty";
    return false;
  }
  size_t width = static_cast<size_t>(b.right - b.left), height = static_cast<size_t>(b.bottom - b.top);
  // libpng writes no longer side, and says only "Invalid IHDR data".
  if (width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX) {
    *error = path + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels has a side longer than a PNG may have (" + std::to_string(PNG_USER_WIDTH_MAX) + ")";
    return false;
  }
  std::vector<uint8_t> rgb(width * height * 3);
  uint8_t* out = rgb.data();
  for (int64_t y = b.top; y < b.bottom; ++y) {
    for (int64_t x = b.left; x < b.right; ++x) {
      uint32_t p = t.At(x, y);
      *out++ = static_cast<uint8_t>(p >> 16);
      *out++ = static_cast<uint8_t>(p >> 8);
      *out++ = static_cast<uint8_t>(p);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Made in memory and written only to a regular file: a pipe named as the
  // picture would hold the run for ever.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> png(size);
  if (size == 0 || !png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
    *error = path + ": " + (image.message[0] != 0 ? image.message : "cannot be made into a PNG");
    return false;
  }
  std::string why;
  if (!WriteRegularFile(path, png.data(), size, &why)) {
    *error = path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace

bool SavePng(HBITMAP bitmap, const std::string& path, std::string* error) {
  gdi::Object* o = gdi::FindObject(bitmap);
  if (o == nullptr || o->kind != gdi::Kind::Bitmap) {
    *error = "not a bitmap";
    return false;
  }
  gdi::Target t;
  t.pixels = o->bitmap.pixels.data();
  t.stride = o->bitmap.width;
  t.clip = {0, 0, o->bitmap.width, o->bitmap.height};
  return Write(t, path, error);
}

bool SavePng(HDC dc, const std::string& path, std::string* error) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (d == nullptr) {
    *error = "not a device context";
    return false;
  }
  gdi::Target t;
  // Resolve's answer is not checked; Write refuses a clip with no area.
  gdi::Resolve(*d, &t);
  return Write(t, path, error);
}

bool TestSaveScreen(const std::string& path, std::string* error) {
  HDC screen = GetDC(nullptr);
  // The screen context is released whether or not the save succeeds.
  bool saved = SavePng(screen, path, error);
  ReleaseDC(nullptr, screen);
  return saved;
}
