// kit_text.cpp — fonts found through fontconfig, rendered by FreeType, cached per glyph.
//
// An edged font draws every glyph's coverage dilated by the edge size in the edge colour first, then
// the glyphs themselves on top, so one glyph's edge never covers its neighbour.
#include "platform/kit.h"
#include "platform/kit_blend.h"
#include "platform/kit_internal.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace kit {

constexpr int kFontBase = 0x40000000;

struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, advance = 0;
    std::vector<uint8_t> cov;   // w x h
    std::vector<uint8_t> edge;  // (w + 2E) x (h + 2E), empty without an edge
};

struct Font {
    FT_Face face = nullptr;
    std::string file;
    FT_Face fallback = nullptr;  // the Japanese face, for characters a Latin face lacks
    bool fallbackTried = false;
    int size = 0, edge = 0, ascent = 0, lineHeight = 0;
    bool antialias = true;
    std::unordered_map<uint32_t, Glyph> glyphs;
    bool live = false;
};

static FT_Library s_ft = nullptr;
static std::vector<Font> s_fonts;

bool releaseFont(int handle) {
    int i = handle - kFontBase;
    if (i < 0 || size_t(i) >= s_fonts.size() || !s_fonts[i].live) return false;
    if (s_fonts[i].face) FT_Done_Face(s_fonts[i].face);
    if (s_fonts[i].fallback) FT_Done_Face(s_fonts[i].fallback);
    s_fonts[i] = Font{};
    return true;
}

}  // namespace kit

using namespace kit;

namespace {

// Faces the game asks for by their Windows names, and what stands in for them here.
struct FaceAlias {
    const char* requested;
    const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};

#ifdef __EMSCRIPTEN__
// A page has no fontconfig: the faces the game's catalogues name are packed with the data under
// /fonts, and this table finds them.
struct PackedFace {
    const char* family;
    const char* file;
    bool japanese;
};
constexpr PackedFace kPackedFaces[] = {
    {"IPAGothic", "/fonts/ipag.ttf", true},
    {"Linux Biolinum O", "/fonts/LinBiolinum_R.otf", false},
};

std::string findExactFamily(const char* family) {
    for (const PackedFace& p : kPackedFaces)
        if (family && strcasecmp(family, p.family) == 0) return p.file;
    return "";
}

// The family asked for when it can show Japanese, else the packed Japanese face.
std::string findFontFile(const char* family) {
    for (const PackedFace& p : kPackedFaces)
        if (p.japanese && family && strcasecmp(family, p.family) == 0) return p.file;
    for (const PackedFace& p : kPackedFaces)
        if (p.japanese) return p.file;
    return "";
}
#else
// The file of an installed face whose family is exactly the one asked for (a Latin face of a
// language's catalogue); empty when there is none.
std::string findExactFamily(const char* family) {
    if (!family || !*family) return "";
    std::string result;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)family);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* got = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch && got &&
            strcasecmp((const char*)got, family) == 0 && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            result = (const char*)file;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return result;
}

// A font file for the family that can show Japanese; empty when none is installed.
std::string findFontFile(const char* family) {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);  // hands fontconfig's configuration back, so leak checkers stay quiet
        return true;
    }();
    if (!ready) return "";
    std::string result;
    for (int attempt = 0; attempt < 2 && result.empty(); attempt++) {
        FcPattern* pat = FcPatternCreate();
        if (attempt == 0 && family && *family) FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)family);
        FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)"sans-serif");
        FcPatternAddString(pat, FC_LANG, (const FcChar8*)"ja");
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        if (match) {
            FcChar8* file = nullptr;
            FcCharSet* cs = nullptr;
            bool japanese = FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch &&
                            FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x753B);
            if (japanese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) result = (const char*)file;
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    return result;
}
#endif

// Next code point of UTF-8 text; malformed bytes give U+FFFD and advance one byte.
uint32_t nextCodePoint(const unsigned char*& p) {
    unsigned c = *p++;
    if (c < 0x80) return c;
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; i++) {
        if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

// The Japanese face at the font's size, opened the first time a Latin face lacks a character (a
// Japanese name shown in an English text); null for a Japanese font itself.
FT_Face fallbackFace(Font& f) {
    if (f.fallbackTried) return f.fallback;
    f.fallbackTried = true;
    std::string file = findFontFile("IPAGothic");
    if (file.empty() || file == f.file) return nullptr;
    if (FT_New_Face(s_ft, file.c_str(), 0, &f.fallback) != 0) return f.fallback = nullptr;
    if (FT_Set_Pixel_Sizes(f.fallback, 0, FT_UInt(f.size)) != 0) {
        FT_Done_Face(f.fallback);
        f.fallback = nullptr;
    }
    return f.fallback;
}

const Glyph& glyphFor(Font& f, uint32_t cp) {
    auto it = f.glyphs.find(cp);
    if (it != f.glyphs.end()) return it->second;
    Glyph g;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | (f.antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    FT_Face face = f.face;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 && cp >= 0x80)
        if (FT_Face fallback = fallbackFace(f)) {
            face = fallback;
            index = FT_Get_Char_Index(face, cp);
        }
    if (FT_Load_Glyph(face, index, flags) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.w = int(bm.width);
        g.h = int(bm.rows);
        g.advance = int((slot->advance.x + 32) >> 6);
        g.cov.assign(size_t(g.w) * g.h, 0);
        for (int y = 0; y < g.h; y++) {
            const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
            for (int x = 0; x < g.w; x++) {
                uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
                g.cov[size_t(y) * g.w + x] = v;
            }
        }
    }
    int e = f.edge;
    if (e > 0 && g.w > 0 && g.h > 0) {
        int ew = g.w + 2 * e, eh = g.h + 2 * e;
        g.edge.assign(size_t(ew) * eh, 0);
        for (int y = 0; y < eh; y++)
            for (int x = 0; x < ew; x++) {
                uint8_t best = 0;
                for (int dy = -e; dy <= e; dy++)
                    for (int dx = -e; dx <= e; dx++) {
                        if (dx * dx + dy * dy > e * e + e) continue;
                        int sx = x - e + dx, sy = y - e + dy;
                        if (sx < 0 || sy < 0 || sx >= g.w || sy >= g.h) continue;
                        best = std::max(best, g.cov[size_t(sy) * g.w + sx]);
                    }
                g.edge[size_t(y) * ew + x] = best;
            }
    }
    return f.glyphs.emplace(cp, std::move(g)).first->second;
}

Font* fontFor(int handle) {
    int i = handle - kFontBase;
    if (i < 0 || size_t(i) >= s_fonts.size() || !s_fonts[i].live) return nullptr;
    return &s_fonts[i];
}

void drawCoverage(const Surface& t, int ox, int oy, const uint8_t* cov, int w, int h, uint32_t colour,
                  const BlendCtx& c, int cx1, int cy1, int cx2, int cy2) {
    for (int y = 0; y < h; y++) {
        int ty = oy + y;
        if (ty < cy1 || ty >= cy2) continue;
        uint32_t* row = t.px + size_t(ty) * t.pitch;
        for (int x = 0; x < w; x++) {
            int tx = ox + x;
            uint8_t a = cov[size_t(y) * w + x];
            if (a == 0 || tx < cx1 || tx >= cx2) continue;
            blendPixel(row[tx], colour, a, c);
        }
    }
}

}  // namespace

int createFont(const char* face, int size, int thickness, int type, int charset, int edgeSize, int italic,
               int handle) {
    if (size <= 0 || size > 512) return -1;
    const char* family = face;
    for (const FaceAlias& a : kFaceAliases)
        if (face && std::strcmp(face, a.requested) == 0) family = a.family;
    // A face that cannot show Japanese is taken only when asked for by its own family name.
    std::string file = findFontFile(family);
    if (family == face) {
        std::string exact = findExactFamily(face);
        if (!exact.empty()) file = exact;
    }
    if (file.empty()) return -1;
    if (!s_ft && FT_Init_FreeType(&s_ft) != 0) return -1;
    Font f;
    if (FT_New_Face(s_ft, file.c_str(), 0, &f.face) != 0) return -1;
    if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(size)) != 0) {
        FT_Done_Face(f.face);
        return -1;
    }
    if (italic) {
        FT_Matrix shear = {0x10000, 0x3000, 0, 0x10000};
        FT_Set_Transform(f.face, &shear, nullptr);
    }
    // Type bit 0 asks for an edge, bit 1 for anti-aliasing; 34 is the anti-aliased edged font.
    bool edged = (type & 1) || type == 34;
    f.antialias = (type & 2) != 0;
    f.size = size;
    f.file = file;
    f.edge = edged ? std::clamp(edgeSize, 0, 16) : 0;
    f.ascent = int((f.face->size->metrics.ascender + 32) >> 6);
    f.lineHeight = int((f.face->size->metrics.height + 32) >> 6);
    f.live = true;
    for (size_t i = 0; i < s_fonts.size(); i++)
        if (!s_fonts[i].live) {
            s_fonts[i] = std::move(f);
            return kFontBase + int(i);
        }
    s_fonts.push_back(std::move(f));
    return kFontBase + int(s_fonts.size() - 1);
}

void drawTextWithFont(int x, int y, const char* text, uint32_t colour, int font, uint32_t edgeColour, int vertical) {
    Font* f = fontFor(font);
    if (!f || !text) return;
    watchText(text);
    Surface t = targetSurface();
    int cx1, cy1, cx2, cy2;
    clipRect(t, cx1, cy1, cx2, cy2);
    if (cx1 >= cx2 || cy1 >= cy2) return;
    BlendCtx c = currentBlend(t.alpha);
    int e = f->edge;
    // Pass 0 draws the edges of the whole text, pass 1 the glyphs.
    for (int pass = f->edge > 0 ? 0 : 1; pass < 2; pass++) {
        int penX = x + e, baseY = y + e + f->ascent;
        const unsigned char* p = (const unsigned char*)text;
        while (*p) {
            uint32_t cp = nextCodePoint(p);
            if (cp == '\n') {
                penX = x + e;
                baseY += f->lineHeight + 2 * e;
                continue;
            }
            const Glyph& g = glyphFor(*f, cp);
            if (pass == 0 && !g.edge.empty())
                drawCoverage(t, penX + g.left - e, baseY - g.top - e, g.edge.data(), g.w + 2 * e, g.h + 2 * e,
                             edgeColour & 0xFFFFFFu, c, cx1, cy1, cx2, cy2);
            if (pass == 1 && g.w > 0)
                drawCoverage(t, penX + g.left, baseY - g.top, g.cov.data(), g.w, g.h, colour & 0xFFFFFFu, c, cx1, cy1,
                             cx2, cy2);
            penX += g.advance;
        }
    }
}

int textWidth(const char* text, int font) {
    Font* f = fontFor(font);
    if (!f || !text) return 0;
    int width = 0, line = 0;
    const unsigned char* p = (const unsigned char*)text;
    while (*p) {
        uint32_t cp = nextCodePoint(p);
        if (cp == '\n') {
            width = std::max(width, line);
            line = 0;
            continue;
        }
        line += glyphFor(*f, cp).advance;
    }
    return std::max(width, line);
}
