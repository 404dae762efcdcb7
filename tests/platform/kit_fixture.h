// kit_fixture.h — the headless kit for platform tests, and small picture fixtures written to a temp folder.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_hooks.h"

namespace fs = std::filesystem;

// Gives each platform test a fresh headless kit and a way to put known pixels in and read them
// back. imageFrom writes a PNG into one temp folder per run and loads it, while a BMP from
// writeTestBmp is loaded by the test itself. KitTest sets the shared drawing state (target, blend,
// bright, filter, clip, transparent colour) to known values before each test, so a test may change
// it without putting it back. After drawing, pixelAt and backPixel return packed pixels, which
// rgbOf splits into channels.
struct Rgb {
    int r, g, b;
};

inline Rgb rgbOf(uint32_t p) { return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }

// A fresh temp folder per test binary run.
inline const fs::path& tempDir() {
    // The lambda runs at the first call only, so later calls reuse the same folder. mkdtemp
    // rewrites the X's in place, so the template must be a writable array.
    static fs::path dir = [] {
        char tmpl[] = "/tmp/lw_platform_XXXXXX";
        char* d = mkdtemp(tmpl);
        return fs::path(d ? d : "/tmp");
    }();
    return dir;
}

// Writes 8-bit PNGs: colour type PNG_COLOR_TYPE_RGB / RGB_ALPHA from ARGB pixels.
inline void writeTestPng(const fs::path& path, const std::vector<uint32_t>& px, int w, int h, bool alpha) {
    FILE* f = fopen(path.c_str(), "wb");
    // ASSERT_NE leaves this function on failure, which is why the helper has to return void.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; y++) {
        int n = 0;
        for (int x = 0; x < w; x++) {
            uint32_t p = px[size_t(y) * w + x];
            // PNG wants red, green, blue, alpha in byte order, so the top byte of the ARGB word
            // goes last, and is left out without alpha.
            row[n++] = uint8_t(p >> 16);
            row[n++] = uint8_t(p >> 8);
            row[n++] = uint8_t(p);
            if (alpha) row[n++] = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// A 24-bit (bits 24) or 32-bit bottom-up BMP, or 8-bit with the given palette and indices.
inline void writeTestBmp(const fs::path& path, const std::vector<uint32_t>& px, int w, int h, int bits,
                         const std::vector<uint32_t>& palette = {}, const std::vector<uint8_t>& indices = {}) {
    // Rows are padded to a multiple of four bytes: 2 pixels at 24 bits are 48 bits, which gives 2
    // words, or 8 bytes for 6 bytes of colour.
    size_t rowBytes = ((size_t(w) * bits + 31) / 32) * 4;
    size_t palBytes = bits == 8 ? palette.size() * 4 : 0;
    size_t offset = 54 + palBytes;
    std::vector<uint8_t> f(offset + rowBytes * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) f[at + i] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, uint32_t(offset));
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1;
    f[28] = uint8_t(bits);
    put32(46, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); i++) put32(54 + i * 4, palette[i] & 0xFFFFFF);
    for (int y = 0; y < h; y++) {
        // The positive height in the header means the last row is stored first, so row 0 goes to
        // the end of the file.
        uint8_t* row = &f[offset + rowBytes * size_t(h - 1 - y)];
        for (int x = 0; x < w; x++) {
            // An 8-bit picture is made from the indices alone; px is not read.
            if (bits == 8) {
                row[x] = indices[size_t(y) * w + x];
                continue;
            }
            uint32_t p = px[size_t(y) * w + x];
            uint8_t* d = row + size_t(x) * (bits / 8);
            d[0] = uint8_t(p);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p >> 16);
            if (bits == 32) d[3] = 0xFF;
        }
    }
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fwrite(f.data(), 1, f.size(), out);
    fclose(out);
}

// Loads a picture made of the given ARGB pixels (written as PNG with or without alpha).
inline int imageFrom(const std::vector<uint32_t>& px, int w, int h, bool alpha) {
    // A new file name for each call, so no fixture overwrites an earlier one.
    static int counter = 0;
    fs::path p = tempDir() / ("fixture_" + std::to_string(counter++) + ".png");
    writeTestPng(p, px, w, h, alpha);
    return loadImage(p.c_str(), 0);
}

inline uint32_t pixelAt(int image, int x, int y) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(image, &w, &h, &pitch);
    // Outside the picture, or without pixels, a marker value comes back instead of a read out of
    // bounds. The pitch counts pixels, not bytes.
    if (!px || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    return px[size_t(y) * pitch + x];
}

inline uint32_t backPixel(int x, int y) { return pixelAt(-2, x, y); }

// The back buffer's pixels, row after row without the pitch.
inline std::vector<uint32_t> frameBytes() {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(-2, &w, &h, &pitch);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; y++) out.insert(out.end(), px + size_t(y) * pitch, px + size_t(y) * pitch + w);
    return out;
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless mode and the screen size are set before kitInit, and the drawing state after
        // it. A failed kitInit ends SetUp, and the test body is then not run.
        kitUseHeadless(1);
        setGraphMode(800, 600, 32, 60);
        ASSERT_EQ(kitInit(), 0);
        setLanguage("ja"); // the Japanese texts and pictures these checks were written for
        freeAllImages(0);
        setDrawTarget(kBackBuffer);
        setBlendMode(BLEND_NONE, 255);
        setDrawBright(255, 255, 255);
        setDrawFilter(0);
        resetDrawArea();
        setTransparentColor(0, 117, 117);
        clearScreen();
    }
    void TearDown() override {
        freeAllImages(0);
        kitEnd();
    }
};
