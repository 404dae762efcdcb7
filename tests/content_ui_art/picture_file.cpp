/*
 * Loads a picture into packed RGBA rows, top row first, whichever format it came from. readPicture
 * puts dataRoot in front of the path and chooses the reader by the file ending; a failure shows
 * only as ok being false.
 */
#include "picture_file.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

std::string dataRoot() {
  const char* env = std::getenv("LANTERNWARD_TEST_DATA");
  return env && *env ? env : LW_BINARY_DIR;
}

static Picture readPng(const std::string& path) {
  Picture p;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.w = (int)image.width;
  p.h = (int)image.height;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  // If decoding fails here, the size is already set, so ok is what callers must test.
  p.ok = png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr) != 0;
  return p;
}

static uint32_t le32(const uint8_t* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24); }

static Picture readBmp(const std::string& path) {
  Picture p;
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
  uint32_t offset = le32(&b[10]);
  int w = (int)le32(&b[18]), h = (int)le32(&b[22]);
  int bits = b[28] | (b[29] << 8);
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || bits != 24) return p;
  // BMP rows are padded to multiples of 4 bytes: 10 pixels take 30 bytes, stored as 32.
  size_t rowBytes = (size_t(w) * 3 + 3) & ~size_t(3);
  if (offset + rowBytes * h > b.size()) return p;
  p.w = w;
  p.h = h;
  p.rgba.resize(size_t(w) * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Rows are stored bottom first, so with h 12, y 0 reads stored row 11; the bytes run blue,
      // green, red.
      const uint8_t* s = &b[offset + (h - 1 - y) * rowBytes + x * 3];
      uint8_t* d = &p.rgba[(size_t(y) * w + x) * 4];
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = (d[0] == 0 && d[1] == 117 && d[2] == 117) ? 0 : 255;
    }
  p.ok = true;
  return p;
}

Picture readPicture(const std::string& gamePath) {
  std::string full = dataRoot() + "/" + gamePath;
  if (full.size() > 4 && full.compare(full.size() - 4, 4, ".bmp") == 0) return readBmp(full);
  return readPng(full);
}
