// Picture loading: PNG colour types, BMP depths, strips cut row by row, broken files, the data root.
#include "kit_fixture.h"

#include <fstream>

namespace {

// A 2 x 1 PNG of any colour type from raw row bytes.
void writeRawPng(const fs::path& path, int w, int h, int depth, int colourType, const std::vector<uint8_t>& raw,
                 const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& trns = {}) {
    // The stdio file belongs to this function: png_init_io only borrows it, so fclose must come
    // after png_destroy_write_struct. ASSERT_NE needs a function returning void, and on failure it
    // leaves this helper, not the test that called it.
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // The header has to be set before the palette and transparency, and all three before
    // png_write_info, which writes them out ahead of the rows.
    png_set_IHDR(png, info, w, h, depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // The null colour argument means trns holds palette alphas. Entries past its end stay opaque,
    // so {0} clears entry 0 and leaves entry 1 at 0xFF.
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    // Taking the row length from the data serves any depth: two RGB pixels of 16 bits give 12
    // bytes, two 4-bit indices give 1. raw must hold exactly h equal rows, and h must not be zero.
    size_t rowBytes = raw.size() / h;
    for (int y = 0; y < h; y++) png_write_row(png, const_cast<uint8_t*>(raw.data() + rowBytes * y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

}  // namespace

// Writes two pixels per format and compares them with 0xAARRGGBB values, so 10, 20, 30 without
// alpha becomes 0xFF0A141E. Pixels of alpha 0 must keep their colour, as in 0x000A141E, which
// would fail if the loader multiplied colour by alpha.
TEST_F(KitTest, PngColourTypesExpandToArgb) {
    struct Case {
        const char* name;
        int depth, type;
        // Bytes as they lie in the PNG row: 16-bit samples have the high byte first, so 10, 0
        // reads as 10. The 4-bit row 0x10 packs index 1 in the high half and index 0 in the low
        // half, giving the second palette colour first.
        std::vector<uint8_t> raw;
        std::vector<png_color> palette;
        std::vector<uint8_t> trns;
        uint32_t want0, want1;
    } cases[] = {
        {"rgb8", 8, PNG_COLOR_TYPE_RGB, {10, 20, 30, 40, 50, 60}, {}, {}, 0xFF0A141Eu, 0xFF28323Cu},
        {"rgba8", 8, PNG_COLOR_TYPE_RGB_ALPHA, {10, 20, 30, 0, 40, 50, 60, 200}, {}, {}, 0x000A141Eu, 0xC828323Cu},
        {"rgb16", 16, PNG_COLOR_TYPE_RGB, {10, 0, 20, 0, 30, 0, 255, 255, 0, 0, 128, 0}, {}, {}, 0xFF0A141Eu,
         0xFFFF0080u},
        {"gray8", 8, PNG_COLOR_TYPE_GRAY, {0, 200}, {}, {}, 0xFF000000u, 0xFFC8C8C8u},
        {"gray-alpha", 8, PNG_COLOR_TYPE_GRAY_ALPHA, {90, 255, 200, 0}, {}, {}, 0xFF5A5A5Au, 0x00C8C8C8u},
        {"palette", 8, PNG_COLOR_TYPE_PALETTE, {1, 0}, {{1, 2, 3}, {200, 100, 50}}, {}, 0xFFC86432u, 0xFF010203u},
        {"palette-trns", 8, PNG_COLOR_TYPE_PALETTE, {1, 0}, {{1, 2, 3}, {200, 100, 50}}, {0}, 0xFFC86432u,
         0x00010203u},
        {"palette-4bit", 4, PNG_COLOR_TYPE_PALETTE, {0x10}, {{1, 2, 3}, {200, 100, 50}}, {}, 0xFFC86432u,
         0xFF010203u},
    };
    for (const Case& c : cases) {
        fs::path p = tempDir() / (std::string(c.name) + ".png");
        writeRawPng(p, 2, 1, c.depth, c.type, c.raw, c.palette, c.trns);
        int img = loadImage(p.c_str(), 0);
        ASSERT_GE(img, 0) << c.name;
        EXPECT_EQ(pixelAt(img, 0, 0), c.want0) << c.name;
        EXPECT_EQ(pixelAt(img, 1, 0), c.want1) << c.name;
    }
}

// Three pixels across make rows that are no multiple of four bytes, 9 at 24 bits and 3 at 8 bits.
// BMP pads them to 12 and 4, so a loader that forgot the padding would misplace the second row.
TEST_F(KitTest, BmpDepthsLoad) {
    std::vector<uint32_t> px = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFFD0E0F0u, 0xFF010203u};
    writeTestBmp(tempDir() / "b24.bmp", px, 3, 2, 24);
    writeTestBmp(tempDir() / "b32.bmp", px, 3, 2, 32);
    // Here the six colours serve as the palette and the pixels are the indices 0 to 5, so the
    // result must equal that of the direct-colour files.
    writeTestBmp(tempDir() / "b8.bmp", {}, 3, 2, 8, px, {0, 1, 2, 3, 4, 5});
    for (const char* name : {"b24.bmp", "b32.bmp", "b8.bmp"}) {
        int img = loadImage((tempDir() / name).c_str(), 0);
        ASSERT_GE(img, 0) << name;
        int w = 0, h = 0;
        imageSize(img, &w, &h);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        // px runs across, then down from the top row: pixel 4 is x 1, y 1. Since BMP files usually
        // store the bottom row first, this also checks that the picture isn't upside down.
        for (int i = 0; i < 6; i++) EXPECT_EQ(pixelAt(img, i % 3, i / 3), px[i]) << name << " pixel " << i;
    }
}

TEST_F(KitTest, BrokenOrMissingPicturesFail) {
    std::vector<uint32_t> px(16 * 16, 0xFF808080u);
    writeTestBmp(tempDir() / "whole.bmp", px, 16, 16, 24);
    writeTestPng(tempDir() / "whole.png", px, 16, 16, false);
    // Truncated copies of good files, a file that is neither format, and a BMP claiming a huge size.
    for (const char* name : {"whole.bmp", "whole.png"}) {
        std::vector<char> bytes(fs::file_size(tempDir() / name));
        FILE* f = fopen((tempDir() / name).c_str(), "rb");
        ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        fclose(f);
        fs::path cut = tempDir() / (std::string("cut_") + name);
        f = fopen(cut.c_str(), "wb");
        // Half of the BMP still includes its header, because 16 rows of 48 bytes put 768 bytes of
        // pixels behind it. The failure must therefore come from the missing rows and not from an
        // unreadable header.
        fwrite(bytes.data(), 1, bytes.size() / 2, f);
        fclose(f);
        EXPECT_EQ(loadImage(cut.c_str(), 0), -1) << name;
        bytes[22] = char(0xFF);  // height 255 with the data of 16 rows
        bytes[23] = 0;
        fs::path huge = tempDir() / (std::string("huge_") + name);
        f = fopen(huge.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        // Offsets 22 and 23 are the low bytes of a BMP's little-endian height. In a PNG the same
        // offsets belong to a big-endian height, where these values mean something else, so the
        // check is tied to the BMP.
        if (std::string(name) == "whole.bmp") {
            EXPECT_EQ(loadImage(huge.c_str(), 0), -1);
        }
    }
    FILE* f = fopen((tempDir() / "text.png").c_str(), "wb");
    fputs("not a picture", f);
    fclose(f);
    // The name ends in .png but the content doesn't match, so the extension alone must not get a
    // file accepted.
    EXPECT_EQ(loadImage((tempDir() / "text.png").c_str(), 0), -1);
    EXPECT_EQ(loadImage((tempDir() / "absent.png").c_str(), 0), -1);
}

// A 3 x 2 sheet of 4 x 4 cells, each cell one colour: cells are numbered across, then down.
TEST_F(KitTest, StripsAreCutRowByRow) {
    const int cellW = 4, cellH = 4, across = 3, down = 2;
    std::vector<uint32_t> px(size_t(cellW * across) * cellH * down);
    // Red grows by 40 and blue by 7 per cell, so no two cells match and both stay within a byte:
    // cell 5 has red 210 and blue 35. Cell 4 is 0xFFAA001C.
    auto cellColour = [](int i) { return 0xFF000000u | uint32_t(i * 40 + 10) << 16 | uint32_t(i * 7); };
    // Whole division turns a pixel into its cell: x 5, y 6 lies in column 1 of row 1, which is 1 *
    // 3 + 1 = cell 4.
    for (int y = 0; y < cellH * down; y++)
        for (int x = 0; x < cellW * across; x++)
            px[size_t(y) * cellW * across + x] = cellColour((y / cellH) * across + x / cellW);
    writeTestPng(tempDir() / "sheet.png", px, cellW * across, cellH * down, false);
    writeTestBmp(tempDir() / "sheet.bmp", px, cellW * across, cellH * down, 24);
    for (const char* name : {"sheet.png", "sheet.bmp"}) {
        int handles[5] = {};
        // Five of the six cells are asked for, so a partly used last row must be accepted. Success
        // is 0 here, and the pictures come back through handles.
        ASSERT_EQ(loadImageStrip((tempDir() / name).c_str(), 5, across, down, cellW, cellH, handles, 0), 0);
        for (int i = 0; i < 5; i++) {
            int w = 0, h = 0;
            imageSize(handles[i], &w, &h);
            EXPECT_EQ(w, cellW);
            EXPECT_EQ(h, cellH);
            EXPECT_EQ(pixelAt(handles[i], 0, 0), cellColour(i)) << name << " cell " << i;
            // Together with the pixel at 0, 0 this tests opposite corners of the cell, so a cut
            // shifted by even one pixel shows a neighbour's colour or runs off the sheet.
            EXPECT_EQ(pixelAt(handles[i], 3, 3), cellColour(i)) << name << " cell " << i;
        }
        // More cells than the sheet holds, or cells larger than it: refused.
        EXPECT_EQ(loadImageStrip((tempDir() / name).c_str(), 7, across, down, cellW, cellH, handles, 0), -1);
        // Six cells fit the 3 x 2 layout, so the count is no reason to refuse. The size is: two
        // rows of 5 pixels need 10, and the sheet has 8.
        EXPECT_EQ(loadImageStrip((tempDir() / name).c_str(), 6, across, down, cellW, cellH + 1, handles, 0), -1);
    }
}

TEST_F(KitTest, RelativePathsResolveUnderTheDataRoot) {
    fs::create_directories(tempDir() / "data/img/game/system");
    writeTestPng(tempDir() / "data/img/game/system/dot.png", {0xFF123456u}, 1, 1, false);
    setDataRoot(tempDir().c_str());
    // The doubled slash here and the backslashes below must lead to the same file as the plain
    // path.
    int img = loadImage("data/img//game/system/dot.png", 0);
    ASSERT_GE(img, 0);
    EXPECT_EQ(pixelAt(img, 0, 0), 0xFF123456u);
    EXPECT_GE(loadImage("data\\img\\game\\system\\dot.png", 0), 0);
    // With the root moved, the path that just worked must fail, which shows that loading follows
    // the current root and doesn't fall back on the earlier one.
    setDataRoot("/nonexistent-folder");
    EXPECT_EQ(loadImage("data/img/game/system/dot.png", 0), -1);
}

// A present hands the frame over without copying it; the back buffer still holds what was drawn,
// whether the next frame draws over it, clears part of it, clears it whole, or presents it again.
TEST_F(KitTest, TheBackBufferKeepsItsPixelsAcrossPresents) {
    const uint32_t red = 0xC80A14u, blue = 0x0000FFu, green = 0x00FF00u;
    // Rows are 800 pixels long, so x 25, y 5 is index 4025. The mask drops the top byte, leaving
    // colour alone to compare. shownAt reads the presented frame and backAt the buffer being
    // drawn.
    auto shownAt = [](int x, int y) { return framePixels()[y * 800 + x] & 0xFFFFFFu; };
    auto backAt = [](int x, int y) { return imagePixels(-2, nullptr, nullptr, nullptr)[y * 800 + x] & 0xFFFFFFu; };
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        setDrawThreads(threads);
        for (bool batch : {false, true}) {
            SCOPED_TRACE(batch ? "in a batch" : "at once");
            // The batch stays open across the presents and pixel reads below, so those must take
            // account of draws made earlier in the same batch.
            if (batch) beginDrawBatch();
            // The previous pass leaves its green box in the back buffer, so each pass has to start
            // from a whole clear.
            clearScreen();
            drawBox(0, 0, 10, 10, makeColor(200, 10, 20), 1);
            // This box lies right of x 400, outside the area cleared later, and so tells a partial
            // clear from a whole one.
            drawBox(700, 0, 710, 10, makeColor(200, 10, 20), 1);
            presentFrame();
            // Drawn on without a clear: the last frame stays under the new box.
            drawBox(20, 0, 30, 10, makeColor(0, 0, 255), 1);
            EXPECT_EQ(shownAt(25, 5), 0u) << "the shown frame changed before the next present";
            EXPECT_EQ(backAt(5, 5), red);
            presentFrame();
            EXPECT_EQ(shownAt(5, 5), red);
            EXPECT_EQ(shownAt(25, 5), blue);
            // Nothing drawn: the same frame again.
            presentFrame();
            EXPECT_EQ(shownAt(5, 5), red);
            EXPECT_EQ(shownAt(25, 5), blue);
            EXPECT_EQ(shownAt(705, 5), red);
            // Half cleared: the right half is kept.
            setDrawArea(0, 0, 400, 600);
            clearScreen();
            resetDrawArea();
            presentFrame();
            EXPECT_EQ(shownAt(5, 5), 0u);
            EXPECT_EQ(shownAt(705, 5), red);
            // Cleared whole: nothing of any earlier frame comes back.
            clearScreen();
            drawBox(40, 0, 50, 10, makeColor(0, 255, 0), 1);
            presentFrame();
            EXPECT_EQ(shownAt(705, 5), 0u);
            EXPECT_EQ(shownAt(25, 5), 0u);
            EXPECT_EQ(shownAt(45, 5), green);
            EXPECT_EQ(backAt(45, 5), green);
            // A second present without drawing makes sure that the cleared frame is the one kept,
            // and that older pixels don't return one present later.
            presentFrame();
            EXPECT_EQ(shownAt(705, 5), 0u);
            EXPECT_EQ(shownAt(45, 5), green);
            if (batch) endDrawBatch();
        }
    }
}

TEST_F(KitTest, PresentedFrameSavesAsPng) {
    drawBox(0, 0, 10, 10, makeColor(200, 10, 20), 1);
    presentFrame();
    drawBox(0, 0, 10, 10, makeColor(0, 0, 255), 1);  // after presenting: not in the shown frame
    EXPECT_EQ(framePixels()[5 * 800 + 5] & 0xFFFFFF, 0xC80A14u);
    fs::path out = tempDir() / "frame.png";
    ASSERT_EQ(saveFramePng(out.c_str()), 0);
    int img = loadImage(out.c_str(), 0);
    ASSERT_GE(img, 0);
    int w = 0, h = 0;
    imageSize(img, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // The box excludes its far edge: a box from 0 to 10 covers pixel 9 but not pixel 10, which
    // stays black.
    EXPECT_EQ(pixelAt(img, 9, 9) & 0xFFFFFF, 0xC80A14u);
    EXPECT_EQ(pixelAt(img, 10, 10) & 0xFFFFFF, 0u);
    EXPECT_NE(saveFramePng("/nonexistent-folder/frame.png"), 0);
}

namespace {

// The CRC of a PNG chunk (ISO 3309), bit by bit.
uint32_t chunkCrc(const std::vector<uint8_t>& bytes) {
    // Starting from all ones and inverting at the end are part of the PNG checksum. Bits are taken
    // lowest first, which is why the register shifts right and the polynomial is in its reflected
    // form.
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void putBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
}

// A PNG of a signature, a header chunk declaring w x h, an empty data chunk and an end chunk.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        putBe32(out, uint32_t(data.size()));
        // The type is gathered with the data because a chunk's CRC covers both but not the length
        // written before them. Taking exactly 4 characters leaves out the string's closing zero.
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        putBe32(out, chunkCrc(typed));
    };
    std::vector<uint8_t> ihdr;
    putBe32(ihdr, w);
    putBe32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    chunk("IHDR", ihdr);
    // The stream holds no rows, so loading would fail at the pixels too. That is why the test also
    // looks at the message to see that the size was the reason.
    chunk("IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}); // an empty deflate stream
    chunk("IEND", {});
    return out;
}

} // namespace

// A small file that declares a huge picture is refused from its header, naming the file; pictures
// within the budget still load.
TEST_F(KitTest, PicturesOverThePixelBudgetAreRefusedByName) {
    struct Case {
        const char* name;
        uint32_t w, h;
    };
    // The budget of 16777216 is 4096 x 4096. wide.png exceeds it by one column of 4096 pixels, and
    // tall.png by a single pixel.
    const Case cases[] = {{"huge.png", 16384, 16384}, {"wide.png", 4097, 4096}, {"tall.png", 1, 16777217}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path p = tempDir() / c.name;
        std::vector<uint8_t> bytes = pngHeaderOnly(c.w, c.h);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before loadImage opens it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Captures can't be nested, so each one must be ended by GetCapturedStderr before the next
        // begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(loadImage(p.c_str(), 0), -1);
        std::string err = testing::internal::GetCapturedStderr();
        // tall.png just has to fail: its 16777217 rows may already exceed libpng's own height
        // limit, so the wording isn't checked.
        if (c.h <= 16384)
            EXPECT_NE(err.find(p.string() + ": " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                               " pixels is more than the 16777216 a picture may have"),
                      std::string::npos)
                << err;
    }
    // A BMP header declaring 8192 x 8192.
    std::vector<uint8_t> bmp(54, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    auto le = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) bmp[at + i] = uint8_t(v >> (8 * i));
    };
    // Little-endian header fields: pixels start at 54 (14 + 40), the info header is 40 bytes, then
    // width and height. One plane and 24 bits follow, and the file ends where the pixels would
    // begin.
    le(10, 54), le(14, 40), le(18, 8192), le(22, 8192);
    bmp[26] = 1, bmp[28] = 24;
    fs::path b = tempDir() / "huge.bmp";
    std::ofstream(b, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadImage(b.c_str(), 0), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(b.string() + ": 8192 x 8192 pixels is more than"), std::string::npos) << err;

    fs::path small = tempDir() / "small.png";
    writeRawPng(small, 2, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6});
    EXPECT_GE(loadImage(small.c_str(), 0), 0);
}

namespace {

// A picture's stamp changes when its pixels may have changed (drawn into, handed out for writing)
// and when its handle is given to another picture; drawing from it or reading it keeps the stamp.
TEST_F(KitTest, ImageStampsFollowChangesAndHandleReuse) {
    const int canvas = makeScreen(16, 16, 0);
    const int chip = makeScreen(8, 8, 1);
    ASSERT_GT(canvas, 0);
    uint64_t stamp = imageStamp(canvas);
    EXPECT_NE(stamp, 0u);
    // Zero is the answer for a handle with no picture, so a live picture's stamp must be something
    // else.
    EXPECT_EQ(imageStamp(12345), 0u);
    const struct {
        const char* what;
        void (*act)(int canvas, int chip);
        bool changes;
    } cases[] = {
        {"drawn from", [](int, int c) { drawImage(0, 0, c, 1); }, false},
        {"read", [](int cv, int) { imagePixels(cv, nullptr, nullptr, nullptr); }, false},
        {"drawn into", [](int cv, int c) { setDrawTarget(cv); drawImage(2, 2, c, 1); setDrawTarget(kBackBuffer); }, true},
        {"a box in a batch", [](int cv, int) {
             beginDrawBatch();
             setDrawTarget(cv);
             drawBox(0, 0, 4, 4, makeColor(1, 2, 3), 1);
             setDrawTarget(kBackBuffer);
             endDrawBatch();
         }, true},
        {"handed out for writing", [](int cv, int) { imagePixelsForWriting(cv, nullptr, nullptr, nullptr); }, true},
    };
    for (const auto& c : cases) {
        c.act(canvas, chip);
        EXPECT_EQ(imageStamp(canvas) != stamp, c.changes) << c.what;
        // Taking the stamp afresh lets the next case be judged on its own action, not on a change
        // made by an earlier one.
        stamp = imageStamp(canvas);
    }
    freeAllImages(0);
    const int again = makeScreen(16, 16, 0);
    // The test needs the same handle back. With a different one, differing stamps would say
    // nothing about reuse.
    ASSERT_EQ(again, canvas) << "the handle is taken again";
    EXPECT_NE(imageStamp(again), stamp);
}

// The target counts as cleared from a whole clearScreen until the next draw into it; draws are plain
// in the default state only.
TEST_F(KitTest, ClearedTargetAndPlainStateAreReported) {
    const int other = makeScreen(32, 32, 0);
    setDrawTarget(kBackBuffer);
    clearScreen();
    EXPECT_EQ(drawTargetIsClear(), 1);
    drawImage(0, 0, other, 0);  // a draw into the target
    EXPECT_EQ(drawTargetIsClear(), 0);
    clearScreen();
    setDrawTarget(other);
    EXPECT_EQ(drawTargetIsClear(), 0) << "another target";
    setDrawTarget(kBackBuffer);
    // The cleared mark belongs to the target: it survives switching to another picture and back,
    // as long as nothing is drawn.
    EXPECT_EQ(drawTargetIsClear(), 1);
    setDrawArea(0, 0, 100, 100);
    clearScreen();
    // The target was reported clear just before, yet a clear limited to 100 x 100 must not be
    // reported as a whole one.
    EXPECT_EQ(drawTargetIsClear(), 0) << "a clear of part of the target";
    resetDrawArea();

    EXPECT_EQ(drawStateIsPlain(), 1);
    // Small departures from the default: one brightness channel at 254, or a clip that loses a
    // single column, is enough to stop the state being plain.
    const struct {
        const char* what;
        void (*set)();
    } unplain[] = {
        {"blend", [] { setBlendMode(BLEND_ALPHA, 255); }},
        {"bright", [] { setDrawBright(255, 254, 255); }},
        {"clip", [] { setDrawArea(1, 0, 800, 600); }},
        {"transparent colour", [] { setTransparentColor(255, 0, 255); }},
    };
    for (const auto& u : unplain) {
        u.set();
        EXPECT_EQ(drawStateIsPlain(), 0) << u.what;
        // All four settings are put back whichever one was changed, so the cases don't affect each
        // other. The default transparent colour is 0, 117, 117.
        setBlendMode(BLEND_NONE, 0);
        setDrawBright(255, 255, 255);
        resetDrawArea();
        setTransparentColor(0, 117, 117);
        EXPECT_EQ(drawStateIsPlain(), 1) << "after " << u.what;
    }
}

} // namespace
