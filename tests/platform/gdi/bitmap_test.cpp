// Bitmap resources (our format, LoadBitmapW) and PNG pictures of bitmaps,
// contexts and the screen.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "canvas.h"
#include "case_name.h"
#include "platform/gdi/bitmap_resource.h"
#include "platform/options.h"
#include "platform/gdi/png.h"
#include "platform/resource.h"
#include "platform/gdi/screen.h"
#include "platform/testing.h"

namespace {

// A bitmap whose pixel (x, y) has index (x + 2y) modulo the palette size.
IndexedBitmap Pattern(int width, int height, int bits) {
  // Each field is set before the loops because the palette size and the pixel count both follow
  // from them.
  IndexedBitmap b;
  b.width = width;
  b.height = height;
  b.bitsPixel = bits;
  // The palette holds 1 << bits entries, which is 2, 16 or 256 for the depths used here, each a
  // multiple of 0x0B1D2F cut to 24 bits so that neighbouring entries differ.
  for (int i = 0; i < (1 << bits); ++i)
    b.palette.push_back(static_cast<uint32_t>(i * 0x0B1D2F) & 0xFFFFFF);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.indices.push_back(static_cast<uint8_t>((x + 2 * y) % (1 << bits)));
  return b;
}

// EXPECT rather than ASSERT, so a failed encode is recorded but the caller still gets the bytes,
// possibly empty, and its own checks report what follows from that.
std::vector<uint8_t> Encode(const IndexedBitmap& b) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(EncodeBitmapResource(b, &bytes, &error)) << error;
  return bytes;
}

struct ShapeCase {
  const char* name;
  int width, height, bits;
  size_t bytes;
};

class BitmapRoundTrip : public ::testing::TestWithParam<ShapeCase> {};

// The size check pins the stored layout, and the decode check shows that the width, height, depth,
// palette and every index survive the round trip.
TEST_P(BitmapRoundTrip, DecodesWhatItEncodes) {
  const ShapeCase& c = GetParam();
  IndexedBitmap in = Pattern(c.width, c.height, c.bits);
  std::vector<uint8_t> bytes = Encode(in);
  EXPECT_EQ(bytes.size(), c.bytes);
  IndexedBitmap out;
  std::string error;
  ASSERT_TRUE(DecodeBitmapResource(bytes.data(), bytes.size(), &out, &error)) << error;
  EXPECT_EQ(out.width, in.width);
  EXPECT_EQ(out.height, in.height);
  EXPECT_EQ(out.bitsPixel, in.bitsPixel);
  EXPECT_EQ(out.palette, in.palette);
  EXPECT_EQ(out.indices, in.indices);
}

// Expected sizes are a 12-byte header, 3 bytes per palette entry, then rows rounded up to whole
// bytes; for example, 9 one-bit pixels take 2 bytes a row, so 9 rows take 18, and 5 four-bit
// pixels take 20 bits, which is 3 bytes.
INSTANTIATE_TEST_SUITE_P(Bitmaps, BitmapRoundTrip,
                         ::testing::Values(ShapeCase{"one bit, 9 x 9", 9, 9, 1, 12 + 6 + 9 * 2},
                                           ShapeCase{"one bit, 8 x 1", 8, 1, 1, 12 + 6 + 1},
                                           ShapeCase{"four bits, 5 x 3", 5, 3, 4, 12 + 48 + 3 * 3},
                                           ShapeCase{"eight bits, 3 x 2", 3, 2, 8, 12 + 768 + 6}),
                         ByCaseName());

// Ten one-bit pixels fill one full byte and the top two bits of a second; the pixel rows start at
// byte 18, after the 12-byte header and two 3-byte palette entries.
TEST(Bitmaps, OnePixelRowsPackHighBitsFirst) {
  IndexedBitmap b;
  b.width = 10;
  b.height = 1;
  b.bitsPixel = 1;
  b.palette = {0x000000};  // padded with black to two entries
  b.indices = {1, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  std::vector<uint8_t> bytes = Encode(b);
  ASSERT_EQ(bytes.size(), 12u + 6 + 2);
  // Indices 1,0,0,0,0,0,0,1 packed with the first pixel in the high bit give binary 10000001.
  EXPECT_EQ(bytes[18], 0x81);
  EXPECT_EQ(bytes[19], 0x80) << "unused low bits stay zero";
}

// Each case changes one byte of a valid 9 x 9 one-bit resource, at offsets this test assumes: 0
// for the magic, 4 for the width, 6 for the height, 8 for the depth and 10 for the reserved field.
TEST(Bitmaps, MalformedResourcesAreRefusedWithAReason) {
  std::vector<uint8_t> good = Encode(Pattern(9, 9, 1));
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a bitmap"},
      {"bad magic", with(0, 'X'), "not a bitmap"},
      {"zero width", with(4, 0), "outside 1 to 4096"},
      {"two bits", with(8, 2), "not 1, 4 or 8"},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), "bytes, not"},
      {"one byte over", [&] {
         std::vector<uint8_t> b = good;
         b.push_back(0);
         return b;
       }(), "bytes, not"},
      {"height past the data", with(6, 200), "bytes, not"},
      // One bitmap is stored one way only, so that what reads writes back.
      {"reserved field set", with(10, 1), "reserved field"},
      {"bits past a row's last pixel", with(12 + 2 * 3 + 1, static_cast<uint8_t>(good[12 + 2 * 3 + 1] | 1)),
       "row 0 has bits set past its last pixel"},
  };
  // A reason only has to appear somewhere in the message, so each one can be a fragment that
  // leaves out the numbers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IndexedBitmap out;
    std::string error;
    EXPECT_FALSE(DecodeBitmapResource(c.bytes.data(), c.bytes.size(), &out, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Each case breaks a single rule: index 2 in a two-colour bitmap, a third palette entry at one
// bit, 8 indices for 9 pixels, and a width of 5000.
TEST(Bitmaps, EncodingRefusesWhatCannotBeStored) {
  IndexedBitmap indexOutside = Pattern(3, 3, 1);
  indexOutside.indices[4] = 2;
  IndexedBitmap paletteTooLong = Pattern(3, 3, 1);
  paletteTooLong.palette.push_back(0);
  IndexedBitmap pixelsMissing = Pattern(3, 3, 4);
  pixelsMissing.indices.pop_back();
  struct Case {
    const char* name;
    IndexedBitmap bitmap;
    const char* reason;
  } cases[] = {
      {"index outside", indexOutside, "outside the palette"},
      {"palette too long", paletteTooLong, "more than 2"},
      {"pixels missing", pixelsMissing, "not width x height"},
      {"too wide", Pattern(5000, 1, 1), "outside 1 to 4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(EncodeBitmapResource(c.bitmap, &bytes, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// TestUseResources replaces the resource table, and TearDown puts the embedded one back even when
// an assertion ended the test early.
class LoadBitmaps : public ::testing::Test {
 protected:
  void TearDown() override { PlatformUseEmbeddedResources(); }
};

TEST_F(LoadBitmaps, LoadBitmapGivesThePaletteColours) {
  IndexedBitmap mono = Pattern(9, 9, 1), colour = Pattern(16, 5, 4);
  std::vector<uint8_t> broken = Encode(mono);
  broken.pop_back();
  // Type 2 is the Windows bitmap resource type and 10 is raw data, so id 300 exists but has the
  // wrong type; id 7 is one byte short, and id 999 is missing.
  ASSERT_TRUE(TestUseResources({{2, 201, Encode(mono)}, {2, 114, Encode(colour)}, {2, 7, broken},
                                {10, 300, Encode(mono)}}));
  HINSTANCE self = GetModuleHandleW(nullptr);
  struct Case {
    int id;
    const IndexedBitmap* expected;
    LONG widthBytes;
  } cases[] = {{201, &mono, 2}, {114, &colour, 8}, {7, nullptr, 0}, {300, nullptr, 0}, {999, nullptr, 0}};
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HBITMAP bitmap = LoadBitmapW(self, MAKEINTRESOURCEW(c.id));
    if (c.expected == nullptr) {
      EXPECT_EQ(bitmap, nullptr) << "missing, damaged or not a bitmap";
      continue;
    }
    ASSERT_NE(bitmap, nullptr);
    const IndexedBitmap& e = *c.expected;
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, e.width);
    EXPECT_EQ(info.bmHeight, e.height);
    EXPECT_EQ(info.bmBitsPixel, e.bitsPixel);
    EXPECT_EQ(info.bmWidthBytes, c.widthBytes);
    // The bitmap is selected into the memory context so that GetPixel can read it.
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) {
        // The palette stores 0xRRGGBB, so each entry is split into its channels and passed to RGB
        // to get the COLORREF that GetPixel returns.
        uint32_t rgb = e.palette[e.indices[static_cast<size_t>(y) * e.width + x]];
        ASSERT_EQ(GetPixel(dc, x, y), RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)) << x << "," << y;
      }
    }
    // The old object is selected back first, so the bitmap is no longer in the context when it is
    // deleted.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bitmap));
  }
  DeleteDC(dc);
}

// Reads a PNG back as 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<uint32_t>* pixels) {
  // libpng's simplified API requires a zeroed png_image with its version set before it will read.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // Asking for PNG_FORMAT_RGB converts any stored format to 3 bytes per pixel, and a row stride of
  // 0 lets libpng work it out from the width.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  pixels->clear();
  // Each group of three bytes becomes one 0x00RRGGBB value, in row order.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    pixels->push_back(static_cast<uint32_t>(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return true;
}

// The process id in the name keeps runs that happen at the same time from writing to the same
// file.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("lumora-") + std::to_string(::getpid()) + "-" + name))
      .string();
}

// Expected sizes: the canvas is 5 x 3, the screen is resized to 6 x 4, and the area {1, 1, 4, 3}
// gives a part of 3 x 2.
TEST(Png, PicturesOfBitmapsContextsAndTheScreenReadBack) {
  Canvas canvas(5, 3);
  SetPixel(canvas.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(canvas.dc(), 4, 2, RGB(0, 0, 255));
  SetPixel(canvas.dc(), 2, 1, RGB(1, 2, 3));
  ASSERT_TRUE(ScreenResize(6, 4));
  HDC screen = GetDC(nullptr);
  SetPixel(screen, 5, 3, RGB(0, 255, 0));
  RECT area{1, 1, 4, 3};
  HDC part = CreateScreenDC(area, nullptr);

  struct Case {
    const char* name;
    std::function<bool(const std::string&, std::string*)> save;
    int width, height;
    std::vector<std::pair<POINT, uint32_t>> probes;
  } cases[] = {
      {"bitmap", [&](auto& p, auto* e) { return SavePng(canvas.bitmap(), p, e); }, 5, 3,
       {{{0, 0}, 0xFF0000}, {{4, 2}, 0x0000FF}, {{2, 1}, 0x010203}, {{1, 1}, 0xFFFFFF}}},
      {"memory context", [&](auto& p, auto* e) { return SavePng(canvas.dc(), p, e); }, 5, 3,
       {{{0, 0}, 0xFF0000}}},
      {"screen", [](auto& p, auto* e) { return TestSaveScreen(p, e); }, 6, 4,
       {{{5, 3}, 0x00FF00}, {{0, 0}, 0xFFFFFF}}},
      {"part of the screen", [&](auto& p, auto* e) { return SavePng(part, p, e); }, 3, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath("picture.png"), error;
    ASSERT_TRUE(c.save(path, &error)) << error;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPng(path, &width, &height, &pixels));
    // The file is removed as soon as it has been read, before the size and pixel checks run.
    std::remove(path.c_str());
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    for (const auto& [at, rgb] : c.probes)
      EXPECT_EQ(pixels[static_cast<size_t>(at.y) * width + at.x], rgb) << at.x << "," << at.y;
  }
  DeleteDC(part);
  ReleaseDC(nullptr, screen);
  // The screen is set back to 240 x 320 after the test.
  ScreenResize(240, 320);
}

TEST(Png, FailuresSayWhy) {
  Canvas canvas(2, 2);
  std::string error;
  EXPECT_FALSE(SavePng(canvas.bitmap(), "/nonexistent-folder/x.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
  // A pipe with no reader once held the run for ever; a folder is no picture.
  std::string fifo = TempPath("picture.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(SavePng(canvas.bitmap(), fifo, &error));
  EXPECT_EQ(error, fifo + ": it is not a regular file");
  std::remove(fifo.c_str());
  EXPECT_FALSE(SavePng(canvas.bitmap(), "/tmp", &error));
  EXPECT_EQ(error, "/tmp: it is a folder");
  // The bitmap is one pixel wide, so only its height of 1000001 can be too long, and the message
  // must name both sides.
  Canvas tall(1, 1000001);
  EXPECT_FALSE(SavePng(tall.bitmap(), TempPath("never.png"), &error));
  EXPECT_NE(error.find("a picture of 1 x 1000001 pixels has a side longer than a PNG may have"), std::string::npos)
      << error;
  // An existing, longer file is replaced whole.
  std::string path = TempPath("picture.png");
  { std::ofstream(path) << std::string(100000, 'x'); }
  ASSERT_TRUE(SavePng(canvas.bitmap(), path, &error)) << error;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  EXPECT_TRUE(ReadPng(path, &width, &height, &pixels));
  // A 2 x 2 PNG is far smaller than the 100000 bytes written first, so a size under 1000 shows
  // that the old contents were cut away rather than left past the end of the new file.
  EXPECT_LT(std::filesystem::file_size(path), 1000u);
  std::remove(path.c_str());
  // Neither handle was ever created, and each call must say which kind of object it expected.
  EXPECT_FALSE(SavePng(reinterpret_cast<HBITMAP>(0x50), TempPath("never.png"), &error));
  EXPECT_EQ(error, "not a bitmap");
  EXPECT_FALSE(SavePng(reinterpret_cast<HDC>(0x50), TempPath("never.png"), &error));
  EXPECT_EQ(error, "not a device context");
}

}  // namespace
