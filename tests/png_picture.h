// A PNG a test program wrote, read back as RGB rows for the tests to compare.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;          // 4 when read with its alpha
  std::vector<uint8_t> rgb;  // RGB or RGBA, rows top to bottom
  // 0xRRGGBB (0xAARRGGBB with alpha) at a point inside the picture.
  long At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * channels;
    long c = static_cast<long>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    return channels == 4 ? c | static_cast<long>(rgb[i + 3]) << 24 : c;
  }
};

inline bool ReadPng(const std::string& path, Picture* picture, bool alpha = false) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  picture->channels = alpha ? 4 : 3;
  picture->rgb.resize(PNG_IMAGE_SIZE(image));
  picture->width = static_cast<int>(image.width);
  picture->height = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}
