#pragma once

#include <algorithm>
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>

namespace Backends {

class FontSet;

// Rasterised glyphs packed into one single-channel texture, row by row. A glyph is rendered once per
// font and pixel size and kept until the atlas fills up; then the caller clears it and asks again.
// The texture starts small (the first screens need few glyphs) and each clear after it filled up
// doubles its side, up to the full size.
class GlyphAtlas {
public:
    struct Glyph {
        glm::vec2 uvMin{0.0f};  // texture corners, uvMin at the bitmap's top-left
        glm::vec2 uvMax{0.0f};
        glm::ivec2 size{0};     // bitmap size in pixels (0 for blanks)
        glm::ivec2 bearing{0};  // the bitmap's top-left corner from the pen on the baseline, y up
    };

    static constexpr int kMaxPixelSize = 256;

    explicit GlyphAtlas(int size = 1024, int firstSize = 512)
        : _maxSize(size), _size(std::min(firstSize, size)) {}
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Makes the texture (needs the GL context).
    bool Init();
    // The glyph of `codePoint` in `font` at `pixels` (clamped to kMaxPixelSize); nullptr when the atlas is
    // full.
    const Glyph* Get(FontSet& fonts, int font, char32_t codePoint, int pixels);
    void Clear();
    // Pictures other than glyphs (icons) under keys of their own: the one kept under PictureKey(id,
    // pixels) or nullptr; and a coverage bitmap (`size`, its top row first) put under that key, or
    // nullptr when the atlas is full.
    static std::uint64_t PictureKey(std::uint32_t id, int pixels) {
        return (std::uint64_t{1} << 63) | (static_cast<std::uint64_t>(id) << 24) |
               static_cast<std::uint64_t>(pixels);
    }
    const Glyph* FindPicture(std::uint64_t key) const;
    const Glyph* PutPicture(std::uint64_t key, glm::ivec2 size, const std::uint8_t* coverage);
    unsigned Texture() const { return _texture; }
    // The texture's side in texels.
    int Size() const { return _size; }

private:
    static std::uint64_t Key(int font, char32_t codePoint, int pixels) {
        return (static_cast<std::uint64_t>(font) << 40) | (static_cast<std::uint64_t>(pixels) << 24) |
               codePoint;
    }

    int _maxSize;
    int _size;
    bool _filled = false;
    unsigned _texture = 0;
    int _x = 1, _y = 1, _rowHeight = 0;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
};

}  // namespace Backends
