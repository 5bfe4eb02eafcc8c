#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/TextLayout.hpp"
#include "engine/ui/TextRun.hpp"

namespace Engine {

template <>
struct EnumNames<TextAlignment> {
    static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                           "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                           "LowerLeft",  "LowerCenter",  "LowerRight"};
};

// What plain and rich labels share: the text, its size, font and alignment in the rectangle, and the
// layout the canvas draws and hit-tests. The font is a name the backend resolves (empty: its default).
// The runs and the layout are worked out when first asked for after a change and kept until the next.
class TextLabel : public Graphic {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    float GetFontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }
    const std::string& GetFont() const { return _font; }
    void SetFont(std::string font) { _font = std::move(font); }
    TextAlignment GetAlignment() const { return _alignment; }
    void SetAlignment(TextAlignment alignment) { _alignment = alignment; }
    bool IsWordWrap() const { return _wordWrap; }
    void SetWordWrap(bool wrap) { _wordWrap = wrap; }
    // Best fit: a text too long for the rectangle is drawn smaller, down to the minimum size, so that
    // it fits (see TextLayoutSettings::bestFit); the size drawn is the layout's FontSize().
    bool IsBestFit() const { return _bestFit; }
    void SetBestFit(bool bestFit, float minFontSize = 10.0f, float maxFontSize = 0.0f) {
        _bestFit = bestFit;
        _minFontSize = minFontSize;
        _maxFontSize = maxFontSize;
    }
    float GetMinFontSize() const { return _minFontSize; }
    float GetMaxFontSize() const { return _maxFontSize; }

    // The text as runs to draw.
    const std::vector<TextRun>& GetRuns() const;
    // The runs laid out in the label's rectangle.
    const TextLayout& GetLayout(const TextMeasurer& measure) const;
    // The same in a box of that size (the size of its rectangle, when the caller knows it already).
    const TextLayout& GetLayout(const TextMeasurer& measure, glm::vec2 box) const;
    // The same with the text measurer of this runtime's UI.
    const TextLayout& GetLayout() const;
    // A run's colour: its own (alpha times the label's) or the label's.
    glm::vec4 GetRunColor(const TextRun& run) const;
    // A window point in layout coordinates (from the rectangle's lower-left corner).
    bool ScreenToLayout(glm::vec2 screen, glm::vec2& point) const;

    void DescribeFields(FieldVisitor& f) override;

protected:
    TextLabel() : Graphic(KindText) {}
    TextLabel(const TextLabel&) = default;
    virtual void BuildRuns(std::string_view text, std::vector<TextRun>& runs) const = 0;

private:
    std::string _text;
    float _fontSize = 36.0f;
    std::string _font;
    TextAlignment _alignment = TextAlignment::UpperLeft;
    bool _wordWrap = true;
    bool _bestFit = false;
    float _minFontSize = 10.0f;
    float _maxFontSize = 0.0f;

    struct LayoutKey {
        std::uint64_t runsVersion = 0;
        glm::vec2 box{-1.0f};
        float fontSize = 0.0f;
        std::string font;
        TextAlignment alignment = TextAlignment::UpperLeft;
        bool wordWrap = false;
        bool bestFit = false;
        float minFontSize = 0.0f;
        float maxFontSize = 0.0f;
        const TextMeasurer* measure = nullptr;
        friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
    };
    mutable std::string _runsText;
    mutable bool _runsBuilt = false;
    mutable std::uint64_t _runsVersion = 0;
    mutable std::vector<TextRun> _runs;
    mutable LayoutKey _layoutKey;
    mutable TextLayout _layout;
};

// A label that shows its text as written.
class Text final : public TextLabel {
public:
    Text() = default;
    Text(const Text&) = default;

protected:
    void BuildRuns(std::string_view text, std::vector<TextRun>& runs) const override;
};

// A label whose text carries colour and link markup (see ParseRichText).
class RichText final : public TextLabel {
public:
    RichText() = default;
    RichText(const RichText&) = default;

    // The text without its markup.
    std::string GetParsedText() const { return RunsToPlainText(GetRuns()); }
    // The identifier of the link drawn under a window point, or "" when the point is on no link.
    std::string FindLinkAt(glm::vec2 screen, const TextMeasurer& measure) const;
    std::string FindLinkAt(glm::vec2 screen) const;

protected:
    void BuildRuns(std::string_view text, std::vector<TextRun>& runs) const override;
};

}  // namespace Engine
