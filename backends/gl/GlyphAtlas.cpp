#include "backends/gl/GlyphAtlas.hpp"

#include <algorithm>
#include <vector>

#include "backends/gl/FontSet.hpp"
#include "backends/gl/GlApi.hpp"

namespace Backends {

GlyphAtlas::~GlyphAtlas() {
    if (_texture)
        glDeleteTextures(1, &_texture);
}

bool GlyphAtlas::Init() {
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Clear();
    return _texture != 0;
}

void GlyphAtlas::Clear() {
    _glyphs.clear();
    _x = _y = 1;
    _rowHeight = 0;
    if (_filled)
        _size = std::min(_size * 2, _maxSize);
    _filled = false;
    if (!_texture)
        return;
    // The texture is left unfilled: every glyph is written with a blank texel all round it, which is as
    // far as filtering reaches from its corners, so what lies elsewhere is never seen. A texture that
    // starts blank would cost a megabyte of zeros to upload and keep every page of it in memory.
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _size, _size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
}

const GlyphAtlas::Glyph* GlyphAtlas::Get(FontSet& fonts, int font, char32_t codePoint, int pixels) {
    pixels = std::clamp(pixels, 1, kMaxPixelSize);
    const std::uint64_t key = Key(font, codePoint, pixels);
    if (auto it = _glyphs.find(key); it != _glyphs.end())
        return &it->second;

    Glyph glyph;
    FontSet::Bitmap bitmap;
    if (fonts.Rasterize(font, codePoint, pixels, bitmap) && bitmap.size.x > 0) {
        const int w = bitmap.size.x, h = bitmap.size.y;
        if (_x + w + 1 > _size) {
            _x = 1;
            _y += _rowHeight + 1;
            _rowHeight = 0;
        }
        if (_y + h + 1 > _size || w + 2 > _size) {
            _filled = true;
            return nullptr;
        }
        // The bitmap with its blank border: the glyphs are one texel apart and the first one texel in
        // from the edge, so the borders of neighbours fall on the same blank texels.
        const int bw = w + 2, bh = h + 2;
        std::vector<std::uint8_t> bordered(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh), 0);
        for (int y = 0; y < h; ++y)
            std::copy_n(bitmap.coverage.begin() + y * w, w, bordered.begin() + (y + 1) * bw + 1);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, _x - 1, _y - 1, bw, bh, GL_RED, GL_UNSIGNED_BYTE, bordered.data());
        const auto size = static_cast<float>(_size);
        glyph.uvMin = glm::vec2(static_cast<float>(_x), static_cast<float>(_y)) / size;
        glyph.uvMax = glm::vec2(static_cast<float>(_x + w), static_cast<float>(_y + h)) / size;
        glyph.size = {w, h};
        glyph.bearing = bitmap.bearing;
        _x += w + 1;
        _rowHeight = std::max(_rowHeight, h);
    }
    return &_glyphs.emplace(key, glyph).first->second;
}

const GlyphAtlas::Glyph* GlyphAtlas::FindPicture(std::uint64_t key) const {
    const auto it = _glyphs.find(key);
    return it == _glyphs.end() ? nullptr : &it->second;
}

const GlyphAtlas::Glyph* GlyphAtlas::PutPicture(std::uint64_t key, glm::ivec2 size,
                                                const std::uint8_t* coverage) {
    const int w = size.x, h = size.y;
    if (w <= 0 || h <= 0 || w + 2 > _size)
        return nullptr;
    if (_x + w + 1 > _size) {
        _x = 1;
        _y += _rowHeight + 1;
        _rowHeight = 0;
    }
    if (_y + h + 1 > _size)
        return nullptr;
    glBindTexture(GL_TEXTURE_2D, _texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, _x, _y, w, h, GL_RED, GL_UNSIGNED_BYTE, coverage);
    Glyph picture;
    const auto atlas = static_cast<float>(_size);
    picture.uvMin = glm::vec2(static_cast<float>(_x), static_cast<float>(_y)) / atlas;
    picture.uvMax = glm::vec2(static_cast<float>(_x + w), static_cast<float>(_y + h)) / atlas;
    picture.size = size;
    _x += w + 1;
    _rowHeight = std::max(_rowHeight, h);
    return &(_glyphs[key] = picture);
}

}  // namespace Backends
