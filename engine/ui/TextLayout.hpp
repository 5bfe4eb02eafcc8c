#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/TextRun.hpp"
#include "engine/ui/UiGeometry.hpp"

namespace Engine {

// How wide text is. The layout asks only through this, so that the desktop backend can lay text out
// with its real font metrics and the headless one with the fixed rule below, and hit-testing agrees
// with what is drawn. Sizes are in the units of the label (canvas units).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of a piece of UTF-8 text (no line breaks in it) at a font size.
    virtual float Width(std::string_view utf8, float fontSize, std::string_view font) const = 0;
    // Distance from one line to the next.
    virtual float LineHeight(float fontSize, std::string_view font) const = 0;
    // The font a whole label of this text in `font` is laid out and drawn in: a backend with several
    // faces for one name picks the one face that draws all of it, so a heading never changes face
    // inside a word. By default the name as it is.
    virtual std::string Face(std::string_view /*utf8*/, std::string_view font) const { return std::string(font); }
};

// The fixed rule: every character advances advanceFactor × fontSize, characters of the wide East
// Asian ranges (Hangul, CJK, kana, full-width forms) twice that; lines are lineFactor × fontSize apart.
// Characters are counted as UTF-8 code points; a byte that is not valid UTF-8 counts as one.
class MonospaceTextMeasurer final : public TextMeasurer {
public:
    explicit MonospaceTextMeasurer(float advanceFactor = 0.5f, float lineFactor = 1.2f)
        : _advance(advanceFactor), _line(lineFactor) {}
    float Width(std::string_view utf8, float fontSize, std::string_view font) const override;
    float LineHeight(float fontSize, std::string_view font) const override;

private:
    float _advance;
    float _line;
};

// Length in bytes of the UTF-8 sequence starting at text[i] (1 for a byte that does not start a valid
// sequence), and its code point.
std::size_t Utf8Next(std::string_view text, std::size_t i, char32_t& codePoint);

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextLayoutSettings {
    glm::vec2 box{0.0f};  // the label's rectangle size
    float fontSize = 36.0f;
    std::string_view font;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wordWrap = true;
    // Best fit: the text is laid out at the largest size from maxFontSize (0: fontSize) down to
    // minFontSize at which it fits the box: no line wider than the box, no word broken between its
    // characters, and (in a box with a height) all lines inside it. When none fits, minFontSize.
    bool bestFit = false;
    float minFontSize = 10.0f;
    float maxFontSize = 0.0f;
};

// Text laid out in a box: lines from the top, each a row of spans, each span a piece of one run.
// Coordinates are from the box's lower-left corner, y up; text that does not fit overflows the box
// (above and below for middle alignment).
class TextLayout {
public:
    struct Span {
        std::uint32_t run = 0;    // index into the runs
        std::uint32_t begin = 0;  // byte range in that run's text
        std::uint32_t end = 0;
        std::uint32_t line = 0;
        float x = 0.0f;
        float width = 0.0f;
    };
    struct Line {
        float y = 0.0f;  // bottom
        float height = 0.0f;
        float width = 0.0f;  // without trailing blanks
        std::uint32_t firstSpan = 0;
        std::uint32_t spanCount = 0;
    };

    // Lays `runs` out. Lines break at '\n' and, with word wrap, before a word that would pass the box's
    // right edge (in Chinese and Japanese text each character counts as a word, closing marks staying
    // with the one before); a word wider than the box is broken between characters. Blanks at a wrap
    // are dropped.
    void Build(const std::vector<TextRun>& runs, const TextLayoutSettings& settings,
               const TextMeasurer& measure);

    // The size the text was laid out at: the settings' font size, or the one best fit chose.
    float FontSize() const { return _fontSize; }
    // The font the text was laid out in: the measurer's Face for the whole text in the settings' font.
    const std::string& Font() const { return _font; }
    // Whether the text lies inside the box (see TextLayoutSettings::bestFit).
    bool Fits() const { return _fits; }

    const std::vector<Line>& Lines() const { return _lines; }
    const std::vector<Span>& Spans() const { return _spans; }
    UiRect SpanRect(const Span& s) const;
    // The span under a point of the box, or nullptr.
    const Span* SpanAt(glm::vec2 point) const;
    // The whole text's extent.
    UiRect Bounds() const { return _bounds; }

private:
    void BuildAt(const std::vector<TextRun>& runs, const TextLayoutSettings& settings, float fontSize,
                 const TextMeasurer& measure);

    std::vector<Line> _lines;
    std::vector<Span> _spans;
    UiRect _bounds;
    float _fontSize = 0.0f;
    std::string _font;
    bool _fits = true;
};

}  // namespace Engine
