/*
 * Chooses a font for each character and measures text with it, reading metrics at one reference
 * size and caching them per unit of font size. Open builds the chain and the line metrics; after
 * that FontFor goes through Lookup, which opens later fonts on demand, and Advance and TextWidth
 * build on its answer. The caches assume that the chain keeps its order once Open returns.
 * Rasterising uses a second handle per face, from AtPixelSize, so that changing pixel sizes never
 * disturbs the measuring handle.
 */
#include "backends/desktop/FontSet.hpp"

#include "engine/core/Log.hpp"

namespace Backends {

std::vector<std::string> FontSet::DefaultPaths() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
            "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"};
}

std::string FontSet::DefaultDisplayPath() {
    return "/usr/share/fonts/opentype/cherrybomb/CherryBomb-Regular.otf";
}

// "a.ttf::b.ttf" gives two paths, since the empty part between the colons is dropped. A trailing
// colon leaves an empty list, which ends the loop, and an empty input gives no paths.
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

std::shared_ptr<FontSet> FontSet::Open(const std::vector<std::string>& paths, std::string& error) {
    // SDL_ttf counts its starts. The set is created only after this one succeeds, so its
    // destructor's TTF_Quit pairs with it on every later return, the failing one included.
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return nullptr;
    }
    std::shared_ptr<FontSet> set(new FontSet());
    std::string tried;
    for (const std::string& path : paths) {
        if (!set->_faces.empty() && set->_faces.front().measure) {
            // The first font is open: the rest wait until a character needs them.
            set->_faces.push_back({path, nullptr, nullptr, 0, false});
            continue;
        }
        tried += (tried.empty() ? "" : ", ") + path;
        // Until a font opens, each path takes the single slot 0 and is cleared again on failure.
        // Unreadable files ahead of the first good one therefore leave no gap: with a bad "a.ttf"
        // and a good "b.ttf", font 0 is "b.ttf".
        set->_faces.assign(1, {path, nullptr, nullptr, 0, false});
        if (!set->OpenFace(0))
            set->_faces.clear();
    }
    if (set->_faces.empty()) {
        error = "no font could be opened (tried " + (tried.empty() ? std::string("no path") : tried) +
                "); install fonts-dejavu-core and fonts-droid-fallback, or name font files with --fonts "
                "\"a.ttf:b.ttf\" or TRIMLINE_FONTS";
        return nullptr;
    }
    // Fixes the length of the chain before a display face can be appended, so loops up to
    // _chainCount never reach that face.
    set->_chainCount = set->_faces.size();
    TTF_Font* first = set->_faces.front().measure;
    const auto size = static_cast<float>(kMeasureSize);
    // Dividing by the reference size of 128 gives values per unit of font size: a line skip of 160
    // is stored as 1.25, which at font size 24 makes 30.
    set->_lineHeight = static_cast<float>(TTF_FontLineSkip(first)) / size;
    set->_ascent = static_cast<float>(TTF_FontAscent(first)) / size;
    set->_descent = static_cast<float>(TTF_FontDescent(first)) / size;
    return set;
}

// Callable from const lookups because _faces is mutable. `tried` is set before the attempt, so a
// file that cannot be read is opened and logged once, not again for every new character.
bool FontSet::OpenFace(std::size_t index) const {
    Face& f = _faces[index];
    if (f.tried)
        return f.measure != nullptr;
    f.tried = true;
    f.measure = TTF_OpenFont(f.path.c_str(), kMeasureSize);
    if (!f.measure) {
        Engine::Log::Info("FONTS: {} not used: {}", f.path, TTF_GetError());
        return false;
    }
    // Unhinted outlines keep advances proportional to the size.
    TTF_SetFontHinting(f.measure, TTF_HINTING_NONE);
    return true;
}

FontSet::~FontSet() {
    // Fonts must be closed before TTF_Quit shuts the library down. Either handle may be null:
    // `render` until the face is first rasterised, `measure` when the file was never needed or
    // could not be read.
    for (Face& f : _faces) {
        if (f.render)
            TTF_CloseFont(f.render);
        if (f.measure)
            TTF_CloseFont(f.measure);
    }
    TTF_Quit();
}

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

bool FontSet::OpenDisplayFace(const std::string& path) {
    // A second call keeps the display face already open and reports true, whatever path it names.
    if (_display >= 0 || path.empty())
        return _display >= 0;
    TTF_Font* measure = TTF_OpenFont(path.c_str(), kMeasureSize);
    if (!measure) {
        Engine::Log::Warning("FONTS: display font {} not used ({}); headings are drawn as body text", path,
                             TTF_GetError());
        return false;
    }
    TTF_SetFontHinting(measure, TTF_HINTING_NONE);
    _display = static_cast<int>(_faces.size());
    // The face goes in with its handle open and `tried` set. Appending leaves the chain's indices
    // as they were, so the cached ones stay valid, but it may move the Face objects, so no
    // reference to one may be held across this call.
    _faces.push_back({path, measure, nullptr, 0, true});
    return true;
}

int FontSet::FontFor(char32_t codePoint, std::string_view family) const {
    // Control characters such as a newline skip the display face and take the ordinary path.
    if (_display < 0 || family != kDisplayFamily || codePoint < 0x20)
        return FontFor(codePoint);
    auto it = _inDisplay.find(codePoint);
    // The display font is asked once per character. A "no" is cached too, and the character then
    // falls through to the chain.
    if (it == _inDisplay.end())
        it = _inDisplay
                 .emplace(codePoint, TTF_GlyphIsProvided32(_faces[static_cast<std::size_t>(_display)].measure,
                                                           static_cast<Uint32>(codePoint)) != 0)
                 .first;
    return it->second ? _display : FontFor(codePoint);
}

float FontSet::TextWidth(std::string_view utf8, std::string_view family) const {
    if (_display < 0 || family != kDisplayFamily)
        return TextWidth(utf8);
    // Adds up advances without kerning, choosing the font per character, so a heading may mix the
    // display face with chain fonts. The width matches the drawing only if that also chooses by
    // family.
    float width = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += Engine::Utf8Next(utf8, i, cp);
        width += Advance(FontFor(cp, family), cp);
    }
    return width;
}

bool FontSet::HasGlyph(char32_t codePoint) const {
    return Lookup(codePoint) >= 0;
}

int FontSet::Lookup(char32_t codePoint) const {
    // A cached -1 is a valid answer: a character missing from the whole chain does not search it
    // again.
    if (auto it = _fontOf.find(codePoint); it != _fontOf.end())
        return it->second;
    int found = -1;
    for (std::size_t i = 0; i < _chainCount; ++i) {
        // The search may open a font here for the first time. One that cannot be read is passed
        // over, and the next font gets its turn.
        if (!OpenFace(i))
            continue;
        if (TTF_GlyphIsProvided32(_faces[i].measure, static_cast<Uint32>(codePoint))) {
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
        // Only fonts that are open are named, by file name: "/usr/share/a.ttf" shows as "a.ttf".
        // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // path.
        if (f.measure)
            names += (names.empty() ? "" : ", ") + f.path.substr(f.path.find_last_of('/') + 1);
    }
    return names;
}

// `font` must be open for measuring, which holds for every index FontFor returns. Line breaks take
// no width.
float FontSet::Advance(int font, char32_t codePoint) const {
    if (codePoint == '\n' || codePoint == '\r')
        return 0.0f;
    // Font index in the high half, character in the low half: font 1 with U+0041 gives
    // 0x100000041, so the same character in two fonts has two entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(font) << 32) | codePoint;
    if (auto it = _advances.find(key); it != _advances.end())
        return it->second;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    float value = 0.0f;
    if (TTF_GlyphMetrics32(_faces[static_cast<std::size_t>(font)].measure, static_cast<Uint32>(codePoint),
                           &minX, &maxX, &minY, &maxY, &advance) == 0)
        value = static_cast<float>(advance) / static_cast<float>(kMeasureSize);
    // A failed metrics query is stored as 0, so that character takes no width and is not asked for
    // again.
    _advances.emplace(key, value);
    return value;
}

float FontSet::TextWidth(std::string_view utf8) const {
    float width = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += Engine::Utf8Next(utf8, i, cp);
        width += Advance(cp);
    }
    return width;
}

// Each face has one render handle, resized in place, so the returned font has the requested size
// only until the next call for the same face with another size. Rasterise before asking again.
TTF_Font* FontSet::AtPixelSize(int font, int pixels) {
    Face& f = _faces[static_cast<std::size_t>(font)];
    if (!f.render) {
        f.render = TTF_OpenFont(f.path.c_str(), pixels);
        if (!f.render)
            return f.measure;
        TTF_SetFontHinting(f.render, TTF_HINTING_LIGHT);
        f.renderSize = pixels;
    } else if (f.renderSize != pixels) {
        if (TTF_SetFontSize(f.render, pixels) == 0)
            f.renderSize = pixels;
    }
    return f.render;
}

float FontTextMeasurer::Width(std::string_view utf8, float fontSize, std::string_view font) const {
    // Widths scale linearly: a text of 2.5 units at font size 24 is 60 wide.
    return _fonts->TextWidth(utf8, font) * fontSize;
}

// The family is ignored, so headings and body text of the same size have the same line spacing.
float FontTextMeasurer::LineHeight(float fontSize, std::string_view) const {
    return _fonts->LineHeight() * fontSize;
}

}  // namespace Backends
