/*
 * Turns a label's text into runs and a positioned layout, both rebuilt on demand inside const
 * getters. A layout request first goes through GetRuns, where the concrete label's BuildRuns
 * splits the text, and then to TextLayout, whose result is kept with the key it was built from.
 * Link lookup goes the other way: a window point becomes a layout point, then a span, then the run
 * that carries the link.
 */
#include "engine/ui/TextLabel.hpp"

#include "engine/core/DataLimits.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiSystem.hpp"

namespace Engine {

const std::vector<TextRun>& TextLabel::GetRuns() const {
    // Compared with the text last parsed rather than flagged on change, so that every way the text can
    // be written (data loading included) is seen.
    if (!_runsBuilt || _runsText != _text) {
        BuildRuns(_text, _runs);
        _runsText = _text;
        _runsBuilt = true;
        // Stands for the runs in the layout key, so their contents need no second comparison. It
        // is at least 1 after the first build, so the key's initial 0 cannot match and the first
        // request builds a layout.
        ++_runsVersion;
    }
    return _runs;
}

const TextLayout& TextLabel::GetLayout(const TextMeasurer& measure) const {
    return GetLayout(measure, ResolveFrame(GetGameObject()).rect.size);
}

const TextLayout& TextLabel::GetLayout(const TextMeasurer& measure, glm::vec2 box) const {
    // Must run before the key is made, since it may raise _runsVersion.
    const std::vector<TextRun>& runs = GetRuns();
    LayoutKey key{_runsVersion, box,      _fontSize,    _font,        _alignment,
                  _wordWrap,    _bestFit, _minFontSize, _maxFontSize, &measure};
    if (!(key == _layoutKey)) {
        TextLayoutSettings settings;
        settings.box = box;
        settings.fontSize = _fontSize;
        settings.font = _font;
        settings.alignment = _alignment;
        settings.wordWrap = _wordWrap;
        settings.bestFit = _bestFit;
        settings.minFontSize = _minFontSize;
        settings.maxFontSize = _maxFontSize;
        // Overwrites the one layout kept, so a reference returned earlier shows the new content.
        _layout.Build(runs, settings, measure);
        _layoutKey = std::move(key);
    }
    return _layout;
}

const TextLayout& TextLabel::GetLayout() const {
    return GetLayout(UiSystem::Of(GetRuntime()).GetTextMeasurer());
}

glm::vec4 TextLabel::GetRunColor(const TextRun& run) const {
    const glm::vec4 label = GetColor();
    if (!run.color)
        return label;
    // A run alpha of 0.5 under a label alpha of 0.5 gives 0.25, so fading the label fades coloured
    // runs too.
    return {run.color->r, run.color->g, run.color->b, run.color->a * label.a};
}

bool TextLabel::ScreenToLayout(glm::vec2 screen, glm::vec2& point) const {
    const UiFrame frame = ResolveFrame(GetGameObject());
    glm::vec2 local;
    // When the transform cannot be inverted, `point` is left unwritten.
    if (!frame.toScreen.Invert(screen, local))
        return false;
    point = local - frame.rect.min;
    return true;
}

void TextLabel::DescribeFields(FieldVisitor& f) {
    Graphic::DescribeFields(f);
    f("text", _text, MaxSize(Limits::TextBytes));
    f("fontSize", _fontSize, Range(0.0f, Limits::FontSize));
    f("font", _font);
    f("alignment", _alignment);
    f("wordWrap", _wordWrap);
    f("bestFit", _bestFit);
    f("minFontSize", _minFontSize, Range(0.0f, Limits::FontSize));
    f("maxFontSize", _maxFontSize, Range(0.0f, Limits::FontSize));
}

void Text::BuildRuns(std::string_view text, std::vector<TextRun>& runs) const {
    runs.clear();
    if (!text.empty())
        runs.push_back(TextRun{std::string(text), std::nullopt, {}});
}

void RichText::BuildRuns(std::string_view text, std::vector<TextRun>& runs) const {
    ParseRichText(text, runs);
}

std::string RichText::FindLinkAt(glm::vec2 screen, const TextMeasurer& measure) const {
    glm::vec2 point;
    if (!ScreenToLayout(screen, point))
        return {};
    const TextLayout& layout = GetLayout(measure);
    const TextLayout::Span* span = layout.SpanAt(point);
    // The index is valid because the layout was built from these same runs.
    return span ? GetRuns()[span->run].link : std::string();
}

std::string RichText::FindLinkAt(glm::vec2 screen) const {
    return FindLinkAt(screen, UiSystem::Of(GetRuntime()).GetTextMeasurer());
}

}  // namespace Engine
