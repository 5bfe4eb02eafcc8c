#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/ui/TextLayout.hpp"

namespace Backends {

// The fonts text is drawn with: a chain of font files in order of preference. Each character is drawn
// with the first font of the chain that has a glyph for it (the first font when none has), so Latin,
// Cyrillic, Chinese, Japanese and Korean all show with the default chain. Metrics are read at one
// reference size and given in units of the font size, so that layout and drawing, at whatever pixel
// size, place every character at the same point.
//
// Only the first font that can be read is opened at once; the fonts after it are opened the first time
// a character is missing from every font before them, so English text never opens the CJK fallback.
// A font file is read whole into memory when it is opened (TrueType or OpenType, the first font of a
// collection) and its glyphs are drawn from it by stb_truetype.
//
// Widths and line metrics come out as FreeType gives them at kMeasureSize pixels to the em without
// hinting (whole pixels at that size, rounded up), so text is laid out alike wherever it is drawn.
class FontSet {
public:
    static constexpr int kMeasureSize = 128;

    // A glyph's coverage at one pixel size, cropped to its ink.
    struct Bitmap {
        glm::ivec2 size{0};                  // in pixels; 0 for a blank (a space)
        glm::ivec2 bearing{0};               // the top-left corner from the pen on the baseline, y up
        std::vector<std::uint8_t> coverage;  // size.x * size.y, the top row first
    };

    // The chain on a Debian system: DejaVu Sans (Latin, Cyrillic, Greek) then Droid Sans Fallback (CJK).
    static std::vector<std::string> DefaultPaths();
    // A ':'-separated list of font files; empty entries are dropped.
    static std::vector<std::string> SplitPaths(std::string_view list);

    // The name labels give (their `font` field) to be drawn with the display face.
    static constexpr std::string_view kDisplayFamily = "Display";
    // The display face for headings on a Debian system: Cherry Bomb (fonts-cherrybomb), bubbly Latin
    // and Japanese kana.
    static std::string DefaultDisplayPath();

    // Opens the first font of `paths` that can be read and keeps the rest of the chain for when a character
    // needs them. nullptr when none can be read, with `error` naming every path tried.
    static std::shared_ptr<FontSet> Open(const std::vector<std::string>& paths, std::string& error);

    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Fonts of the chain, those not opened yet included (one that cannot be read never draws).
    int Count() const { return static_cast<int>(_faces.size()); }
    const std::string& PathOf(int font) const { return _faces[static_cast<std::size_t>(font)].path; }
    // The font has been opened (the first always is; the others once a character needed them).
    bool IsOpen(int font) const { return _faces[static_cast<std::size_t>(font)].font != nullptr; }
    // The font that draws `codePoint`: the first of the chain that has a glyph for it. A character no
    // font has is drawn with the first font (as its missing-glyph box) and logged once ("FONT: ...").
    int FontFor(char32_t codePoint) const;
    // Some font of the chain has a glyph for `codePoint`.
    bool HasGlyph(char32_t codePoint) const;
    // The pen's advance after a character, per unit of font size.
    float Advance(int font, char32_t codePoint) const;
    float Advance(char32_t codePoint) const { return Advance(FontFor(codePoint), codePoint); }
    // The advances of a piece of UTF-8 text added up, per unit of font size.
    float TextWidth(std::string_view utf8) const;
    // Of the first font, per unit of font size: line to line, baseline to top and to bottom (negative).
    float LineHeight() const { return _lineHeight; }
    float Ascent() const { return _ascent; }
    float Descent() const { return _descent; }

    // Headings: the display face is a second family before the chain. A character of a label whose
    // font is kDisplayFamily is drawn with the display face when it has a glyph for it, else with the
    // chain as body text is (so Cyrillic and Chinese headings still read). Without a display face (its
    // file missing: said once, "FONTS: ..."), headings are body text. The line metrics stay the chain's.
    bool OpenDisplayFace(const std::string& path);
    int FontFor(char32_t codePoint, std::string_view family) const;
    float TextWidth(std::string_view utf8, std::string_view family) const;

    // Heavy faces for headings the display face cannot draw whole (Cyrillic, Chinese, kanji): a heading
    // is drawn in one face from its first character to its last, so that no word changes face midway.
    // They open only when a heading needs them (an English player never reads them).
    void AddHeavyFaces(const std::vector<std::string>& paths);
    // On a Debian system: Noto Sans Black (fonts-noto-extra; Latin, Cyrillic, Greek) and Noto Sans CJK
    // Black (fonts-noto-cjk-extra; Chinese, Japanese, Korean), both under the SIL Open Font License.
    static std::vector<std::string> DefaultHeavyPaths();
    // The family a label of `family` with the characters of `utf8` is drawn in: for a heading, the
    // display face when it has every character, else the first heavy face that has every one (named
    // by FaceFamily), else the display family as it is (each character then takes the first face that
    // has it). Other families come back unchanged. Blanks and line breaks are not asked about.
    std::string HeadingFamily(std::string_view utf8, std::string_view family) const;
    // The family that draws every character with face `font` (where it has the glyph).
    static std::string FaceFamily(int font);
    // The face a family pins, or -1 for a family of the chain (body or "Display").
    static int PinnedFace(std::string_view family);

    // The glyph of `codePoint` in `font` (an open font of FontFor's) at `pixels` to the em. False when
    // the font has no outline for it; a character without ink (a space) gives an empty bitmap.
    bool Rasterize(int font, char32_t codePoint, int pixels, Bitmap& bitmap) const;

private:
    struct Font;
    struct Face {
        std::string path;
        std::shared_ptr<Font> font;  // null until opened, and when opening failed
        bool tried = false;          // opening it was attempted
    };
    FontSet() = default;
    // Reads and opens the font file at `path`; nullptr with `error` when it cannot be used.
    static std::shared_ptr<Font> Load(const std::string& path, std::string& error);
    // Opens the font at `index` for measuring, once; false when it cannot be read.
    bool OpenFace(std::size_t index) const;
    bool Has(int font, char32_t codePoint) const;
    // The font with a glyph for `codePoint`, or -1.
    int Lookup(char32_t codePoint) const;
    std::string ChainNames() const;

    mutable std::vector<Face> _faces;
    // Every character of `utf8` that is drawn has a glyph in face `font` (opened on first ask).
    bool Covers(int font, std::string_view utf8) const;

    // The display face's index in _faces (after the chain), or -1; Lookup sees only the chain.
    int _display = -1;
    // The heavy faces' indices in _faces, in order of preference.
    std::vector<int> _heavy;
    std::size_t _chainCount = 0;
    float _lineHeight = 1.2f;
    float _ascent = 0.9f;
    float _descent = -0.3f;
    mutable std::unordered_map<char32_t, int> _fontOf;  // -1: no font has it
    mutable std::unordered_map<char32_t, bool> _inDisplay;
    mutable std::unordered_set<char32_t> _reported;
    mutable std::unordered_map<std::uint64_t, float> _advances;
};

// Text metrics of a font chain, for the UI layout (Engine::UiSystem::SetTextMeasurer).
class FontTextMeasurer final : public Engine::TextMeasurer {
public:
    explicit FontTextMeasurer(std::shared_ptr<FontSet> fonts) : _fonts(std::move(fonts)) {}
    float Width(std::string_view utf8, float fontSize, std::string_view font) const override;
    float LineHeight(float fontSize, std::string_view font) const override;
    std::string Face(std::string_view utf8, std::string_view font) const override;

private:
    std::shared_ptr<FontSet> _fonts;
};

}  // namespace Backends
