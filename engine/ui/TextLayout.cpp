/*
 * Breaks runs of UTF-8 text into lines of positioned spans and finds the span under a point. Build
 * picks the font and, for best fit, searches for a size by calling BuildAt repeatedly; each call
 * replaces the lines and spans. BuildAt cuts the runs into pieces by character kind and feeds them
 * in text order to LineBuilder, which fills lines from x = 0. Only when the number of lines is
 * known does a second pass set heights, apply the alignment and decide whether the text fits.
 */
#include "engine/ui/TextLayout.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

// Needs i < text.size(). The result is at least 1, so loops that advance by it always end. The
// bytes E3 81 82 give 3, then C1, then 3042 (hex) as each following byte adds six bits.
std::size_t Utf8Next(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    // Set before any check, so that each early return reports the raw byte as the code point.
    codePoint = b0;
    if (b0 < 0x80)
        return 1;
    std::size_t length;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text counts as a single byte, which also keeps the loop
    // below from reading past the end.
    if (i + length > text.size())
        return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 1;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    codePoint = cp;
    return length;
}

namespace {

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

// Chinese and Japanese text has no blanks between words: a line may break before any of its characters,
// except before closing punctuation, small kana and the long-vowel mark, which stay with the character
// before them.
bool BreaksBefore(char32_t c) {
    // Narrow characters, Latin letters among them, give no break of their own; they wrap only at
    // blanks or next to a wide character.
    if (!IsWide(c))
        return false;
    static constexpr char32_t kStayWithPrevious[] = {
        U'\u3001', U'\u3002', U'\uFF0C', U'\uFF0E', U'\uFF01', U'\uFF1F', U'\uFF1A', U'\uFF1B', U'\uFF09',
        U'\u300D', U'\u300F', U'\u3011', U'\u3009', U'\u300B', U'\u30FC', U'\u30FB', U'\u3041', U'\u3043',
        U'\u3045', U'\u3047', U'\u3049', U'\u3063', U'\u3083', U'\u3085', U'\u3087', U'\u30A1', U'\u30A3',
        U'\u30A5', U'\u30A7', U'\u30A9', U'\u30C3', U'\u30E3', U'\u30E5', U'\u30E7'};
    for (const char32_t k : kStayWithPrevious)
        if (c == k)
            return false;
    return true;
}

// Word: non-blank characters that stay together; Ideograph: one character a line may begin with.
enum class PieceKind { Word, Ideograph, Blank, Break };

PieceKind KindOf(char32_t c) {
    if (c == '\n')
        return PieceKind::Break;
    if (c == ' ' || c == '\t')
        return PieceKind::Blank;
    // A closing mark falls through to Word, which is how it gets attached to the character before
    // it.
    if (BreaksBefore(c))
        return PieceKind::Ideograph;
    return PieceKind::Word;
}

struct Fragment {
    std::uint32_t run;
    std::uint32_t begin;
    std::uint32_t end;
    float width;
};

// Greedy line filling. Words are whole runs of non-blank characters (across run boundaries); the
// blanks before a word are placed only when the word follows on the same line.
class LineBuilder {
public:
    LineBuilder(const std::vector<TextRun>& runs, const TextLayoutSettings& s, float fontSize,
                const TextMeasurer& m, std::vector<TextLayout::Line>& lines,
                std::vector<TextLayout::Span>& spans)
        : _runs(runs),
          _s(s),
          _fontSize(fontSize),
          _m(m),
          _lines(lines),
          _spans(spans),
          _wrap(s.wordWrap && s.box.x > 0.0f) {}

    // A word had to be broken between its characters.
    bool BrokeAWord() const { return _brokeAWord; }

    void Add(PieceKind kind, std::uint32_t run, std::uint32_t begin, std::uint32_t end) {
        switch (kind) {
            case PieceKind::Ideograph:
                // Ends the word before this character but leaves the character itself pending, so
                // that Word pieces after it, such as a full stop, join it and wrap with it.
                CommitWord();
                _word.push_back({run, begin, end, Measure(run, begin, end)});
                break;
            case PieceKind::Word:
                _word.push_back({run, begin, end, Measure(run, begin, end)});
                break;
            case PieceKind::Blank:
                CommitWord();
                _blanks.push_back({run, begin, end, Measure(run, begin, end)});
                break;
            case PieceKind::Break:
                CommitWord();
                _blanks.clear();
                // Runs even when nothing was placed, so two breaks in a row leave an empty line
                // between them.
                EndLine(false);
                break;
        }
    }

    void Finish() {
        CommitWord();
        _blanks.clear();
        // The last line has no break to end it. Text ending in '\n' therefore gets one more, empty
        // line.
        EndLine(false);
    }

private:
    // Tolerance for rounding in summed float widths, so a line that exactly fills the box is not
    // wrapped.
    static constexpr float kSlack = 1e-3f;

    float Measure(std::uint32_t run, std::uint32_t begin, std::uint32_t end) const {
        return _m.Width(std::string_view(_runs[run].text).substr(begin, end - begin), _fontSize, _s.font);
    }
    bool LineEmpty() const { return _spans.size() == _lineFirst; }
    bool Fits(float width) const { return !_wrap || _x + width <= _s.box.x + kSlack; }

    void Place(const Fragment& f) {
        if (!LineEmpty()) {
            TextLayout::Span& last = _spans.back();
            // Adjoining pieces of one run grow a single span: "ab cd" on one line becomes bytes 0
            // to 5 instead of three spans. The LineEmpty test above keeps a span from growing
            // across a line end.
            if (last.run == f.run && last.end == f.begin) {
                last.end = f.end;
                last.width += f.width;
                _x += f.width;
                return;
            }
        }
        _spans.push_back({f.run, f.begin, f.end, static_cast<std::uint32_t>(_lines.size()), _x, f.width});
        _x += f.width;
    }

    void CommitWord() {
        if (_word.empty())
            return;
        float width = 0.0f;
        for (const Fragment& f : _word)
            width += f.width;
        float blanks = 0.0f;
        if (LineEmpty() && _softStart)
            _blanks.clear();
        for (const Fragment& f : _blanks)
            blanks += f.width;
        // In a box 100 wide with 60 used, a blank of 10 and a word of 40 would reach 110, so the
        // line ends at width 60, the blank is dropped and the word starts the next line at 0. On
        // an empty line there is nothing to gain from wrapping.
        if (!LineEmpty() && !Fits(blanks + width)) {
            EndLine(true);
            _blanks.clear();
        }
        for (const Fragment& f : _blanks)
            Place(f);
        _blanks.clear();
        if (Fits(width)) {
            for (const Fragment& f : _word)
                Place(f);
        } else {
            PlaceByCharacters();
        }
        _content = _x;
        _word.clear();
    }

    // A word wider than the line: as many characters on each line as fit, at least one.
    void PlaceByCharacters() {
        _brokeAWord = true;
        for (const Fragment& f : _word) {
            const std::string_view text = _runs[f.run].text;
            std::uint32_t i = f.begin;
            while (i < f.end) {
                char32_t cp;
                const auto n = static_cast<std::uint32_t>(Utf8Next(text, i, cp));
                const float w = Measure(f.run, i, i + n);
                // The LineEmpty test puts at least one character on each line even in a box
                // narrower than that character. With characters 10 wide and a box of 100, a word
                // of 25 splits into 10, 10 and 5.
                if (!LineEmpty() && !Fits(w)) {
                    // EndLine records _content as the line's width, and CommitWord updates it only
                    // after the whole word is placed.
                    _content = _x;
                    EndLine(true);
                }
                Place({f.run, i, i + n, w});
                i += n;
            }
        }
    }

    void EndLine(bool soft) {
        TextLayout::Line line;
        line.width = _content;
        line.firstSpan = static_cast<std::uint32_t>(_lineFirst);
        line.spanCount = static_cast<std::uint32_t>(_spans.size() - _lineFirst);
        // Place has already stored this index in the line's spans as _lines.size(), so the line
        // must be pushed before any span of the next one is placed.
        _lines.push_back(line);
        _lineFirst = _spans.size();
        _x = _content = 0.0f;
        _softStart = soft;
    }

    const std::vector<TextRun>& _runs;
    const TextLayoutSettings& _s;
    const float _fontSize;
    const TextMeasurer& _m;
    std::vector<TextLayout::Line>& _lines;
    std::vector<TextLayout::Span>& _spans;
    const bool _wrap;
    std::vector<Fragment> _word;
    std::vector<Fragment> _blanks;
    std::size_t _lineFirst = 0;
    float _x = 0.0f;
    float _content = 0.0f;
    bool _softStart = false;
    bool _brokeAWord = false;
};

}  // namespace

float MonospaceTextMeasurer::Width(std::string_view utf8, float fontSize, std::string_view) const {
    float cells = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += Utf8Next(utf8, i, cp);
        // At an advance of 0.5 and size 20, one Latin letter and one kana make 3 cells, a width of
        // 30.
        cells += IsWide(cp) ? 2.0f : 1.0f;
    }
    return cells * _advance * fontSize;
}

float MonospaceTextMeasurer::LineHeight(float fontSize, std::string_view) const {
    return _line * fontSize;
}

void TextLayout::Build(const std::vector<TextRun>& runs, const TextLayoutSettings& given,
                       const TextMeasurer& measure) {
    // One face for the whole text, chosen before any piece of it is measured.
    _font = measure.Face(RunsToPlainText(runs), given.font);
    TextLayoutSettings settings = given;
    // A view into the member string, so _font has to be assigned first and stay unchanged while
    // the layout is built.
    settings.font = _font;
    if (!settings.bestFit) {
        BuildAt(runs, settings, settings.fontSize, measure);
        return;
    }
    const float largest = settings.maxFontSize > 0.0f ? settings.maxFontSize : settings.fontSize;
    // The upper bound is raised to at least 1 because std::clamp requires its low bound not to
    // exceed its high one.
    const float smallest = std::clamp(settings.minFontSize, 1.0f, std::max(largest, 1.0f));
    BuildAt(runs, settings, largest, measure);
    if (_fits || !(largest > smallest))
        return;
    // Widths grow with the size, so whether the text fits changes once over the range: search whole
    // steps down from the largest size for the last one that fits.
    int low = 0, high = static_cast<int>(std::ceil(largest - smallest));  // steps below `largest`
    // Stays at the last step, the smallest size, if no probe fits.
    int best = high;
    while (low <= high) {
        const int mid = (low + high) / 2;
        // From 36 down to 10 there are 26 steps, and the first probe is step 13, size 23. The max
        // matters for fractional ranges: from 20.5 to 10 the eleventh step would be 9.5 and is
        // held at 10.
        BuildAt(runs, settings, std::max(largest - static_cast<float>(mid), smallest), measure);
        if (_fits) {
            best = mid;
            // A fit sends the search towards fewer steps, that is, larger sizes.
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    const float size = std::max(largest - static_cast<float>(best), smallest);
    // The last probe need not be the chosen size, and the lines and spans hold only the latest
    // probe.
    if (size != _fontSize)
        BuildAt(runs, settings, size, measure);
}

void TextLayout::BuildAt(const std::vector<TextRun>& runs, const TextLayoutSettings& settings, float fontSize,
                         const TextMeasurer& measure) {
    // LineBuilder counts lines and spans from zero, so both vectors must be empty before it
    // starts.
    _lines.clear();
    _spans.clear();
    _fontSize = fontSize;
    bool any = false;
    LineBuilder builder(runs, settings, fontSize, measure, _lines, _spans);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string_view text = runs[r].text;
        std::size_t i = 0;
        while (i < text.size()) {
            char32_t cp;
            std::size_t end = i + Utf8Next(text, i, cp);
            const PieceKind kind = KindOf(cp);
            // Neighbouring characters of one kind go together; line breaks and ideographs one at a time.
            while (kind != PieceKind::Break && kind != PieceKind::Ideograph && end < text.size()) {
                const std::size_t n = Utf8Next(text, end, cp);
                if (KindOf(cp) != kind)
                    break;
                end += n;
            }
            builder.Add(kind, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(i),
                        static_cast<std::uint32_t>(end));
            any = true;
            i = end;
        }
    }
    // Empty text gets no line at all, and so empty bounds.
    if (any)
        builder.Finish();

    const float lineHeight = measure.LineHeight(fontSize, settings.font);
    const float total = lineHeight * static_cast<float>(_lines.size());
    // Relies on the enumerators' order, three columns per row: MiddleRight is 5, giving row 1 and
    // column 2.
    const int row = static_cast<int>(settings.alignment) / 3;     // upper, middle, lower
    const int column = static_cast<int>(settings.alignment) % 3;  // left, centre, right
    // The top edge of the first line. With a box 100 high and 60 of text, upper gives 100, middle
    // 80 (text from 20 to 80) and lower 60, which puts the last line's bottom at 0.
    const float top = row == 0 ? settings.box.y : row == 1 ? (settings.box.y + total) * 0.5f : total;
    float left = settings.box.x, right = 0.0f;
    for (std::size_t l = 0; l < _lines.size(); ++l) {
        Line& line = _lines[l];
        line.height = lineHeight;
        line.y = top - lineHeight * static_cast<float>(l + 1);
        const float offset = column == 0 ? 0.0f : (settings.box.x - line.width) * (column == 1 ? 0.5f : 1.0f);
        for (std::uint32_t s = line.firstSpan; s < line.firstSpan + line.spanCount; ++s)
            _spans[s].x += offset;
        left = std::min(left, offset);
        right = std::max(right, offset + line.width);
    }
    _bounds = _lines.empty() ? UiRect{} : UiRect{{left, top - total}, {std::max(0.0f, right - left), total}};

    constexpr float kSlack = 1e-3f;
    // A box height of zero or less sets no limit. The width check below likewise needs a positive
    // box width, and is what catches long lines when word wrap is off.
    _fits = !builder.BrokeAWord() && (settings.box.y <= 0.0f || total <= settings.box.y + kSlack);
    if (settings.box.x > 0.0f)
        for (const Line& line : _lines)
            _fits = _fits && line.width <= settings.box.x + kSlack;
}

UiRect TextLayout::SpanRect(const Span& s) const {
    const Line& line = _lines[s.line];
    return {{s.x, line.y}, {s.width, line.height}};
}

const TextLayout::Span* TextLayout::SpanAt(glm::vec2 point) const {
    for (const Line& line : _lines) {
        if (point.y < line.y || point.y > line.y + line.height)
            continue;
        for (std::uint32_t s = line.firstSpan; s < line.firstSpan + line.spanCount; ++s) {
            const Span& span = _spans[s];
            // Edges are inclusive and the first match wins, so a point on the border of two
            // touching spans belongs to the earlier one.
            if (point.x >= span.x && point.x <= span.x + span.width)
                return &span;
        }
    }
    return nullptr;
}

}  // namespace Engine
