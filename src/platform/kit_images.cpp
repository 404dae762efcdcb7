// kit_images.cpp — the picture table: loading PNG and BMP, strips, sub-pictures, off-screen images.
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_workers.h"

#include <png.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace kit {

// Keeps the table of pictures behind the integer handles, together with the back buffer and the
// last presented frame, and reads and writes picture files. loadImage and loadImageStrip go
// through loadPicture, which picks the PNG or BMP reader by the file's first bytes, and addImage
// then gives out the handles. Strip cells and sub-pictures are rectangles of one shared pixel
// buffer, so drawing into one changes what the others show. Draws can be recorded and made later,
// so code that changes the table or needs finished pixels flushes the batch first.
DrawState g_draw;
// Handles freed in the middle stay as dead entries, so the handles after them keep their index.
// Adding a picture can move the whole vector, so an Image pointer from imageFor must not be kept
// across addImage.
static std::vector<Image> s_images;  // handle h is s_images[h - 1]
static Image s_back;
static std::vector<uint32_t> s_presented;
// A present exchanges the back buffer's pixels with the presented frame's instead of copying them:
// while this is set the back buffer's pixels are the presented frame's, and its own vector holds an
// older frame, put right on its next use. A frame that begins with a whole clear never needs them.
static bool s_backIsPresented = false;
static std::string s_dataRoot;
// A flag of its own, because an empty root is a valid choice: it leaves relative paths to the
// working directory.
static bool s_dataRootSet = false;

// The back buffer as it stands, recorded draws not yet made.
static Pixels& backPixels() {
    if (!s_back.pix || s_back.pix->w != g_config.width || s_back.pix->h != g_config.height) {
        s_backIsPresented = false;
        s_back.pix = std::make_shared<Pixels>();
        s_back.pix->w = g_config.width;
        s_back.pix->h = g_config.height;
        s_back.pix->data.assign(size_t(g_config.width) * g_config.height, 0xFF000000u);
        s_back.x = s_back.y = 0;
        s_back.w = g_config.width;
        s_back.h = g_config.height;
        s_back.alpha = false;
        s_back.live = true;
    }
    if (s_backIsPresented) {
        s_backIsPresented = false;
        // The shown pixels are copied back only here, when the back buffer is used again without a
        // promise that it will be cleared. Until then its vector holds an older frame.
        std::copy(s_presented.begin(), s_presented.end(), s_back.pix->data.begin());
    }
    return *s_back.pix;
}

Pixels& backBuffer() {
    flushDrawBatch();
    return backPixels();
}

std::vector<uint32_t>& presentedFrame() {
    size_t n = size_t(g_config.width) * g_config.height;
    if (s_presented.size() != n) {
        s_backIsPresented = false;  // the size changed: so did the back buffer's, made again black
        // Before the first present, or after a change of size, the presented frame is opaque
        // black.
        s_presented.assign(n, 0xFF000000u);
    }
    return s_presented;
}

const std::vector<uint32_t>& presentBackBuffer() {
    Pixels& back = backBuffer();
    std::vector<uint32_t>& shown = presentedFrame();
    // backBuffer has made the recorded draws and undone any earlier exchange, so presenting twice
    // without drawing shows the same frame again, not an older one. Both vectors hold width x
    // height pixels at this point, 480000 at 800 x 600, so either can take the other's place.
    shown.swap(back.data);
    s_backIsPresented = true;
    return shown;
}

void backBufferWillBeCleared() {
    // Call this only when every pixel is about to be overwritten, or the older frame shows
    // through. A buffer of the wrong size is left alone, since backPixels makes it anew anyway.
    if (s_back.pix && s_back.pix->w == g_config.width && s_back.pix->h == g_config.height) s_backIsPresented = false;
}

// Does not flush: a caller that reads or changes the pixels must first see to the recorded draws.
// Dead entries and handles out of range give null, while the back buffer is made on demand.
Image* imageFor(int handle) {
    if (handle == kBackBuffer) {
        backPixels();
        return &s_back;
    }
    if (handle < 1 || size_t(handle) > s_images.size()) return nullptr;
    Image& img = s_images[handle - 1];
    return img.live ? &img : nullptr;
}

// Recorded draws point into the table, so it changes only after they are drawn.
int addImage(const Image& img) {
    static uint32_t s_serial = 0;
    flushDrawBatch();
    s_images.push_back(img);
    s_images.back().live = true;
    // Serials start at 1 and go on counting when a handle number is reused, so a new picture's
    // stamp differs from that of the old one under the same handle.
    s_images.back().serial = ++s_serial;
    return int(s_images.size());
}

void freeImage(int handle) {
    if (handle < 1 || size_t(handle) > s_images.size()) return;
    flushDrawBatch();
    s_images[handle - 1] = Image{};
    // Dead entries are trimmed only from the end. With handles 1, 2 and 3, freeing 2 leaves a gap
    // and the next picture gets 4; freeing 3 instead of adding one then drops both entries, and
    // the next picture gets 2.
    if (size_t(handle) == s_images.size()) {
        while (!s_images.empty() && !s_images.back().live) s_images.pop_back();
    }
    if (g_draw.target == handle) g_draw.target = kBackBuffer;
}

Surface surfaceOf(Image& img) {
    Surface s;
    // The rectangle's offset is counted in rows of the whole buffer, which is why the pitch is the
    // buffer's width and not the rectangle's. In a buffer 128 wide, a cell at (32, 32) starts at
    // pixel 32 * 128 + 32 = 4128.
    s.px = img.pix->data.data() + size_t(img.y) * img.pix->w + img.x;
    s.pitch = img.pix->w;
    s.w = img.w;
    s.h = img.h;
    s.alpha = img.alpha;
    return s;
}

Surface targetSurface() {
    flushDrawBatch();  // the caller draws at once, after what was recorded
    Image* img = imageFor(g_draw.target);
    if (!img) img = imageFor(kBackBuffer);
    // Raised before the caller draws, so that copies and runs made from the earlier pixels count
    // as stale.
    img->pix->version++;
    return surfaceOf(*img);
}

static std::string exeFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating zero, so one byte of the buffer was kept back for it.
    buf[n] = 0;
    std::string p(buf);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// With the root "/game", ".\art\a.png" becomes "./art/a.png", then "art/a.png", then
// "/game/art/a.png". Absolute paths skip the root. If setDataRoot was not called, the first
// relative path fixes the root to the program's own folder.
std::string resolvePath(const char* path) {
    std::string p(path ? path : "");
    for (char& c : p)
        if (c == '\\') c = '/';
    if (!p.empty() && p[0] == '/') return p;
    if (p.rfind("./", 0) == 0) p = p.substr(2);
    if (!s_dataRootSet) {
        s_dataRoot = exeFolder();
        s_dataRootSet = true;
    }
    return s_dataRoot.empty() ? p : s_dataRoot + "/" + p;
}

// ---- PNG ----------------------------------------------------------------------------------------

static void pngError(png_structp png, png_const_charp msg) {
    debugPrint("png: %s", msg);
    // libpng requires that an error handler does not return. The jump lands in the setjmp branch
    // of loadPng or writePngFile, which cleans up.
    png_longjmp(png, 1);
}
static void pngWarning(png_structp, png_const_charp) {}

// The picture being read, for the message that refuses it.
static std::string s_reading;

// A picture the game could hold: its header's size is checked before any pixel is unpacked, so a
// small file that declares a huge picture costs nothing.
static bool withinPictureBudget(uint32_t w, uint32_t h) {
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (uint64_t(w) * h <= kMaxPicturePixels) return true;
    std::fprintf(stderr, "lanternward: %s: %u x %u pixels is more than the %llu a picture may have\n",
                 s_reading.c_str(), w, h, (unsigned long long)kMaxPicturePixels);
    return false;
}

static bool loadPng(FILE* f, Pixels& out, bool& hasAlpha) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Both vectors are declared before setjmp, so a jump back from libpng does not skip their
    // construction or destruction. The output picture is filled only after the whole file has been
    // read.
    std::vector<png_bytep> rows;
    std::vector<uint8_t> raw;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    if (!withinPictureBudget(png_get_image_width(png, info), png_get_image_height(png, info))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    int colourType = png_get_color_type(png, info);
    // A palette, gray or RGB picture without an alpha channel can still carry transparency in a
    // tRNS chunk.
    hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);  // palette -> RGB, gray < 8 bits -> 8 bits, tRNS -> alpha
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte only where there is no alpha, so every kind of PNG arrives as
    // four bytes per pixel.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Checks that the conversions above gave the row size the buffer is laid out for, such as 400
    // bytes for 100 pixels. The jump reuses the clean-up branch.
    if (w == 0 || h == 0 || png_get_rowbytes(png, info) != w * 4) longjmp(png_jmpbuf(png), 1);
    raw.resize(size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = raw.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.w = int(w);
    out.h = int(h);
    out.data.resize(size_t(w) * h);
    for (size_t i = 0; i < out.data.size(); i++) {
        const uint8_t* p = &raw[i * 4];
        uint32_t a = hasAlpha ? p[3] : 0xFF;
        // The bytes come as red, green, blue, alpha: 10 20 30 FF in hex becomes 0xFF102030.
        out.data[i] = (a << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    return true;
}

// Written to a temporary file beside the picture and renamed over it, so that whoever waits for the
// picture (a script, a test photographing the window) sees it whole or not at all.
static int writePngFile(const char* path, const uint32_t* px, int w, int h, int pitch, bool withAlpha);

int writePng(const char* path, const uint32_t* px, int w, int h, int pitch, bool withAlpha) {
    std::string temporary = std::string(path) + ".part";
    // The rename comes only after the file was written and closed without error, so a failed write
    // leaves an earlier picture at this path untouched.
    if (writePngFile(temporary.c_str(), px, w, h, pitch, withAlpha) != 0 || rename(temporary.c_str(), path) != 0) {
        remove(temporary.c_str());
        return -1;
    }
    return 0;
}

static int writePngFile(const char* path, const uint32_t* px, int w, int h, int pitch, bool withAlpha) {
    FILE* f = fopen(path, "wb");
    if (!f) return -1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        if (png) png_destroy_write_struct(&png, nullptr);
        fclose(f);
        return -1;
    }
    int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> row(size_t(w) * channels);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return -1;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) {
        // The pitch counts pixels and may be larger than w, since the source can be a rectangle
        // inside a wider buffer.
        const uint32_t* src = px + size_t(y) * pitch;
        for (int x = 0; x < w; x++) {
            uint8_t* d = &row[size_t(x) * channels];
            d[0] = uint8_t(src[x] >> 16);
            d[1] = uint8_t(src[x] >> 8);
            d[2] = uint8_t(src[x]);
            if (withAlpha) d[3] = uint8_t(src[x] >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so a full disk can first show up here.
    return fclose(f) == 0 ? 0 : -1;
}

// ---- BMP: uncompressed 8-bit (palette), 24-bit and 32-bit, bottom-up or top-down ------------------

static uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
static uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

static bool loadBmp(const std::vector<uint8_t>& file, Pixels& out) {
    // 54 bytes are the 14-byte file header and the smallest accepted info header of 40, so the
    // fixed fields read below lie inside the file.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
    uint32_t dataOffset = le32(&file[10]);
    uint32_t headerSize = le32(&file[14]);
    if (headerSize < 40 || 14 + size_t(headerSize) > file.size()) return false;
    int32_t w = int32_t(le32(&file[18]));
    int32_t hRaw = int32_t(le32(&file[22]));
    uint16_t bits = le16(&file[28]);
    uint32_t compression = le32(&file[30]);
    uint32_t paletteCount = le32(&file[46]);
    // The range is checked before the height is negated, since the lowest 32-bit value has no
    // positive counterpart.
    if (w <= 0 || w > 16384 || hRaw == 0 || hRaw < -16384 || hRaw > 16384) return false;
    bool topDown = hRaw < 0;
    int h = topDown ? -hRaw : hRaw;
    if (!withinPictureBudget(uint32_t(w), uint32_t(h))) return false;
    // BI_RGB, or BI_BITFIELDS for 32-bit with the usual masks.
    if (!(compression == 0 || (compression == 3 && bits == 32))) return false;
    if (bits != 8 && bits != 24 && bits != 32) return false;
    // The three masks take the 12 bytes after the first 54, hence the minimum of 66.
    if (compression == 3) {
        // Only the usual layout (blue, green, red bytes) is read; other masks would show wrong colours.
        if (file.size() < 66 || le32(&file[54]) != 0x00FF0000u || le32(&file[58]) != 0x0000FF00u ||
            le32(&file[62]) != 0x000000FFu)
            return false;
    }
    std::vector<uint32_t> palette;
    if (bits == 8) {
        if (paletteCount == 0 || paletteCount > 256) paletteCount = 256;
        size_t palStart = 14 + size_t(headerSize);
        if (palStart + size_t(paletteCount) * 4 > file.size()) return false;
        // The table always has 256 entries, with those the file leaves out opaque black, so any
        // pixel byte is a valid index.
        palette.resize(256, 0xFF000000u);
        for (uint32_t i = 0; i < paletteCount; i++) {
            const uint8_t* p = &file[palStart + i * 4];
            palette[i] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
    }
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    size_t rowBytes = ((size_t(w) * bits + 31) / 32) * 4;
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (dataOffset > file.size() || rowBytes * h > file.size() - dataOffset) return false;
    out.w = w;
    out.h = h;
    out.data.resize(size_t(w) * h);
    for (int y = 0; y < h; y++) {
        // In a bottom-up file the top row is stored last, so y = 0 reads file row h - 1.
        const uint8_t* row = &file[dataOffset + rowBytes * size_t(topDown ? y : h - 1 - y)];
        uint32_t* dst = &out.data[size_t(y) * w];
        for (int x = 0; x < w; x++) {
            if (bits == 8) {
                dst[x] = palette[row[x]];
            } else {
                const uint8_t* p = row + size_t(x) * (bits / 8);
                dst[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            }
        }
    }
    return true;
}

static bool loadPicture(const char* path, Pixels& out, bool& hasAlpha) {
    std::string full = languagePicturePath(path);
    s_reading = full;
    FILE* f = fopen(full.c_str(), "rb");
    if (!f) return false;
    uint8_t sig[8] = {};
    size_t got = fread(sig, 1, 8, f);
    bool ok = false;
    // The content decides the format, not the file's extension. png_sig_cmp gives 0 on a match,
    // and the rewind lets libpng read the signature itself.
    if (got == 8 && png_sig_cmp(sig, 0, 8) == 0) {
        rewind(f);
        ok = loadPng(f, out, hasAlpha);
    } else if (got >= 2 && sig[0] == 'B' && sig[1] == 'M') {
        std::vector<uint8_t> file;
        rewind(f);
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
            file.insert(file.end(), buf, buf + n);
            // Stops collecting just past 1 GiB; loadBmp then checks its offsets against the bytes
            // actually read.
            if (file.size() > (size_t(1) << 30)) break;
        }
        ok = loadBmp(file, out);
        hasAlpha = false;  // 32-bit BMP alpha is unreliable; such pictures are keyed like 24-bit ones
    }
    fclose(f);
    if (!ok) debugPrint("cannot load picture %s", full.c_str());
    if (ok) out.source = full;
    return ok;
}

}  // namespace kit

using namespace kit;

void setDataRoot(const char* folder) {
    // Trailing slashes go because resolvePath adds its own, but a root of "/" alone is kept.
    s_dataRoot = folder ? folder : "";
    while (s_dataRoot.size() > 1 && s_dataRoot.back() == '/') s_dataRoot.pop_back();
    s_dataRootSet = true;
}

const char* imageSourcePath(int image) {
    Image* img = imageFor(image);
    return img && img->pix ? img->pix->source.c_str() : "";
}

int loadImage(const char* path, int flag) {
    auto pix = std::make_shared<Pixels>();
    bool hasAlpha = false;
    if (!loadPicture(path, *pix, hasAlpha)) return -1;
    Image img;
    img.pix = pix;
    img.w = pix->w;
    img.h = pix->h;
    img.alpha = hasAlpha;
    return addImage(img);
}

int loadImageStrip(const char* path, int count, int across, int down, int cellW, int cellH, int* handles,
                   int flag) {
    if (count <= 0 || across <= 0 || down <= 0 || cellW <= 0 || cellH <= 0 || !handles) return -1;
    if (count > across * down) return -1;
    auto pix = std::make_shared<Pixels>();
    bool hasAlpha = false;
    if (!loadPicture(path, *pix, hasAlpha)) return -1;
    // The grid may be smaller than the picture; pixels to the right of it or below it belong to no
    // cell.
    if (int64_t(across) * cellW > pix->w || int64_t(down) * cellH > pix->h) {
        debugPrint("picture %s too small for %d x %d cells of %d x %d", path, across, down, cellW, cellH);
        return -1;
    }
    for (int i = 0; i < count; i++) {
        Image img;
        img.pix = pix;
        // Cells are numbered row by row: with 5 across, cell 7 is in column 2 of row 1. Each gets
        // a handle of its own, and the shared pixels go when the last Image holding them does.
        img.x = (i % across) * cellW;
        img.y = (i / across) * cellH;
        img.w = cellW;
        img.h = cellH;
        img.alpha = hasAlpha;
        handles[i] = addImage(img);
    }
    return 0;
}

int subImage(int x, int y, int w, int h, int image) {
    Image* parent = imageFor(image);
    if (!parent || image == kBackBuffer || w <= 0 || h <= 0 || x < 0 || y < 0) return -1;
    if (int64_t(x) + w > parent->w || int64_t(y) + h > parent->h) return -1;
    // Copied by value because addImage may move the table and leave the parent pointer dangling.
    // The cached runs and stretched copies describe the parent's rectangle, so they are dropped.
    Image img = *parent;
    img.runs = RunCache{};
    img.doubled.reset();
    img.stretched.clear();
    // Added to the parent's own offset, as the parent may itself be a sub-picture: 10 inside a
    // parent at 40 is column 50 of the buffer.
    img.x += x;
    img.y += y;
    img.w = w;
    img.h = h;
    return addImage(img);
}

int imageSize(int image, int* w, int* h) {
    Image* img = imageFor(image);
    if (!img) return -1;
    if (w) *w = img->w;
    if (h) *h = img->h;
    return 0;
}

uint64_t imageStamp(int image) {
    const Image* img = imageFor(image);
    if (!img) return 0;
    // Serial 3 with version 5 gives 0x0000000300000005. The version belongs to the shared buffer,
    // so a change through one sub-picture alters the stamps of all that share it. A bad handle
    // gives 0.
    return uint64_t(img->serial) << 32 | img->pix->version;
}

int makeScreen(int w, int h, int alpha) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return -1;
    auto pix = std::make_shared<Pixels>();
    pix->w = w;
    pix->h = h;
    // With alpha the picture starts fully transparent, otherwise opaque black.
    pix->data.assign(size_t(w) * h, alpha ? 0u : 0xFF000000u);
    Image img;
    img.pix = pix;
    img.w = w;
    img.h = h;
    img.alpha = alpha != 0;
    return addImage(img);
}

int setDrawTarget(int target) {
    // A bad handle leaves the current target as it was.
    if (!imageFor(target)) return -1;
    g_draw.target = target;
    resetDrawArea();
    return 0;
}

int drawTarget() { return g_draw.target; }

void freeAllImages(int flag) {
    flushDrawBatch();
    // Handles start again from 1, but the serials do not. The back buffer is outside the table and
    // survives.
    s_images.clear();
    g_draw.target = kBackBuffer;
    resetDrawArea();
}

const uint32_t* imagePixels(int image, int* w, int* h, int* pitch) {
    Image* img = imageFor(image);
    if (!img) return nullptr;
    // Recorded draws that only read this picture can wait, since the caller will not change it.
    if (batchWrites(img->pix.get())) flushDrawBatch();
    Surface s = surfaceOf(*img);
    if (w) *w = s.w;
    if (h) *h = s.h;
    if (pitch) *pitch = s.pitch;
    return s.px;
}

uint32_t* imagePixelsForWriting(int image, int* w, int* h, int* pitch) {
    Image* img = image == kBackBuffer ? nullptr : imageFor(image);
    if (!img) return nullptr;
    // Flushed without a test, unlike imagePixels: recorded draws that read this picture must be
    // made while it still has its old pixels.
    flushDrawBatch();
    img->pix->version++;  // the caller's changes make any cached runs of the picture stale
    Surface s = surfaceOf(*img);
    if (w) *w = s.w;
    if (h) *h = s.h;
    if (pitch) *pitch = s.pitch;
    return s.px;
}

// After the next present this memory belongs to the back buffer, so the pointer must be fetched
// again for each frame.
const uint32_t* framePixels() { return presentedFrame().data(); }

int saveImagePng(int image, const char* path) {
    Image* img = imageFor(image);
    if (!img) return -1;
    flushDrawBatch();
    Surface s = surfaceOf(*img);
    return writePng(path, s.px, s.w, s.h, s.pitch, false);
}

// Draws made since the last present are not in the picture.
int saveFramePng(const char* path) {
    return writePng(path, presentedFrame().data(), g_config.width, g_config.height, g_config.width, false);
}
