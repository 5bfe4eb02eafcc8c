/*
 * Packs glyph bitmaps and caller-supplied coverage pictures into one single-channel texture,
 * filling it in rows from left to right and top to bottom. Get and PutPicture share the cursor
 * (_x, _y, _rowHeight) and the map of entries. When Get finds no room it returns nullptr and marks
 * the page filled; the next Clear then empties the atlas and enlarges it. Clear also ends every
 * entry handed out before, so pointers and texture coordinates must not be kept across it.
 */
#include "backends/desktop/GlyphAtlas.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "backends/desktop/FontSet.hpp"

namespace Backends {

GlyphAtlas::~GlyphAtlas() {
    if (_texture)
        glDeleteTextures(1, &_texture);
}

bool GlyphAtlas::Init() {
    glGenTextures(1, &_texture);
    glBindTexture(GL_TEXTURE_2D, _texture);
    // The default minifying filter expects mipmaps, and without them the texture would be
    // incomplete; linear filtering needs only the one level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture must already exist here, because Clear allocates its storage and returns early
    // without one.
    Clear();
    return _texture != 0;
}

void GlyphAtlas::Clear() {
    _glyphs.clear();
    _x = _y = 1;
    _rowHeight = 0;
    // Grows only if a glyph failed to fit since the last Clear: a page of 1024 becomes 2048,
    // capped at _maxSize. Otherwise the size stays and only the contents go.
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
    // Clamped before the key is made, so all sizes above kMaxPixelSize share one entry.
    pixels = std::clamp(pixels, 1, kMaxPixelSize);
    const std::uint64_t key = Key(font, codePoint, pixels);
    if (auto it = _glyphs.find(key); it != _glyphs.end())
        return &it->second;

    Glyph glyph;
    TTF_Font* face = fonts.AtPixelSize(font, pixels);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    SDL_Surface* surface = nullptr;
    // If the metrics or the rendering fail, the surface stays null and an entry without a bitmap
    // is cached, so the character is not tried again until Clear.
    if (TTF_GlyphMetrics32(face, static_cast<Uint32>(codePoint), &minX, &maxX, &minY, &maxY, &advance) == 0)
        surface =
            TTF_RenderGlyph32_Blended(face, static_cast<Uint32>(codePoint), SDL_Color{255, 255, 255, 255});
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    if (surface) {
        // The bitmap is cropped to its ink; the crop's top-left lies at (minX, maxY) from the pen.
        const auto alphaAt = [&](int x, int y) {
            const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            std::uint32_t pixel;
            SDL_memcpy(&pixel, row + x * 4, 4);
            return static_cast<std::uint8_t>(pixel >> 24);
        };
        // Starting with the bounds inside out means that a bitmap without ink, such as a space,
        // leaves right < left. It then takes no room in the atlas but is still cached.
        int left = surface->w, right = -1, top = surface->h, bottom = -1;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (alphaAt(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right >= left) {
            const int w = right - left + 1, h = bottom - top + 1;
            // The extra 1 keeps room for the right-hand border: on a page 1024 wide with _x at
            // 1000, a width of 23 still fits and 24 starts a new row.
            if (_x + w + 1 > _size) {
                _x = 1;
                _y += _rowHeight + 1;
                _rowHeight = 0;
            }
            if (_y + h + 1 > _size || w + 2 > _size) {
                // Nothing is cached for this glyph, so asking again after Clear makes a fresh
                // attempt on the larger page.
                _filled = true;
                SDL_FreeSurface(surface);
                return nullptr;
            }
            // The bitmap with its blank border: the glyphs are one texel apart and the first one texel
            // in from the edge, so the borders of neighbours fall on the same blank texels.
            const int bw = w + 2, bh = h + 2;
            std::vector<std::uint8_t> alpha(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    alpha[static_cast<std::size_t>((y + 1) * bw + x + 1)] = alphaAt(left + x, top + y);
            glBindTexture(GL_TEXTURE_2D, _texture);
            // Rows are bw single bytes with no padding; GL's default alignment of 4 would read a
            // 7-byte row as 8 and skew the picture.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, _x - 1, _y - 1, bw, bh, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
            const auto size = static_cast<float>(_size);
            // The coordinates cover the ink without its border. A 10 by 12 glyph at (1, 1) uploads
            // 12 by 14 texels from (0, 0), spans 1/1024 to 11/1024 across a 1024 page, and moves
            // _x to 12.
            glyph.uvMin = glm::vec2(static_cast<float>(_x), static_cast<float>(_y)) / size;
            glyph.uvMax = glm::vec2(static_cast<float>(_x + w), static_cast<float>(_y + h)) / size;
            glyph.size = {w, h};
            glyph.bearing = {minX, maxY};
            _x += w + 1;
            _rowHeight = std::max(_rowHeight, h);
        }
        SDL_FreeSurface(surface);
    }
    return &_glyphs.emplace(key, glyph).first->second;
}

// Pictures and glyphs share one map, so a picture's key must differ from every key that Key makes
// for a glyph.
const GlyphAtlas::Glyph* GlyphAtlas::FindPicture(std::uint64_t key) const {
    const auto it = _glyphs.find(key);
    return it == _glyphs.end() ? nullptr : &it->second;
}

// `coverage` holds size.x * size.y bytes, row by row without padding. Returns nullptr for an empty
// size or when the picture does not fit in what is left of the page.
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
    // Assigning replaces an entry already under this key; the texels of the earlier picture stay
    // occupied until Clear.
    return &(_glyphs[key] = picture);
}

}  // namespace Backends
