/*
 * Opens font files, finds which font of a fallback chain has a character, and gives text widths
 * and glyph bitmaps. Open loads the first usable font and keeps the others as paths, which Lookup
 * opens in order when a character is missing from those before. The display and heavy faces are
 * appended behind the chain and are reached only through a family name, so face indexes already
 * given out stay valid. Widths are in units of the font size, rounded at one fixed size, while
 * Rasterize works at the pixel size asked for. Const methods open fonts and fill caches, so use
 * from several threads needs a lock outside.
 */
#include "backends/gl/FontSet.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "backends/gl/GlyphHinter.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Log.hpp"

namespace Backends {

namespace {

// The largest font file read: the CJK fallbacks are a few megabytes.
constexpr std::size_t kFontFileLimit = std::size_t{64} << 20;
// The largest glyph drawn, in pixels to the em (the atlas keeps none larger).
constexpr int kMaxRaster = 256;

// FreeType's fixed-point arithmetic, so that the metrics come out as it gives them: a 16.16 scale from
// font units to 26.6 pixels, products rounded, pixel values rounded up.
std::int64_t DivFix(std::int64_t a, std::int64_t b) {
    // Adding half the divisor rounds to the nearest value: 1024 over 2048 gives 32768, which is
    // 0.5 in 16.16. A divisor of zero or less gives 0.
    return b > 0 ? (a * 65536 + b / 2) / b : 0;
}
std::int64_t MulFix(std::int64_t a, std::int64_t b) {
    // The size is rounded without its sign, so that a value and its negative round alike: 3 times
    // 0.5 gives 2, and -3 times 0.5 gives -2.
    const bool negative = (a < 0) != (b < 0);
    const std::int64_t c = (std::abs(a) * std::abs(b) + 0x8000) >> 16;
    return negative ? -c : c;
}
int CeilPixels(std::int64_t value26dot6) {
    // 64 is exactly one pixel and stays 1, while 65 becomes 2. Negative values go up towards zero:
    // -65 becomes -1.
    return static_cast<int>((value26dot6 + 63) >> 6);
}

// Does no range check, so the caller must know that the bytes are there; four are the most the
// result holds.
std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// Why the font at `offset` of `data` cannot be used, or empty: stb_truetype follows the offsets of the
// table directory without checking them, so a file cut short (or not a font at all) is refused here,
// before it reads past its end.
std::string TableDirectoryFault(const std::string& data, int offset) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();
    if (offset < 0 || static_cast<std::size_t>(offset) + 12 > size)
        return "not a TrueType or OpenType font";
    // The table count sits 4 bytes into the 12-byte header, and each table has a record of 16
    // bytes: ten tables need 172 bytes from offset on.
    const std::size_t tables = BigEndian(bytes + offset + 4, 2);
    if (static_cast<std::size_t>(offset) + 12 + 16 * tables > size)
        return "its table directory runs past the end of the file (cut short?)";
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* record = bytes + offset + 12 + 16 * i;
        // Both are 32-bit values held in 64 bits, so their sum cannot wrap round and slip under
        // the size.
        const std::uint64_t start = BigEndian(record + 8, 4), length = BigEndian(record + 12, 4);
        if (start + length > size)
            return "its table '" + std::string(reinterpret_cast<const char*>(record), 4) +
                   "' runs past the end of the file (cut short?)";
    }
    return {};
}

}  // namespace

// One loaded font file. info keeps a pointer into data, so the bytes must neither move nor change
// once the font is set up; that is why fonts are made in place and handed round by shared pointer.
struct FontSet::Font {
    std::string data;
    stbtt_fontinfo info{};
    int unitsPerEm = 0;
    std::int64_t measureScale = 0;  // 16.16, font units to 26.6 pixels at kMeasureSize

    // The heights its Latin letters line up at, in font units (see GlyphZones), read on first use.
    mutable std::optional<GlyphZones> zones;

    // 0 means that the font has no glyph for the character.
    int Glyph(char32_t codePoint) const { return stbtt_FindGlyphIndex(&info, static_cast<int>(codePoint)); }
    // Measures flat letters (x, H) against round ones (o, O), which reach a little beyond the
    // line. With x 1000 units high and o 1020, xHeight is {1000, 1020}. The zones are created
    // before measuring, so a font without these letters keeps the defaults and is not asked again.
    const GlyphZones& Zones() const {
        if (zones)
            return *zones;
        zones.emplace();
        const auto box = [&](char32_t c, int& bottom, int& top) {
            int x0 = 0, x1 = 0, glyph = Glyph(c);
            return glyph != 0 && stbtt_GetGlyphBox(&info, glyph, &x0, &bottom, &x1, &top) != 0;
        };
        int bottom = 0, top = 0, roundBottom = 0, roundTop = 0;
        if (box(U'x', bottom, top) && box(U'o', roundBottom, roundTop)) {
            zones->baseline = {0.0f, static_cast<float>(roundBottom)};
            zones->xHeight = {static_cast<float>(top), static_cast<float>(roundTop)};
        }
        if (box(U'H', bottom, top) && box(U'O', roundBottom, roundTop))
            zones->capHeight = {static_cast<float>(top), static_cast<float>(roundTop)};
        return *zones;
    }
    // `units` font units at kMeasureSize, in whole pixels rounded up, per unit of font size.
    float Measured(int units) const {
        return static_cast<float>(CeilPixels(MulFix(units, measureScale))) / static_cast<float>(kMeasureSize);
    }
};

// Gives null with the reason in error if the file cannot be read or is not usable as a font.
std::shared_ptr<FontSet::Font> FontSet::Load(const std::string& path, std::string& error) {
    auto font = std::make_shared<Font>();
    std::optional<std::string> data = Engine::ReadFile(path, &error, kFontFileLimit);
    if (!data)
        return nullptr;
    font->data = std::move(*data);
    // Taken only after the move into the font, since this is the pointer stb_truetype goes on
    // using.
    const auto* bytes = reinterpret_cast<const unsigned char*>(font->data.data());
    // The header's tables are looked up by offsets inside the file: a file too short for one is no font.
    const int offset = font->data.size() >= 16 ? stbtt_GetFontOffsetForIndex(bytes, 0) : -1;
    error = TableDirectoryFault(font->data, offset);
    if (!error.empty())
        return nullptr;
    // The 20 bytes asked for after head cover the units to the em, read from its bytes 18 and 19
    // below.
    if (!stbtt_InitFont(&font->info, bytes, offset) || font->info.head <= 0 ||
        static_cast<std::size_t>(font->info.head) + 20 > font->data.size()) {
        error = "not a TrueType or OpenType font";
        return nullptr;
    }
    font->unitsPerEm = (bytes[font->info.head + 18] << 8) | bytes[font->info.head + 19];
    // Rasterize divides by this number, so zero in particular must not get through.
    if (font->unitsPerEm < 16) {
        error = "its head table gives " + std::to_string(font->unitsPerEm) + " units to the em";
        return nullptr;
    }
    // The factor 64 makes the scaled results 26.6 pixels, as CeilPixels expects them.
    font->measureScale = DivFix(std::int64_t{kMeasureSize} * 64, font->unitsPerEm);
    return font;
}

std::vector<std::string> FontSet::DefaultPaths() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
            "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"};
}

std::string FontSet::DefaultDisplayPath() {
    return "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf";
}

// Empty entries are dropped, so "a.ttf::b.ttf:" gives two paths.
std::vector<std::string> FontSet::SplitPaths(std::string_view list) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const std::string_view part = list.substr(0, colon);
        if (!part.empty())
            paths.emplace_back(part);
        if (colon == std::string_view::npos)
            break;
        list.remove_prefix(colon + 1);
    }
    return paths;
}

// Needs at least one font that opens. Paths that fail before it are dropped, so that face 0 is an
// open font; FontFor and the line metrics depend on that.
std::shared_ptr<FontSet> FontSet::Open(const std::vector<std::string>& paths, std::string& error) {
    std::shared_ptr<FontSet> set(new FontSet());
    std::string tried;
    for (const std::string& path : paths) {
        if (!set->_faces.empty() && set->_faces.front().font) {
            // The first font is open: the rest wait until a character needs them.
            set->_faces.push_back({path, nullptr, false});
            continue;
        }
        tried += (tried.empty() ? "" : ", ") + path;
        set->_faces.assign(1, {path, nullptr, false});
        if (!set->OpenFace(0))
            set->_faces.clear();
    }
    if (set->_faces.empty()) {
        error = "no font could be opened (tried " + (tried.empty() ? std::string("no path") : tried) +
                "); install fonts-dejavu-core and fonts-droid-fallback, or name font files with --fonts "
                "\"a.ttf:b.ttf\" or TRIMLINE_FONTS";
        return nullptr;
    }
    // Fixed before any display or heavy face is added, which keeps those out of the search for
    // ordinary text.
    set->_chainCount = set->_faces.size();
    const Font& first = *set->_faces.front().font;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&first.info, &ascent, &descent, &lineGap);
    // The metrics come from the first font alone, so a line keeps its height when a fallback font
    // supplies some of its letters. Descent is negative below the baseline, hence the subtraction.
    set->_lineHeight = first.Measured(ascent - descent + lineGap);
    set->_ascent = first.Measured(ascent);
    set->_descent = first.Measured(descent);
    return set;
}

// Reads a face's file at most once: tried is set before loading, so a font that failed is not read
// again for each further character.
bool FontSet::OpenFace(std::size_t index) const {
    Face& f = _faces[index];
    if (f.tried)
        return f.font != nullptr;
    f.tried = true;
    std::string error;
    f.font = Load(f.path, error);
    if (!f.font) {
        Engine::Log::Info("FONTS: {} not used: {}", f.path, error);
        return false;
    }
    return true;
}

FontSet::~FontSet() = default;

// Does not open the face: one not opened yet answers false, so callers go through OpenFace first.
bool FontSet::Has(int font, char32_t codePoint) const {
    const Face& f = _faces[static_cast<std::size_t>(font)];
    return f.font && f.font->Glyph(codePoint) != 0;
}

// Gives an index that can be drawn with in every case; 0 stands in when no font has the character.
int FontSet::FontFor(char32_t codePoint) const {
    const int found = Lookup(codePoint);
    if (found >= 0)
        return found;
    // Drawn with the first font's box for a missing glyph; said once per character (control characters,
    // which are never drawn, are not worth a line).
    if (codePoint >= 0x20 && _reported.insert(codePoint).second)
        Engine::Log::Warning("FONT: no font of the chain ({}) has a glyph for U+{:04X}; it shows as a box",
                             ChainNames(), static_cast<std::uint32_t>(codePoint));
    return 0;
}

// The first display font that opens stays, and later calls just answer true. It is loaded at once,
// not on demand, because the caller is told whether it worked.
bool FontSet::OpenDisplayFace(const std::string& path) {
    if (_display >= 0 || path.empty())
        return _display >= 0;
    std::string error;
    std::shared_ptr<Font> font = Load(path, error);
    if (!font) {
        Engine::Log::Warning("FONTS: display font {} not used ({}); headings are drawn as body text", path,
                             error);
        return false;
    }
    _display = static_cast<int>(_faces.size());
    // Marked as tried, since it is already open; OpenFace then simply confirms it.
    _faces.push_back({path, std::move(font), true});
    return true;
}

// Only notes the paths. Covers opens a face when a heading first needs it, and the order given
// here is the order of preference.
void FontSet::AddHeavyFaces(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (path.empty())
            continue;
        _heavy.push_back(static_cast<int>(_faces.size()));
        _faces.push_back({path, nullptr, false});
    }
}

std::vector<std::string> FontSet::DefaultHeavyPaths() {
    return {"/usr/share/fonts/truetype/noto/NotoSans-Black.ttf",
            "/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc"};
}

namespace {
// Marks a family name that stands for a face index: FaceFamily writes 3 as "@face:3" and
// PinnedFace reads it back.
constexpr std::string_view kFacePrefix = "@face:";
}

std::string FontSet::FaceFamily(int font) {
    return std::string(kFacePrefix) + std::to_string(font);
}

// Gives -1 for any name not of that form. The index is not checked against the faces, so callers
// have to compare it with their number.
int FontSet::PinnedFace(std::string_view family) {
    if (family.substr(0, kFacePrefix.size()) != kFacePrefix)
        return -1;
    int value = 0;
    const std::string_view digits = family.substr(kFacePrefix.size());
    // Six digits at most keep the value below a million, far from overflowing an int.
    if (digits.empty() || digits.size() > 6)
        return -1;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Whether this one face can draw the whole text, opening it if need be. Text that is empty or all
// blanks counts as covered.
bool FontSet::Covers(int font, std::string_view utf8) const {
    if (font < 0 || static_cast<std::size_t>(font) >= _faces.size() || !OpenFace(static_cast<std::size_t>(font)))
        return false;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += Engine::Utf8Next(utf8, i, cp);
        // Blanks and line breaks are laid out, not drawn from the face.
        if (cp <= 0x20 || cp == 0xA0 || cp == 0x3000)
            continue;
        if (!Has(font, cp))
            return false;
    }
    return true;
}

// Picks one face for a whole heading, so that its letters do not come from different fonts: the
// display face, or else the first heavy face that has them all. If none does, the family stays as
// it is and FontFor decides letter by letter.
std::string FontSet::HeadingFamily(std::string_view utf8, std::string_view family) const {
    if (family != kDisplayFamily)
        return std::string(family);
    if (_display >= 0 && Covers(_display, utf8))
        return std::string(family);
    for (const int heavy : _heavy)
        if (Covers(heavy, utf8))
            return FaceFamily(heavy);
    return std::string(family);
}

int FontSet::FontFor(char32_t codePoint, std::string_view family) const {
    // A pinned face is used where it has the character, and the ordinary chain otherwise. Control
    // characters skip this and go the ordinary way.
    if (const int pinned = PinnedFace(family);
        pinned >= 0 && static_cast<std::size_t>(pinned) < _faces.size() && codePoint >= 0x20) {
        if (OpenFace(static_cast<std::size_t>(pinned)) && Has(pinned, codePoint))
            return pinned;
        return FontFor(codePoint);
    }
    if (_display < 0 || family != kDisplayFamily || codePoint < 0x20)
        return FontFor(codePoint);
    // The answers can be kept for good because the display face never changes once it is set.
    auto it = _inDisplay.find(codePoint);
    if (it == _inDisplay.end())
        it = _inDisplay.emplace(codePoint, Has(_display, codePoint)).first;
    return it->second ? _display : FontFor(codePoint);
}

float FontSet::TextWidth(std::string_view utf8, std::string_view family) const {
    // Without a display face or a pinned one, the family makes no difference and the plain measure
    // does.
    if ((_display < 0 || family != kDisplayFamily) && PinnedFace(family) < 0)
        return TextWidth(utf8);
    float width = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += Engine::Utf8Next(utf8, i, cp);
        width += Advance(FontFor(cp, family), cp);
    }
    return width;
}

// Asks without the warning that FontFor logs for a missing character.
bool FontSet::HasGlyph(char32_t codePoint) const {
    return Lookup(codePoint) >= 0;
}

// Searches the chain in order and opens a further font only if those before it lack the character.
// The result is kept, -1 included, as the chain is fixed after Open.
int FontSet::Lookup(char32_t codePoint) const {
    if (auto it = _fontOf.find(codePoint); it != _fontOf.end())
        return it->second;
    int found = -1;
    for (std::size_t i = 0; i < _chainCount; ++i) {
        if (!OpenFace(i))
            continue;
        if (Has(static_cast<int>(i), codePoint)) {
            found = static_cast<int>(i);
            break;
        }
    }
    _fontOf.emplace(codePoint, found);
    return found;
}

std::string FontSet::ChainNames() const {
    std::string names;
    for (std::size_t i = 0; i < _chainCount; ++i) {
        const Face& f = _faces[i];
        // Fonts not opened are left out. For a path without a slash, find_last_of gives npos, and
        // adding 1 wraps to 0, so the whole name is taken.
        if (f.font)
            names += (names.empty() ? "" : ", ") + f.path.substr(f.path.find_last_of('/') + 1);
    }
    return names;
}

// The pen's step in units of the font size. The index should be one from FontFor: a face that is
// not open gives 0, and that answer is kept.
float FontSet::Advance(int font, char32_t codePoint) const {
    if (codePoint == '\n' || codePoint == '\r')
        return 0.0f;
    // The font goes in the upper 32 bits and the character in the lower: font 1 with U+0041 gives
    // 0x100000041.
    const std::uint64_t key = (static_cast<std::uint64_t>(font) << 32) | codePoint;
    if (auto it = _advances.find(key); it != _advances.end())
        return it->second;
    float value = 0.0f;
    if (const Font* f = _faces[static_cast<std::size_t>(font)].font.get()) {
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&f->info, f->Glyph(codePoint), &advance, &bearing);
        value = f->Measured(advance);
    }
    _advances.emplace(key, value);
    return value;
}

// A plain sum of advances, without kerning. Line breaks count as zero, so text of several lines is
// measured as if it were one.
float FontSet::TextWidth(std::string_view utf8) const {
    float width = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += Engine::Utf8Next(utf8, i, cp);
        width += Advance(cp);
    }
    return width;
}

// Gives false only if the face is not open or pixels is not positive. True with an empty bitmap
// means there is nothing to draw, or that the glyph is too large.
bool FontSet::Rasterize(int font, char32_t codePoint, int pixels, Bitmap& bitmap) const {
    bitmap = Bitmap{};
    const Font* f = _faces[static_cast<std::size_t>(font)].font.get();
    if (!f || pixels <= 0)
        return false;
    // Glyph 0 is the font's box for a missing character, drawn as such.
    const int glyph = f->Glyph(codePoint);
    // pixels is the size of the em, not the height of the letters.
    const float scale = static_cast<float>(pixels) / static_cast<float>(f->unitsPerEm);
    stbtt_vertex* shape = nullptr;
    const int count = stbtt_GetGlyphShape(&f->info, glyph, &shape);
    if (count <= 0 || !shape)
        return true;
    // The outline in pixels, hinted, then back in the font's form in 64ths of a pixel (its coordinates
    // are 16-bit), which stb_truetype fills.
    GlyphOutline outline;
    outline.vertices.reserve(static_cast<std::size_t>(count));
    const auto px = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
    };
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = shape[i];
        const auto step = v.type == STBTT_vmove    ? GlyphOutline::Step::Move
                          : v.type == STBTT_vline  ? GlyphOutline::Step::Line
                          : v.type == STBTT_vcurve ? GlyphOutline::Step::Quad
                                                   : GlyphOutline::Step::Cubic;
        outline.vertices.push_back({step, px(v.x, v.y), px(v.cx, v.cy), px(v.cx1, v.cy1)});
    }
    // PostScript outlines (cubic curves) are drawn as they are, as FreeType's light hinting leaves them
    // but for a trace; TrueType ones are hinted.
    bool cubic = false;
    for (const GlyphOutline::Vertex& v : outline.vertices)
        cubic = cubic || v.step == GlyphOutline::Step::Cubic;
    // The zones are in font units, the outline already in pixels: an x-height of 1000 units at
    // 2048 to the em and 16 pixels becomes 7.8125.
    const GlyphZones& units = f->Zones();
    const auto zone = [&](const GlyphZones::Zone& z) {
        return GlyphZones::Zone{z.flat * scale, z.overshoot * scale};
    };
    if (!cubic)
        GlyphHinter::Hint(outline, {zone(units.baseline), zone(units.xHeight), zone(units.capHeight)},
                          static_cast<float>(pixels));
    glm::vec2 lo(1e9f), hi(-1e9f);
    const auto fixed = [](float value) {
        // 7.8125 pixels become 500. The clamp keeps values within 16 bits, about 512 pixels either
        // way.
        return static_cast<short>(std::clamp(std::lround(value * 64.0f), -32767L, 32767L));
    };
    for (int i = 0; i < count; ++i) {
        const GlyphOutline::Vertex& v = outline.vertices[static_cast<std::size_t>(i)];
        stbtt_vertex& out = shape[i];
        out.x = fixed(v.to.x);
        out.y = fixed(v.to.y);
        out.cx = fixed(v.c1.x);
        out.cy = fixed(v.c1.y);
        out.cx1 = fixed(v.c2.x);
        out.cy1 = fixed(v.c2.y);
        // The curves stay inside their control points.
        const int points = v.step == GlyphOutline::Step::Cubic  ? 3
                           : v.step == GlyphOutline::Step::Quad ? 2
                                                                : 1;
        // Ordered so that the first one, two or three entries are those the step uses; the others
        // are no part of the outline and must not widen the box.
        const glm::vec2 reach[] = {v.to, v.c1, v.c2};
        for (int k = 0; k < points; ++k) {
            lo = glm::min(lo, reach[k]);
            hi = glm::max(hi, reach[k]);
        }
    }
    // The pixels the outline may reach, y down from the baseline.
    const int x0 = static_cast<int>(std::floor(lo.x)), x1 = static_cast<int>(std::ceil(hi.x));
    // The signs swap top and bottom: an outline from -0.2 to 7.8 above the baseline covers rows -8
    // to 1, nine in all.
    const int y0 = static_cast<int>(std::floor(-hi.y)), y1 = static_cast<int>(std::ceil(-lo.y));
    const int w = x1 - x0, h = y1 - y0;
    // Refuses boxes without area and those more than 1024 pixels wide or high, before memory is
    // taken for them. The shape belongs to stb_truetype and has to be freed on this way out too.
    if (w <= 0 || h <= 0 || w > 4 * kMaxRaster || h > 4 * kMaxRaster) {
        stbtt_FreeShape(&f->info, shape);
        return true;
    }
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    stbtt__bitmap target{w, h, w, coverage.data()};
    // The scale of 1/64 undoes the fixed-point form, x0 and y0 move the box to the bitmap's
    // corner, and the 1 before the last argument turns y downwards.
    stbtt_Rasterize(&target, 0.35f, shape, count, 1.0f / 64.0f, 1.0f / 64.0f, 0.0f, 0.0f, x0, y0, 1, nullptr);
    stbtt_FreeShape(&f->info, shape);
    // The box is that of the outline's points; the ink may stop short of it.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (coverage[static_cast<std::size_t>(y * w + x)]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // right is still -1 if no pixel was covered, so the bitmap stays empty.
    if (right < left)
        return true;
    bitmap.size = {right - left + 1, bottom - top + 1};
    // From the pen to the left edge of the ink, and from the baseline up to its top: y0 = -8 with
    // one empty row above the ink gives 7.
    bitmap.bearing = {x0 + left, -(y0 + top)};
    bitmap.coverage.resize(static_cast<std::size_t>(bitmap.size.x) * static_cast<std::size_t>(bitmap.size.y));
    // Copies the inked part row by row, so that the result has no padding between its rows.
    for (int y = 0; y < bitmap.size.y; ++y)
        std::copy_n(coverage.begin() + (top + y) * w + left, bitmap.size.x,
                    bitmap.coverage.begin() + y * bitmap.size.x);
    return true;
}

// Widths are kept per unit of font size, so they scale in proportion: 3.5 at size 20 is 70.
float FontTextMeasurer::Width(std::string_view utf8, float fontSize, std::string_view font) const {
    return _fonts->TextWidth(utf8, font) * fontSize;
}

// The same for every font name, as the metrics are those of the first font.
float FontTextMeasurer::LineHeight(float fontSize, std::string_view) const {
    return _fonts->LineHeight() * fontSize;
}

// The name returned can be passed back to Width, which then measures with the face chosen here.
std::string FontTextMeasurer::Face(std::string_view utf8, std::string_view font) const {
    return _fonts->HeadingFamily(utf8, font);
}

}  // namespace Backends
