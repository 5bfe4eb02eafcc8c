/*
 * Builds two HTML pages as strings: the report of one run and the comparison of two.
 * RenderReportPage and RenderComparePage append section after section; a chart function sets the
 * ranges of an SvgChart, adds marks at positions taken from its X and Y, and returns its markup.
 * Figures and run are joined by index: figures.profiles[p] and run.profiles[p] must be the same
 * profile, and within a single run that index also picks the colour. Names and labels are escaped
 * where they enter the markup, and data- attributes carry figures less rounded than the text
 * beside them. No file is read or written here.
 */
#include "tools/sim/report/ReportPage.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "tools/sim/report/HtmlText.hpp"
#include "tools/sim/report/SvgChart.hpp"

namespace Sim {
namespace {

// Colours that stay apart for colour-blind readers, in the order of the profiles.
constexpr const char* kPalette[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7",
                                    "#d55e00", "#56b4e9", "#6b6b6b", "#8c6d31"};

// The palette wraps around: it has eight colours, so profile 8 is drawn in the colour of profile 0
// and profile 9 in that of profile 1. Taking the index modulo the size keeps a run with many
// profiles inside the array.
std::string Colour(std::size_t profile) {
    return kPalette[profile % std::size(kPalette)];
}

// The whole style sheet, placed inline in both pages so that neither needs a second file. The SVG
// marks take their dashes, stroke widths and font sizes from these classes, so a class renamed in
// a chart function has to be renamed here as well, or its marks fall back to the SVG defaults.
constexpr std::string_view kStyle = R"css(
:root { --ink: #1d2430; --muted: #5d6675; --line: #e3e6eb; --panel: #ffffff; --page: #f4f5f7; --accent: #0072b2; }
* { box-sizing: border-box; }
body { margin: 0; background: var(--page); color: var(--ink);
  font: 15px/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif; }
main { max-width: 1080px; margin: 0 auto; padding: 32px 24px 48px; }
header h1 { font-size: 28px; line-height: 1.2; margin: 0 0 6px; letter-spacing: -0.01em; }
header p { margin: 0; color: var(--muted); }
h2 { font-size: 19px; margin: 0 0 4px; }
.note { color: var(--muted); margin: 0 0 14px; font-size: 14px; }
section { background: var(--panel); border: 1px solid var(--line); border-radius: 12px; padding: 20px 22px 18px;
  margin-top: 20px; }
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(190px, 1fr)); gap: 14px; margin-top: 22px; }
.card { background: var(--panel); border: 1px solid var(--line); border-radius: 12px; padding: 14px 16px; }
.card .label { color: var(--muted); font-size: 13px; }
.card .figure { font-size: 26px; font-weight: 650; line-height: 1.25; margin-top: 2px;
  font-variant-numeric: tabular-nums; }
.card .detail { color: var(--muted); font-size: 13px; }
.legend { display: flex; flex-wrap: wrap; gap: 6px 18px; list-style: none; padding: 0; margin: 0 0 8px;
  font-size: 14px; }
.legend li { display: flex; align-items: center; gap: 7px; }
.swatch { width: 14px; height: 14px; border-radius: 3px; display: inline-block; }
svg.chart { display: block; width: 100%; height: auto; overflow: visible; }
svg .grid { stroke: var(--line); stroke-width: 1; }
svg .axis { stroke: #9aa1ad; stroke-width: 1; }
svg .tick { fill: var(--muted); font-size: 12px; font-variant-numeric: tabular-nums; }
svg .axis-title { fill: var(--ink); font-size: 13px; font-weight: 600; }
svg .series { fill: none; stroke-width: 2.25; stroke-linejoin: round; stroke-linecap: round; }
svg .point { stroke: #fff; stroke-width: 1.25; }
svg .threshold { stroke-width: 1.5; stroke-dasharray: 6 4; }
svg .threshold-label, svg .price-label, svg .repeat-label { font-size: 12px; font-weight: 600; }
svg .target { stroke-width: 2.5; stroke-dasharray: 2 3; }
svg .target-band { opacity: 0.14; }
.met { color: #007a4d; font-weight: 700; }
.missed { color: #b3261e; font-weight: 700; }
svg .price { stroke: var(--ink); stroke-width: 1.75; stroke-dasharray: 8 5; }
svg .repeat { stroke: #9aa1ad; stroke-width: 1; stroke-dasharray: 2 4; }
svg .repeat-label { fill: var(--muted); font-weight: 500; }
svg .whisker { stroke-width: 2; }
svg .box { fill-opacity: 0.28; stroke-width: 1.5; }
svg .median { stroke-width: 3; }
svg .row-label { fill: var(--ink); font-size: 13px; }
svg .value-label { fill: var(--muted); font-size: 12px; font-variant-numeric: tabular-nums; }
.pair h3 { font-size: 15px; margin: 14px 0 2px; }
table { width: 100%; border-collapse: collapse; font-size: 14px; font-variant-numeric: tabular-nums; }
th { text-align: left; color: var(--muted); font-weight: 600; font-size: 13px; border-bottom: 1px solid var(--line);
  padding: 6px 10px 6px 0; }
td { border-bottom: 1px solid var(--line); padding: 7px 10px 7px 0; }
td.num, th.num { text-align: right; }
td.name { white-space: nowrap; }
tr:last-child td { border-bottom: none; }
.tag { display: inline-block; border-radius: 999px; padding: 1px 10px; font-size: 12px; font-weight: 600; }
.tag.hard { background: #fde7dc; color: #9a3412; }
.tag.easy { background: #e0f2e9; color: #166534; }
.files { list-style: none; padding: 0; margin: 0; display: flex; flex-wrap: wrap; gap: 10px; }
.files a { display: inline-block; padding: 6px 12px; border: 1px solid var(--line); border-radius: 8px;
  color: var(--accent); text-decoration: none; font-weight: 600; }
.files a span { color: var(--muted); font-weight: 400; margin-left: 6px; }
footer { color: var(--muted); font-size: 13px; margin-top: 22px; text-align: center; }
details { margin-top: 16px; }
summary { cursor: pointer; color: var(--accent); font-weight: 600; font-size: 14px; }
details table { margin-top: 8px; }
details tr.first td { border-top: 1px solid #c9ced6; }
.scroll { overflow-x: auto; }
.scroll > svg.chart { min-width: 660px; }
.scroll > table { min-width: 560px; }
@media (max-width: 640px) {
  main { padding: 18px 10px 32px; }
  header h1 { font-size: 23px; }
  section { padding: 14px 12px; border-radius: 10px; }
  .cards { grid-template-columns: repeat(2, minmax(0, 1fr)); gap: 10px; }
  .card .figure { font-size: 21px; }
}
)css";

// Wide plots and tables keep a readable size on a narrow screen and scroll sideways instead.
std::string Scroll(const std::string& html) {
    // The minimum widths in kStyle match direct children of this div only, so the chart or table
    // must be the top element of `html`. Wrapped in one more element it would shrink with the
    // screen instead of scrolling.
    return "<div class=\"scroll\">" + html + "</div>";
}

// The leading space lets a call follow a tag name or another attribute directly. The value is
// escaped here, so callers pass it raw; text escaped beforehand would be escaped twice and show
// its entities. The name goes in as it stands.
std::string Attr(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + EscapeHtml(value) + "\"";
}

// For data- attributes, which keep up to 6 significant digits where the visible text is rounded: a
// share of 1/3 is "0.333333" here and "33%" to the reader.
std::string Num(double value) {
    return DataNumber(value);
}
// For positions and sizes inside a chart, to a tenth of a unit. The C locale of Fixed matters
// here: SVG reads a comma as a separator, so a decimal comma would split one number into two.
std::string Px(double value) {
    return Fixed(value, 1);
}

// Groups the digits by threes and puts the sign back at the end: 1234567 gives "1,234,567" and
// -1234 gives "-1,234".
std::string Integer(std::int64_t value) {
    // Thin groups of three digits read faster in big counts.
    // The magnitude in unsigned arithmetic: -value is undefined for the least int64.
    const std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the count of digits from it to the end is a multiple of
        // three. In "1234567" that is so at i = 1 (6 left) and i = 4 (3 left). The test for i > 0
        // keeps "123" from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ",";
        }
        out += digits[i];
    }
    // The sign is added after the grouping so that it does not count as a digit; grouped along
    // with the rest, -123 would come out as "-,123".
    return value < 0 ? "-" + out : out;
}

// Returns a reference into `run`, which has to outlive it, and does not check the index. Callers
// that hold an index which may be negative, for a profile not found, test it before they come
// here.
const std::string& LabelOf(const RunMeta& run, std::size_t profile) {
    return run.profiles[profile].label;
}

// The swatches use the same index as the plots, so a legend is right for a chart that colours by
// place in this run. `extra` is joined by index too and may be shorter than the profiles: a
// missing or empty entry adds nothing after the label.
std::string Legend(const RunMeta& run, const std::vector<std::string>& extra = {}) {
    std::string html = "<ul class=\"legend\">";
    for (std::size_t p = 0; p < run.profiles.size(); ++p) {
        html += "<li><span class=\"swatch\" style=\"background:" + Colour(p) + "\"></span>" +
                EscapeHtml(LabelOf(run, p));
        if (p < extra.size() && !extra[p].empty()) {
            html += " <span class=\"note\" style=\"margin:0\">" + EscapeHtml(extra[p]) + "</span>";
        }
        html += "</li>";
    }
    return html + "</ul>";
}

// Ticks for an axis of levels: whole numbers from 1 to `last`, in rising order, with 1 in front.
// The count passed to NiceTicks is at most 15 and at most one per level, so a run of 6 levels
// passes 6 and one of 200 passes 15.
std::vector<double> LevelTicks(std::int64_t last) {
    std::vector<double> ticks;
    for (const double t : NiceTicks(1, static_cast<double>(std::max<std::int64_t>(last, 1)),
                                    static_cast<int>(std::min<std::int64_t>(last, 15)))) {
        // Round steps may be fractions or go past the ends of the range. There is no level 2.5 and
        // none past `last`, so such ticks are dropped.
        if (t >= 1 && t <= static_cast<double>(last) && std::floor(t) == t) {
            ticks.push_back(t);
        }
    }
    // A step of 5 gives 5, 10, 15 and leaves the first level without a tick, so 1 is put before
    // them. The same line fills a list that came out empty: with `last` 0 no tick can be both at
    // least 1 and at most 0.
    if (ticks.empty() || ticks.front() != 1) {
        ticks.insert(ticks.begin(), 1);
    }
    return ticks;
}

std::string LevelLabel(double level) {
    return Fixed(level, 0);
}

// Marks where the levels begin to repeat the shipped data.
void RepeatMarker(SvgChart& chart, const RunMeta& run, std::int64_t last) {
    // There is nothing to mark when the run gives no count of shipped levels, or when the plot
    // ends at or before the last of them.
    const std::int64_t shipped = run.levelsInData;
    if (shipped <= 0 || last <= shipped) {
        return;
    }
    // Half a level past the last shipped one, so that the line falls between two points and not on
    // one: with 20 shipped levels it stands at 20.5.
    const std::string x = Px(chart.X(static_cast<double>(shipped) + 0.5));
    chart.Add("<line class=\"repeat\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Px(chart.Top()) +
              "\" y2=\"" + Px(chart.Bottom()) + "\"/>");
    chart.Add("<text class=\"repeat-label\" x=\"" + Px(chart.X(static_cast<double>(shipped) + 0.5) + 6) +
              "\" y=\"" + Px(chart.Bottom() - 8) + "\">levels past " + std::to_string(shipped) +
              " repeat the data</text>");
}

// One line per profile through its points, broken where a level was not played.
void LevelSeries(SvgChart& chart, const RunMeta& run, const Figures& figures, std::string_view plot,
                 double (*value)(const LevelFigures&), std::string (*title)(const LevelFigures&)) {
    // `value` and `title` are plain function pointers, so a lambda passed for either must capture
    // nothing. The levels of a profile have to be in rising order, because the path is drawn in
    // the order they are stored.
    for (std::size_t p = 0; p < figures.profiles.size(); ++p) {
        const auto& levels = figures.profiles[p].levels;
        std::string path;
        // With levels counted from 1, a start of -1 makes the first point a move: 1 is not -1 + 1,
        // and an SVG path has to begin with "M". Levels 3, 4 and 6 then give M, L, M, so the line
        // stops at 4 and starts again at 6. A level with gaps on both sides draws no line and
        // shows by its circle alone.
        std::int64_t previous = -1;
        for (const LevelFigures& level : levels) {
            path += (level.level == previous + 1 ? "L" : "M") +
                    Px(chart.X(static_cast<double>(level.level))) + " " + Px(chart.Y(value(level)));
            previous = level.level;
        }
        if (!path.empty()) {
            chart.Add("<path class=\"series\"" + Attr("data-profile", run.profiles[p].name) + " stroke=\"" +
                      Colour(p) + "\" d=\"" + path + "\"/>");
        }
    }
    // The points come in a second pass, after the lines of all profiles. SVG paints in document
    // order, so in one pass the line of a later profile would cover the points of an earlier one.
    for (std::size_t p = 0; p < figures.profiles.size(); ++p) {
        for (const LevelFigures& level : figures.profiles[p].levels) {
            // Only the label is escaped here; what `title` returns goes into the markup as it is.
            // It must therefore be built from numbers and fixed words, as both callers do, or be
            // escaped by the function itself.
            chart.Add("<circle class=\"point\"" + Attr("data-plot", plot) +
                      Attr("data-profile", run.profiles[p].name) + " data-level=\"" +
                      std::to_string(level.level) + "\" data-value=\"" + Num(value(level)) + "\" cx=\"" +
                      Px(chart.X(static_cast<double>(level.level))) + "\" cy=\"" + Px(chart.Y(value(level))) +
                      "\" r=\"3.5\" fill=\"" + Colour(p) + "\"><title>" + EscapeHtml(LabelOf(run, p)) + ", " +
                      title(level) + "</title></circle>");
        }
    }
}

// `y` is a value on the chart's scale, such as a share of 0.4, and not a position; Y turns it into
// one. The chart's range must be set before this is called. The line only spans the plot, from
// Left to Right, so a label can stand in the margin beside it.
std::string HorizontalRule(const SvgChart& chart, double y, std::string_view cls, std::string_view colour) {
    return "<line class=\"" + std::string(cls) + "\" x1=\"" + Px(chart.Left()) + "\" x2=\"" +
           Px(chart.Right()) + "\" y1=\"" + Px(chart.Y(y)) + "\" y2=\"" + Px(chart.Y(y)) + "\" stroke=\"" +
           std::string(colour) + "\"/>";
}

// Adds its layers from back to front: axes, the marker of repeated levels, thresholds, targets,
// and last the series with its points, so that the measured figures lie on top of the lines they
// are judged by.
std::string WinRateChart(const RunMeta& run, const Figures& figures, const ReportOptions& options,
                         const std::vector<Target>& targets) {
    // The wide right margin holds the threshold labels, which begin 8 units past the plot's right
    // edge.
    SvgChart chart("win-rate", 1000, 380, {.left = 64, .right = 118, .top = 18, .bottom = 52});
    // Half a level of room on each side keeps the first and the last point off the edges. It also
    // gives a run of a single level a range of 0.5 to 1.5, where 1 to 1 would have no width.
    chart.SetX(0.5, static_cast<double>(figures.lastLevel) + 0.5);
    chart.SetY(0, 1);
    chart.YAxis(
        {0, 0.25, 0.5, 0.75, 1}, [](double v) { return Percent(v); }, "won on the first try");
    chart.XAxis(LevelTicks(figures.lastLevel), LevelLabel, "level");
    RepeatMarker(chart, run, figures.lastLevel);
    // `above` picks the side of the line the label stands on: its baseline 2 units over the line,
    // or its top hanging 2 units under it. The label has the colour of the profile the threshold
    // applies to.
    const auto threshold = [&](int profile, double y, const std::string& text, bool above) {
        if (profile < 0) {
            return;
        }
        const std::string colour = Colour(static_cast<std::size_t>(profile));
        chart.Add(HorizontalRule(chart, y, "threshold", colour));
        chart.Add("<text class=\"threshold-label\"" + Attr("data-threshold", Num(y)) + " fill=\"" + colour +
                  "\" x=\"" + Px(chart.Right() + 8) + "\" y=\"" + Px(chart.Y(y) + (above ? -2 : 2)) +
                  "\" dominant-baseline=\"" + (above ? "auto" : "hanging") + "\">" + EscapeHtml(text) +
                  "</text>");
    };
    // A negative index means that the run has no profile of the name in the options. Its threshold
    // is then left out of the plot, and StandoutTable says so in words.
    if (figures.hardProfile >= 0) {
        threshold(figures.hardProfile, options.hardBelow, "too hard < " + Percent(options.hardBelow), false);
    }
    if (figures.easyProfile >= 0) {
        threshold(figures.easyProfile, options.easyAbove, "too easy > " + Percent(options.easyAbove),
                  options.easyAbove - options.hardBelow > 0.1);
    }
    // Targets for other figures, or for a profile this run does not have, get no line here; they
    // still have a row in the table of targets.
    for (const Target& t : targets) {
        const int p = ProfileNamed(run, t.profile);
        if (t.figure != TargetFigure::FirstTryWinRate || p < 0)
            continue;
        // The line covers the full slot of each level: a target for levels 3 to 5 runs from 2.5 to
        // 5.5. Without a last level (`toLevel` not above 0) it goes to the end of the shipped
        // data, and in both cases it stops at the last level of the plot.
        const double from = static_cast<double>(t.fromLevel) - 0.5;
        const double to = std::min(static_cast<double>(t.toLevel > 0 ? t.toLevel : std::max<std::int64_t>(run.levelsInData, 1)),
                                   static_cast<double>(figures.lastLevel)) + 0.5;
        // This happens when a target begins past the last level plotted: from level 12 in a plot
        // of 10 levels, the line would run from 11.5 back to 10.5.
        if (to <= from)
            continue;
        // Each bound is optional. A target with both gets two lines, one with a single bound gets
        // one, and both lines carry the same name and hover text.
        for (const std::optional<double>& bound : {t.min, t.max}) {
            if (!bound)
                continue;
            chart.Add("<line class=\"target\"" + Attr("data-target", t.name) + " data-value=\"" + Num(*bound) +
                      "\" stroke=\"" + Colour(static_cast<std::size_t>(p)) + "\" x1=\"" + Px(chart.X(from)) +
                      "\" x2=\"" + Px(chart.X(to)) + "\" y1=\"" + Px(chart.Y(*bound)) + "\" y2=\"" +
                      Px(chart.Y(*bound)) + "\"><title>target " + EscapeHtml(t.label) + "</title></line>");
        }
    }
    LevelSeries(
        chart, run, figures, "win-rate", [](const LevelFigures& l) { return l.firstTryWinRate; },
        [](const LevelFigures& l) {
            return "level " + std::to_string(l.level) + ": " + Percent(l.firstTryWinRate) +
                   " won on the first try (" + std::to_string(l.firstWins) + " of " +
                   std::to_string(l.firstTries) + "), " + Fixed(l.triesPerWin, 2) + " tries per win";
        });
    return chart.Markup("Share of careers that won each level on the first try, per profile");
}

// The scale begins from the skin price and grows with the highest median. The price line is
// therefore inside the plot even when no profile ever holds that many coins, and the gap up to it
// can be seen.
std::string CoinChart(const RunMeta& run, const Figures& figures) {
    double top = static_cast<double>(run.skinPrice);
    for (const ProfileFigures& profile : figures.profiles) {
        for (const LevelFigures& level : profile.levels) {
            top = std::max(top, level.medianCoins);
        }
    }
    // Leaves 8 percent of room over the highest value: a top of 1000 asks for ticks up to 1080.
    // The range set below takes the larger of the last tick and that value, so the curve fits
    // wherever the last round tick falls.
    const std::vector<double> ticks = NiceTicks(0, top * 1.08, 5);
    // Millions of coins need a wider margin for their tick labels than the default leaves.
    SvgChart::Margins margins;
    // The last tick is the largest and so has the longest label. "1,000,000" has 9 characters,
    // which asks for 36 + 7 * 9 = 99 units. The default margin stays when it is already wider than
    // that.
    const std::size_t widest = Integer(static_cast<std::int64_t>(std::llround(ticks.back()))).size();
    margins.left = std::max(margins.left, 36.0 + 7.0 * static_cast<double>(widest));
    SvgChart chart("coins", 1000, 360, margins);
    chart.SetX(0.5, static_cast<double>(figures.lastLevel) + 0.5);
    chart.SetY(0, std::max(ticks.back(), top * 1.08));
    chart.YAxis(
        ticks, [](double v) { return Integer(static_cast<std::int64_t>(std::llround(v))); },
        "coins in hand (median)");
    chart.XAxis(LevelTicks(figures.lastLevel), LevelLabel, "level, after its last try and the shop");
    RepeatMarker(chart, run, figures.lastLevel);
    // The price line and its label are added before the series, so the curves and points are
    // painted over them.
    const double price = static_cast<double>(run.skinPrice);
    chart.Add("<line class=\"price\" data-plot=\"skin-price\" data-value=\"" + Num(price) + "\" x1=\"" +
              Px(chart.Left()) + "\" x2=\"" + Px(chart.Right()) + "\" y1=\"" + Px(chart.Y(price)) +
              "\" y2=\"" + Px(chart.Y(price)) + "\"/>");
    chart.Add("<text class=\"price-label\" x=\"" + Px(chart.Left() + 6) + "\" y=\"" + Px(chart.Y(price) - 7) +
              "\">skin price " + Integer(run.skinPrice) + "</text>");
    LevelSeries(
        chart, run, figures, "coins", [](const LevelFigures& l) { return l.medianCoins; },
        [](const LevelFigures& l) {
            return "after level " + std::to_string(l.level) + ": " + Fixed(l.medianCoins, 0) +
                   " coins in hand (median of " + std::to_string(l.careers) + " careers)";
        });
    return chart.Markup("Median coins in hand after each level, per profile, against the skin price");
}

// Draws a group of bars for each sector, with one slot per profile. A bar's height is a share of
// that profile's own defeats, which lets a profile with ten defeats be compared with one that has
// thousands; the count itself is in the hover text and in data-value.
std::string SectorChart(const RunMeta& run, const Figures& figures) {
    // At least one sector, so that the x axis has a width. The loop below widens it when a
    // profile's tally is longer than `figures.sectors`, so that no bar falls outside the plot.
    std::size_t sectors = static_cast<std::size_t>(std::max<std::int64_t>(figures.sectors, 1));
    double top = 0;
    for (const ProfileFigures& profile : figures.profiles) {
        sectors = std::max(sectors, profile.defeatsBySector.size());
        for (const std::int64_t count : profile.defeatsBySector) {
            top = std::max(top, static_cast<double>(count) /
                                    static_cast<double>(std::max<std::int64_t>(profile.defeats, 1)));
        }
    }
    // The scale reaches for at least 5 percent, so a run without defeats still gets an axis with a
    // range, and not one from 0 to 0.
    const std::vector<double> ticks = NiceTicks(0, std::max(top, 0.05), 5);
    SvgChart chart("defeat-sectors", 1000, 340, {});
    chart.SetX(0, static_cast<double>(sectors));
    chart.SetY(0, ticks.back());
    chart.YAxis(
        ticks, [](double v) { return Percent(v); }, "share of the profile's defeats");
    std::vector<std::pair<double, std::string>> labels;
    for (std::size_t s = 0; s < sectors; ++s) {
        // Sector s covers s to s + 1 on this scale, so adding 0.5 puts its number under the middle
        // of the group.
        labels.emplace_back(chart.X(static_cast<double>(s) + 0.5), std::to_string(s));
    }
    chart.XCategories(labels, "sector of the road where the tool hit the obstacle (0 is the first)");
    const std::size_t profiles = figures.profiles.size();
    // The bars of a sector take 78 percent of its width, with 11 percent left free on either side.
    // With three profiles and a sector 90 units wide, the group starts 9.9 in, each slot is 90 *
    // 0.78 / 3 = 23.4 wide, and the second bar starts at 33.3.
    const double group = chart.X(1) - chart.X(0);
    const double bar = group * 0.78 / static_cast<double>(profiles);
    for (std::size_t p = 0; p < profiles; ++p) {
        const ProfileFigures& profile = figures.profiles[p];
        for (std::size_t s = 0; s < profile.defeatsBySector.size(); ++s) {
            const std::int64_t count = profile.defeatsBySector[s];
            // Without this, an empty sector would get a bar of the minimum height and look as if
            // it had a defeat. It also keeps a profile with no defeats away from the division by
            // `defeats`, as long as its tallies are all 0.
            if (count == 0) {
                continue;
            }
            const double share = static_cast<double>(count) / static_cast<double>(profile.defeats);
            const double x = chart.X(static_cast<double>(s)) + group * 0.11 + bar * static_cast<double>(p);
            const double y = chart.Y(share);
            // 1.5 units of the slot stay free as a gap to the next bar. The least width of 1 and
            // the least height of 0.5 keep a bar visible when there are many profiles or the share
            // is tiny.
            chart.Add("<rect class=\"bar\" data-plot=\"defeat-sectors\"" +
                      Attr("data-profile", run.profiles[p].name) + " data-sector=\"" + std::to_string(s) +
                      "\" data-value=\"" + std::to_string(count) + "\" data-share=\"" + Num(share) +
                      "\" x=\"" + Px(x) + "\" y=\"" + Px(y) + "\" width=\"" + Px(std::max(bar - 1.5, 1.0)) +
                      "\" height=\"" + Px(std::max(chart.Bottom() - y, 0.5)) + "\" rx=\"2\" fill=\"" +
                      Colour(p) + "\"><title>" + EscapeHtml(LabelOf(run, p)) + ", sector " +
                      std::to_string(s) + ": " + Integer(count) + " defeats (" + Percent(share) +
                      ")</title></rect>");
        }
    }
    return chart.Markup("Where defeats happen: share of each profile's defeats by road sector");
}

// Per profile a box from the lower to the upper quartile, whiskers to the least and the most, and the
// median marked and written.
std::string SpreadChart(const RunMeta& run, const Figures& figures, std::string_view id, bool minutes,
                        const std::vector<Target>& targets = {}) {
    // Serves two plots: with `minutes` it reads the spread in minutes of play, otherwise the one
    // in levels. Targets are drawn on the plot in levels only, since AllSkinsLevel is the one
    // figure it looks for.
    const std::size_t profiles = figures.profiles.size();
    // A start of 1 gives the axis a range even when no career of any profile came to own every
    // skin.
    double top = 1;
    // The scale is widened so that the targets' bands fit. A target without a maximum counts by
    // its minimum, so it must have at least one of the two: `*t.min` is read without a test here.
    for (const Target& t : targets)
        if (!minutes && t.figure == TargetFigure::AllSkinsLevel && ProfileNamed(run, t.profile) >= 0)
            top = std::max(top, t.max ? *t.max : *t.min);
    for (const ProfileFigures& profile : figures.profiles) {
        const Spread& s = minutes ? profile.allSkinsMinutes : profile.allSkinsLevel;
        if (s.count > 0) {
            top = std::max(top, s.max);
        }
    }
    const std::vector<double> ticks = NiceTicks(0, top * 1.05, 5);
    // Rows are placed in chart units counted from Top, not through Y: with Top at 6, the centre of
    // the second row is 6 + 44 * 1.5 = 72. The chart's height grows by one row per profile, so
    // `rowHeight` has to be the same value in both places.
    const double rowHeight = 44;
    SvgChart chart(std::string(id), 1000, 64 + rowHeight * static_cast<double>(profiles),
                   {.left = 130, .right = 170, .top = 6, .bottom = 52});
    chart.SetX(0, ticks.back());
    chart.SetY(0, static_cast<double>(profiles));
    // No y axis is drawn in this chart, so the upright grid lines that lead from a box down to its
    // tick are added by hand. They come first and so lie behind the rows.
    for (const double t : ticks) {
        chart.Add("<line class=\"grid\" x1=\"" + Px(chart.X(t)) + "\" x2=\"" + Px(chart.X(t)) + "\" y1=\"" +
                  Px(chart.Top()) + "\" y2=\"" + Px(chart.Bottom()) + "\"/>");
    }
    chart.XAxis(
        ticks, [](double v) { return Fixed(v, 0); }, minutes ? "minutes of play" : "level won");
    for (std::size_t p = 0; p < profiles; ++p) {
        const ProfileFigures& profile = figures.profiles[p];
        const Spread& s = minutes ? profile.allSkinsMinutes : profile.allSkinsLevel;
        const double y = chart.Top() + rowHeight * (static_cast<double>(p) + 0.5);
        const std::string colour = Colour(p);
        // The band goes in before the box of its row and is painted behind it. A missing minimum
        // starts the band at 0 and a missing maximum takes it to the end of the axis, so a target
        // of "at most 30" shades everything from 0 to 30. The least width of 2 keeps a target with
        // equal bounds in sight.
        for (const Target& t : targets) {
            if (minutes || t.figure != TargetFigure::AllSkinsLevel || t.profile != run.profiles[p].name)
                continue;
            const double low = t.min ? *t.min : 0.0;
            const double high = t.max ? *t.max : ticks.back();
            chart.Add("<rect class=\"target-band\"" + Attr("data-target", t.name) + " data-min=\"" + Num(low) +
                      "\" data-max=\"" + Num(high) + "\" fill=\"" + colour + "\" x=\"" + Px(chart.X(low)) +
                      "\" y=\"" + Px(y - 18) + "\" width=\"" + Px(std::max(chart.X(high) - chart.X(low), 2.0)) +
                      "\" height=\"36\"><title>target " + EscapeHtml(t.label) + "</title></rect>");
        }
        chart.Add("<text class=\"row-label\" x=\"" + Px(chart.Left() - 10) + "\" y=\"" + Px(y) +
                  "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + EscapeHtml(LabelOf(run, p)) +
                  "</text>");
        // With no career in the spread there are no quartiles to draw. The row keeps its label and
        // any target band, and says how many careers were tried, so the profile does not just
        // vanish from the plot.
        if (s.count == 0) {
            chart.Add("<text class=\"value-label\"" + Attr("data-plot", id) +
                      Attr("data-profile", run.profiles[p].name) + " data-count=\"0\" data-never=\"" +
                      std::to_string(profile.neverAllSkins) + "\" x=\"" + Px(chart.Left() + 4) + "\" y=\"" +
                      Px(y) + "\" dominant-baseline=\"middle\">never, in " + std::to_string(profile.careers) +
                      " careers</text>");
            continue;
        }
        const std::string unit = minutes ? " min" : "";
        // Minutes get one decimal. Levels are whole numbers, but the median of an even count may
        // fall between two of them, as 12.5 does; the whole row is then written with one decimal.
        // The conditional binds looser than ||, so both tests choose between 1 and 0.
        const int decimals = minutes || std::floor(s.median) != s.median ? 1 : 0;
        std::string g =
            "<g class=\"range\"" + Attr("data-plot", id) + Attr("data-profile", run.profiles[p].name) +
            " data-value=\"" + Num(s.median) + "\" data-p25=\"" + Num(s.p25) + "\" data-p75=\"" + Num(s.p75) +
            "\" data-min=\"" + Num(s.min) + "\" data-max=\"" + Num(s.max) + "\" data-count=\"" +
            std::to_string(s.count) + "\" data-never=\"" + std::to_string(profile.neverAllSkins) + "\">";
        // Browsers show a title at the head of a group as the hover text of all its shapes, so
        // whisker, box and median share this one.
        g += "<title>" + EscapeHtml(LabelOf(run, p)) + ": median " + Fixed(s.median, decimals) + unit +
             ", middle half " + Fixed(s.p25, decimals) + " to " + Fixed(s.p75, decimals) + unit + ", range " +
             Fixed(s.min, decimals) + " to " + Fixed(s.max, decimals) + unit + "; " +
             std::to_string(s.count) + " of " + std::to_string(profile.careers) +
             " careers own every skin</title>";
        g += "<line class=\"whisker\" stroke=\"" + colour + "\" x1=\"" + Px(chart.X(s.min)) + "\" x2=\"" +
             Px(chart.X(s.max)) + "\" y1=\"" + Px(y) + "\" y2=\"" + Px(y) + "\"/>";
        // Equal quartiles would give a box of no width; the least width of 2 keeps it visible.
        g += "<rect class=\"box\" fill=\"" + colour + "\" stroke=\"" + colour + "\" x=\"" +
             Px(chart.X(s.p25)) + "\" y=\"" + Px(y - 10) + "\" width=\"" +
             Px(std::max(chart.X(s.p75) - chart.X(s.p25), 2.0)) + "\" height=\"20\" rx=\"3\"/>";
        g += "<line class=\"median\" stroke=\"" + colour + "\" x1=\"" + Px(chart.X(s.median)) + "\" x2=\"" +
             Px(chart.X(s.median)) + "\" y1=\"" + Px(y - 12) + "\" y2=\"" + Px(y + 12) + "\"/>";
        std::string text = "median " + Fixed(s.median, decimals) + unit;
        // Careers that never owned every skin are not part of the spread. The count beside the
        // median tells the reader how much of the profile the box leaves out.
        if (profile.neverAllSkins > 0) {
            text += " · " + std::to_string(profile.neverAllSkins) + " never";
        }
        g += "<text class=\"value-label\" x=\"" + Px(chart.Right() + 14) + "\" y=\"" + Px(y) +
             "\" dominant-baseline=\"middle\">" + EscapeHtml(text) + "</text>";
        chart.Add(g + "</g>");
    }
    return chart.Markup(minutes ? "Minutes of play until every skin is owned, per profile"
                                : "Level won when every skin is owned, per profile");
}

// Escapes the three texts itself, so callers pass them plain. `key`, when given, becomes a
// data-headline attribute, by which a card can be found however its label is worded.
std::string Card(std::string_view label, std::string_view figure, std::string_view detail,
                 std::string_view key = {}) {
    std::string html = "<div class=\"card\"";
    if (!key.empty()) {
        html += Attr("data-headline", key);
    }
    return html + "><div class=\"label\">" + EscapeHtml(label) + "</div><div class=\"figure\">" +
           EscapeHtml(figure) + "</div><div class=\"detail\">" + EscapeHtml(detail) + "</div></div>";
}

// The two totals run over all profiles, while the cards for the hardest level, the skins and the
// adverts speak of one profile, the focus.
std::string Headlines(const RunMeta& run, const Figures& figures, const ReportOptions& options) {
    std::int64_t attempts = 0;
    std::int64_t careers = 0;
    for (const ProfileFigures& profile : figures.profiles) {
        attempts += profile.attempts;
        careers += profile.careers;
    }
    std::string html = "<div class=\"cards\">";
    html += Card("Tries played", Integer(attempts),
                 Integer(careers) + " careers of " + std::to_string(run.profiles.size()) + " profiles",
                 "attempts");
    // The casual player is the one the economy is tuned for; without one, the first profile stands in.
    const std::size_t focus = static_cast<std::size_t>(figures.hardProfile >= 0 ? figures.hardProfile : 0);
    // The run must have at least one profile: the focus falls back to index 0, and both the
    // figures and the label are read there without a test.
    const ProfileFigures& profile = figures.profiles[focus];
    const std::string& label = LabelOf(run, focus);
    // Stays null when the profile has no level with a first try, and the card is then left out. A
    // level with no first tries has no share to compare and is passed over. The strict comparison
    // keeps the earlier of two levels with the same share.
    const LevelFigures* hardest = nullptr;
    for (const LevelFigures& level : profile.levels) {
        if (level.firstTries > 0 &&
            (hardest == nullptr || level.firstTryWinRate < hardest->firstTryWinRate)) {
            hardest = &level;
        }
    }
    if (hardest != nullptr) {
        html += Card("Hardest level for " + label, "Level " + std::to_string(hardest->level),
                     Percent(hardest->firstTryWinRate) + " won on the first try, " +
                         Fixed(hardest->triesPerWin, 1) + " tries per win" +
                         (hardest->firstDefeat.empty()
                              ? std::string()
                              : "; a defeat: trimline-sim replay " + options.replayFolder + " " + hardest->firstDefeat),
                     "hardest");
    }
    std::size_t hard = 0;
    std::size_t easy = 0;
    for (const Standout& s : figures.standouts) {
        (s.tooHard ? hard : easy) += 1;
    }
    // The figures hold an index below 0 when the profile was not found. The name from the options
    // then stands in, so the card still says whom it looked for.
    const auto named = [&](int p, const std::string& fallback) {
        return p >= 0 ? LabelOf(run, static_cast<std::size_t>(p)) : fallback;
    };
    html += Card("Levels that stand out", std::to_string(hard + easy),
                 std::to_string(hard) + " too hard for " + named(figures.hardProfile, options.hardProfile) +
                     ", " + std::to_string(easy) + " too easy for " +
                     named(figures.easyProfile, options.easyProfile),
                 "standouts");
    // Both medians cover only careers that came to own every skin, so the number that never did is
    // added after them. When none did, there is no median to show and the card says "Never" with
    // the number of careers and levels tried.
    if (profile.allSkinsLevel.count > 0) {
        html += Card(
            "Every skin owned, " + label, "Level " + Fixed(profile.allSkinsLevel.median, 0),
            Fixed(profile.allSkinsMinutes.median, 0) + " min of play (median)" +
                (profile.neverAllSkins > 0 ? "; " + std::to_string(profile.neverAllSkins) + " careers never"
                                           : ""),
            "all-skins");
    } else {
        html += Card("Every skin owned, " + label, "Never",
                     "in " + std::to_string(profile.careers) + " careers of " +
                         std::to_string(run.maxLevels) + " levels",
                     "all-skins");
    }
    html += Card("Adverts per career, " + label, Fixed(profile.adsSeen.median, 0),
                 "median; " + Fixed(profile.careerMinutes.median, 0) + " min of play", "ads");
    return html + "</div>";
}

// Rows follow the order of the profiles, so their swatches match the legends of the plots. The
// table mixes totals and medians; the note under it tells the reader which columns are which and
// has to change along with them.
std::string SummaryTable(const RunMeta& run, const Figures& figures) {
    std::string html =
        "<table id=\"profiles\"><thead><tr><th>Profile</th><th class=\"num\">Careers</th>"
        "<th class=\"num\">Levels won</th><th class=\"num\">Wins per try</th><th class=\"num\">Defeats</th>"
        "<th class=\"num\">Coins at the end</th><th class=\"num\">Adverts</th><th class=\"num\">Play "
        "time</th>"
        "</tr></thead><tbody>";
    for (std::size_t p = 0; p < figures.profiles.size(); ++p) {
        const ProfileFigures& f = figures.profiles[p];
        // Taken from the totals and not averaged over careers: 75 wins in 100 tries give 0.75,
        // shown as "75%", however they were shared out. A profile that played nothing gets 0
        // instead of 0 / 0.
        const double rate =
            f.attempts > 0 ? static_cast<double>(f.wins) / static_cast<double>(f.attempts) : 0;
        html += "<tr" + Attr("data-profile", run.profiles[p].name) +
                "><td class=\"name\"><span class=\"swatch\" style=\"background:" + Colour(p) +
                ";margin-right:8px;vertical-align:-2px\"></span>" + EscapeHtml(LabelOf(run, p)) +
                "</td><td class=\"num\">" + Integer(f.careers) + "</td><td class=\"num\">" +
                Fixed(f.levelsWon.median, 0) + "</td><td class=\"num\" data-value=\"" + Num(rate) + "\">" +
                Percent(rate) + "</td><td class=\"num\">" + Integer(f.defeats) + "</td><td class=\"num\">" +
                Integer(static_cast<std::int64_t>(std::llround(f.coinsEnd.median))) +
                "</td><td class=\"num\">" + Fixed(f.adsSeen.median, 0) + "</td><td class=\"num\">" +
                Fixed(f.careerMinutes.median, 0) + " min</td></tr>";
    }
    return html +
           "</tbody></table><p class=\"note\" style=\"margin:8px 0 0\">Medians over each profile's "
           "careers, except careers, wins per try and defeats, which are totals.</p>";
}

// The command that plays an attempt again, for the page: the attempt's row checked against a new play.
std::string ReplayCommand(const ReportOptions& options, const std::string& attempt) {
    // The page only shows the command as text. The attempt's bare name (profile/career/level/try)
    // is also in data-attempt, so it can be read without taking the command apart.
    return "<code class=\"replay\"" + Attr("data-attempt", attempt) + ">trimline-sim replay " +
           EscapeHtml(options.replayFolder) + " " + EscapeHtml(attempt) + "</code>";
}

// The first defeat of each of the first careers of the new players, each with its replay command.
std::string FirstDefeats(const RunMeta& run, const Figures& figures, const ReportOptions& options) {
    // The empty string leaves the whole section out, heading included, as the caller appends
    // whatever comes back.
    if (figures.firstDefeats.empty()) {
        return {};
    }
    const std::string who = figures.easyProfile >= 0
                                ? LabelOf(run, static_cast<std::size_t>(figures.easyProfile))
                                : options.easyProfile;
    std::string html = "<section><h2>First defeats of " + EscapeHtml(who) +
                       "</h2><p class=\"note\">Where the first careers first lost (profile/career/level/try); "
                       "each command, run in the folder of this page, plays that attempt again.</p>"
                       "<ul id=\"first-defeats\">";
    for (const std::string& attempt : figures.firstDefeats) {
        html += "<li>" + ReplayCommand(options, attempt) + "</li>";
    }
    return html + "</ul></section>";
}

// Notes about profiles that were not found come first and stay in front of both outcomes, the
// table and the line that nothing stands out. A reader can so tell a run without outliers from one
// where the name in the options matched no profile.
std::string StandoutTable(const RunMeta& run, const Figures& figures, const ReportOptions& options) {
    std::string html;
    // Appends straight to `html`, so the order of the two calls below is the order of the notes on
    // the page.
    const auto missing = [&](const std::string& name, const char* what) {
        html += "<p class=\"note\">No profile is named <code>" + EscapeHtml(name) + "</code>" +
                " in meta.json, so no level is listed as " + what + ".</p>";
    };
    if (figures.hardProfile < 0) {
        missing(options.hardProfile, "too hard");
    }
    if (figures.easyProfile < 0) {
        missing(options.easyProfile, "too easy");
    }
    if (figures.standouts.empty()) {
        return html + "<p class=\"note\" id=\"no-standouts\">No level stands out at these thresholds.</p>";
    }
    std::string table =
        "<table id=\"standouts\"><thead><tr><th>Level</th><th>Reading</th><th>Profile</th>"
        "<th class=\"num\">Won on the first try</th><th class=\"num\">Tries per win</th>"
        "<th class=\"num\">Most defeats in sector</th><th>A defeat to replay</th></tr></thead><tbody>";
    // `s.profile` is an index into the profiles of this run and must not be negative: the cast to
    // an unsigned type would turn -1 into a huge index.
    for (const Standout& s : figures.standouts) {
        const auto p = static_cast<std::size_t>(s.profile);
        // Three values stand for "nothing there" and are put into words: a `triesPerWin` of 0 is
        // "never won", a negative `worstSector` is "-", and so is an empty `firstDefeat`.
        table += "<tr" + Attr("data-profile", run.profiles[p].name) + " data-level=\"" +
                 std::to_string(s.level) + "\" data-value=\"" + Num(s.firstTryWinRate) +
                 "\" data-reading=\"" + (s.tooHard ? "hard" : "easy") + "\"><td>" + std::to_string(s.level) +
                 "</td><td>" +
                 (s.tooHard ? "<span class=\"tag hard\">too hard</span>"
                            : "<span class=\"tag easy\">too easy</span>") +
                 "</td><td>" + EscapeHtml(LabelOf(run, p)) + "</td><td class=\"num\">" +
                 Percent(s.firstTryWinRate) + "</td><td class=\"num\">" +
                 (s.triesPerWin > 0 ? Fixed(s.triesPerWin, 2) : std::string("never won")) +
                 "</td><td class=\"num\">" + (s.worstSector >= 0 ? std::to_string(s.worstSector) : "-") +
                 "</td><td>" + (s.firstDefeat.empty() ? std::string("-") : ReplayCommand(options, s.firstDefeat)) +
                 "</td></tr>";
    }
    return html + Scroll(table + "</tbody></table>");
}

// Every level of every profile, folded away under its heading: the reference behind the plots.
std::string LevelTable(const RunMeta& run, const Figures& figures) {
    std::string html =
        "<details id=\"levels\"><summary>Every level, per profile</summary>"
        "<div class=\"scroll\"><table><thead><tr><th class=\"num\">Level</th><th>Profile</th>"
        "<th class=\"num\">Won on the first try</th><th class=\"num\">Tries per win</th>"
        "<th class=\"num\">Hairs shaved</th><th class=\"num\">Hairs missed</th>"
        "<th class=\"num\">Gate multiplier</th><th class=\"num\">Race bonus</th>"
        "<th class=\"num\">Coins earned</th><th class=\"num\">Coins in hand</th>"
        "<th class=\"num\">Most defeats in sector</th></tr></thead><tbody>";
    // Levels on the outside and profiles on the inside put the rows of one level next to each
    // other for comparison. Level() looks a level up by its number, and a profile without figures
    // for it adds no row.
    for (std::int64_t number = 1; number <= figures.lastLevel; ++number) {
        for (std::size_t p = 0; p < figures.profiles.size(); ++p) {
            const LevelFigures* level = figures.profiles[p].Level(number);
            if (level == nullptr) {
                continue;
            }
            // The visible number and the class that draws the dividing line belong to the row of
            // profile 0. The other rows leave that cell blank, but each row has its level in
            // data-level.
            html += "<tr" + Attr("data-profile", run.profiles[p].name) + " data-level=\"" +
                    std::to_string(number) + "\"" + (p == 0 ? " class=\"first\"" : "") +
                    "><td class=\"num\">" + (p == 0 ? std::to_string(number) : std::string()) +
                    "</td><td class=\"name\"><span class=\"swatch\" style=\"background:" + Colour(p) +
                    ";margin-right:8px;vertical-align:-2px\"></span>" + EscapeHtml(LabelOf(run, p)) +
                    "</td><td class=\"num\">" + Percent(level->firstTryWinRate) + "</td><td class=\"num\">" +
                    (level->wins > 0 ? Fixed(level->triesPerWin, 2) : std::string("never won")) +
                    "</td><td class=\"num\">" + Fixed(level->hairsShaved, 1) + "</td><td class=\"num\">" +
                    Fixed(level->hairsMissed, 1) + "</td><td class=\"num\">" +
                    Fixed(level->gateMultiplier, 2) + "</td><td class=\"num\">" + Fixed(level->raceBonus, 2) +
                    "</td><td class=\"num\">" + Fixed(level->coinsEarned, 0) + "</td><td class=\"num\">" +
                    Fixed(level->medianCoins, 0) + "</td><td class=\"num\">" +
                    (level->worstSector >= 0 ? std::to_string(level->worstSector) : std::string("-")) +
                    "</td></tr>";
        }
    }
    return html +
           "</tbody></table></div><p class=\"note\" style=\"margin:8px 0 0\">Hairs per try; gate "
           "multiplier and race bonus per win; coins earned per career over all its tries at the level "
           "(victory, roulette, rewarded adverts); coins in hand after the level, median.</p></details>";
}

// The links are bare file names, so they work as long as the page stays in the same folder as the
// results.
std::string FileLinks(const std::vector<RawFile>& files) {
    std::string html = "<ul class=\"files\">";
    for (const RawFile& file : files) {
        // Units of 1024: 1,572,864 bytes are 1536 KB and so show as "1.5 MB". A file of a few
        // bytes shows as "0.1 KB", because "0.0 KB" would read as an empty one; a file that really
        // is empty shows the same.
        const double kb = static_cast<double>(file.bytes) / 1024.0;
        html += "<li><a" + Attr("href", file.name) + ">" + EscapeHtml(file.name) + "<span>" +
                (kb >= 1024 ? Fixed(kb / 1024.0, 1) + " MB" : Fixed(std::max(kb, 0.1), 1) + " KB") +
                "</span></a></li>";
    }
    return html + "</ul>";
}

}  // namespace

// `results` and, when given, `before` are joined to the targets by index, so all three must be in
// the same order. A null `before` means a page about one run and leaves that column out of the
// head and the rows alike.
std::string TargetsTable(const std::vector<Target>& targets, const std::vector<TargetResult>& results,
                         const std::vector<TargetResult>* before) {
    std::string html = "<table class=\"targets\"><thead><tr><th>Target</th><th>Profile</th><th>Wanted</th>";
    if (before)
        html += "<th class=\"num\">Before</th>";
    html += "<th class=\"num\">Measured</th><th></th></tr></thead><tbody>";
    for (std::size_t i = 0; i < targets.size() && i < results.size(); ++i) {
        const Target& t = targets[i];
        const TargetResult& r = results[i];
        // Whether there was a figure at all is asked first; `met` is looked at only for a target
        // that was measured. The same order is kept for the cell's class below, where an
        // unmeasured target gets no colour.
        const char* verdict = !r.measured ? "not measured" : r.met ? "met" : "missed";
        html += "<tr" + Attr("data-target", t.name) + Attr("data-figure", FigureName(t.figure)) +
                Attr("data-verdict", verdict) + (r.measured ? " data-value=\"" + Num(r.value) + "\"" : "") +
                "><td>" + EscapeHtml(t.label) + "</td><td>" + EscapeHtml(t.profile) + "</td><td>" +
                EscapeHtml(r.wantText) + "</td>";
        if (before && i < before->size())
            html += "<td class=\"num\">" + EscapeHtml((*before)[i].valueText) + "</td>";
        html += "<td class=\"num\">" + EscapeHtml(r.valueText) + "</td><td class=\"" +
                std::string(!r.measured ? "" : r.met ? "met" : "missed") + "\">" + verdict + "</td></tr>";
    }
    return html + "</tbody></table>";
}

// Appends the sections in reading order. Those for targets and first defeats vanish when they have
// nothing to show; the others are written in any case. The charts rely on each index in `figures`
// meaning the same profile in `run`.
std::string RenderReportPage(const RunMeta& run, const Figures& figures, const ReportOptions& options,
                             const std::vector<RawFile>& rawFiles, const std::vector<Target>& targets) {
    const RunMeta& meta = run;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Trimline balancing report</title><style>";
    html += kStyle;
    html += "</style></head><body><main>";

    // Built as plain text and escaped once, as a whole, when it goes into the header. Escaping the
    // shard's text here as well would escape it twice.
    std::string line = Integer(meta.careersPerProfile) + " careers per profile, up to " +
                       std::to_string(meta.maxLevels) + " levels each · " +
                       std::to_string(meta.levelsInData) + " levels in the data · seed " +
                       std::to_string(meta.seed);
    // An empty shard and "1/1" both count as a whole run and are not mentioned; something like
    // "2/8" is, since the figures then cover only a part.
    if (!meta.shard.empty() && meta.shard != "1/1") {
        line += " · shard " + meta.shard;
    }
    html += "<header><h1>Trimline balancing report</h1><p>" + EscapeHtml(line) + "</p>";
    if (!meta.data.empty()) {
        html += "<p>Data: <code>" + EscapeHtml(meta.data) + "</code></p>";
    }
    html += "</header>";
    if (!targets.empty()) {
        const std::vector<TargetResult> results = JudgeAll(targets, run, figures);
        // Counts the targets that are met out of all of them, so one that could not be measured is
        // still in the total.
        const auto met = std::count_if(results.begin(), results.end(), [](const TargetResult& r) { return r.met; });
        html += "<section><h2>Targets</h2><p class=\"note\" data-targets-met=\"" + std::to_string(met) + "\">" +
                std::to_string(met) + " of " + std::to_string(results.size()) +
                " of the designer's targets (<code>targets.json</code>) are met.</p>" +
                Scroll(TargetsTable(targets, results)) + "</section>";
    }
    html += Headlines(run, figures, options);

    html += "<section><h2>Profiles</h2>" + Scroll(SummaryTable(run, figures)) + "</section>";

    html +=
        "<section><h2>Win rate per level</h2><p class=\"note\">The share of careers that won the level on "
        "their first try. Dashed lines are the thresholds of the table below.</p>" +
        Legend(run) + Scroll(WinRateChart(run, figures, options, targets)) + "</section>";

    // The wording falls back to the name in the options when the run has no such profile. The
    // limits are printed from the same options that place the dashed lines in WinRateChart, so
    // text and plot agree.
    html += "<section><h2>Levels that stand out</h2><p class=\"note\">Too hard: ";
    html +=
        (figures.hardProfile >= 0 ? EscapeHtml(LabelOf(run, static_cast<std::size_t>(figures.hardProfile)))
                                  : EscapeHtml(options.hardProfile)) +
        " wins it on the first try less than <strong data-threshold=\"hard\">" + Percent(options.hardBelow) +
        "</strong> of the time. Too easy: " +
        (figures.easyProfile >= 0 ? EscapeHtml(LabelOf(run, static_cast<std::size_t>(figures.easyProfile)))
                                  : EscapeHtml(options.easyProfile)) +
        " wins it on the first try more than <strong data-threshold=\"easy\">" + Percent(options.easyAbove) +
        "</strong> of the time.</p>" + StandoutTable(run, figures, options) + LevelTable(run, figures) +
        "</section>";

    html += FirstDefeats(run, figures, options);

    html +=
        "<section><h2>Coins against the skin price</h2><p class=\"note\">Median coins in hand after each "
        "level (its victory, the roulette, rewarded adverts and any purchase in the shop). A random skin "
        "costs " +
        Integer(meta.skinPrice) + " coins; there are " + std::to_string(meta.skinsTotal) + " skins.</p>" +
        Legend(run) + Scroll(CoinChart(run, figures)) + "</section>";

    // One entry per profile in the order of the figures, as Legend joins them by index: 1234
    // defeats appear after the label as "(1,234 defeats)". The plot shows shares, so this is where
    // the reader sees how many defeats they rest on.
    std::vector<std::string> defeats;
    for (const ProfileFigures& profile : figures.profiles) {
        defeats.push_back("(" + Integer(profile.defeats) + " defeats)");
    }
    html +=
        "<section><h2>Defeats by sector</h2><p class=\"note\">Where on the main road each profile's "
        "defeats happen, as a share of all its defeats over every level.</p>" +
        Legend(run, defeats) + Scroll(SectorChart(run, figures)) + "</section>";

    // The same function draws both plots. The ids differ so that the marks of each can be told
    // apart by data-plot, and the targets go to the first only, being in levels.
    html +=
        "<section><h2>Time to own every skin</h2><p class=\"note\">Per profile: the box spans the middle "
        "half of the careers, the whiskers the least and the most, the thick mark is the median. Careers "
        "that never owned every skin are counted apart.</p><div class=\"pair\"><div><h3>In levels</h3>" +
        Scroll(SpreadChart(run, figures, "all-skins-levels", false, targets)) +
        "</div><div><h3>In minutes of play</h3>" +
        Scroll(SpreadChart(run, figures, "all-skins-minutes", true)) + "</div></div></section>";

    html +=
        "<section><h2>Raw results</h2><p class=\"note\">The figures above come from these files beside "
        "this page.</p>" +
        FileLinks(rawFiles) + "</section>";
    html += "<footer>Written by trimline-sim";
    // Names the source only when the results say that another tool wrote them; an empty name adds
    // nothing.
    if (!meta.tool.empty() && meta.tool != "trimline-sim") {
        html += " from results of " + EscapeHtml(meta.tool);
    }
    html += "</footer></main></body></html>\n";
    return html;
}

namespace {

// One run of a comparison.
struct Side {
    // Borrowed pointers: the run and its figures belong to the caller of RenderComparePage and
    // must outlive the Side. The profiles of the two are joined by index within one side, but
    // across the two sides only by name.
    const RunMeta* run;
    const Figures* figures;
    std::string name;
    // Chooses the paler or dashed look of the first run; the charts draw the other side in full
    // strength.
    bool before;
};

// The colour of a profile by its name: its place in the second run, else in the first.
std::string ColourByName(const Side& a, const Side& b, const std::string& profile) {
    // The second run decides first, which makes the colours agree with Legend(after), since that
    // colours by the same index.
    const int inB = ProfileNamed(*b.run, profile);
    if (inB >= 0)
        return Colour(static_cast<std::size_t>(inB));
    const int inA = ProfileNamed(*a.run, profile);
    // A profile that only the first run has comes after all colours of the second run: at index 2
    // there, with 4 profiles in the second, it takes colour 6. Two profiles can still share a
    // colour once the palette wraps around. A name in neither run counts as index 0.
    return Colour(static_cast<std::size_t>(std::max(inA, 0)) + b.run->profiles.size());
}

// A share on a linear scale from 0 to 1, or (coins, where two runs may differ a thousandfold) a count on
// a scale of powers of ten, 0 at the bottom.
std::string CompareLevelChart(const Side& a, const Side& b, std::string_view id, std::string_view yTitle,
                              double (*raw)(const LevelFigures&), bool share) {
    // The longer of the two runs sets the x axis, and the shorter one's lines end early. At least
    // 1, so that two runs without levels still give a valid range.
    std::int64_t last = std::max<std::int64_t>(std::max(a.figures->lastLevel, b.figures->lastLevel), 1);
    // The 1 is added because the logarithm of 0 does not exist: 0 coins are placed at 0, 9 at 1
    // and 999 at 3. A value below 0 is drawn as 0.
    const auto place = [share](double v) { return share ? v : std::log10(std::max(v, 0.0) + 1.0); };
    double top = 1.0;
    if (!share)
        for (const Side* side : {&a, &b})
            for (const ProfileFigures& p : side->figures->profiles)
                for (const LevelFigures& l : p.levels)
                    top = std::max(top, place(raw(l)));
    std::vector<double> ticks{0, 0.25, 0.5, 0.75, 1};
    if (!share) {
        ticks.clear();
        // One tick for each power up to the one that covers the top: a top of 3.2 gives 0, 1, 2, 3
        // and 4, and the axis then ends at 4. Because `top` starts at 1, there are at least two
        // ticks.
        for (int power = 0; power <= static_cast<int>(std::ceil(top)); ++power)
            ticks.push_back(power);
        top = ticks.back();
    }
    SvgChart::Margins margins;
    // `top` is now the power of the last tick, and `top` + 2 is about the length of its label: for
    // power 4 that is "10,000", 6 characters, so 36 + 7 * 6 = 78 units.
    if (!share)
        margins.left = std::max(margins.left, 36.0 + 7.0 * (top + 2.0));
    SvgChart chart(std::string(id), 1000, 380, margins);
    chart.SetX(0.5, static_cast<double>(last) + 0.5);
    chart.SetY(0, top);
    chart.YAxis(
        ticks,
        [share](double v) {
            // Turns a tick's power back into a count: tick 3 reads "1,000". Tick 0 would read 1,
            // but 0 coins are placed there, so 1 is taken off for that tick alone. Other labels
            // stay round although the scale is that of v + 1, which moves a value of 1000 only
            // from 3 to 3.0004.
            return share ? Percent(v) : Integer(static_cast<std::int64_t>(std::llround(std::pow(10.0, v)) - (v == 0 ? 1 : 0)));
        },
        yTitle);
    chart.XAxis(LevelTicks(last), LevelLabel, "level");
    // The first run is added before the second, so where the two meet the solid line is painted
    // over the dashed one.
    for (const Side* side : {&a, &b}) {
        for (std::size_t p = 0; p < side->figures->profiles.size(); ++p) {
            const std::string& name = side->run->profiles[p].name;
            const std::string colour = ColourByName(a, b, name);
            std::string path;
            // The same rule as in LevelSeries: the first point starts the path with "M", and so
            // does each point after a gap in the levels.
            std::int64_t previous = -1;
            for (const LevelFigures& level : side->figures->profiles[p].levels) {
                path += (level.level == previous + 1 ? "L" : "M") + Px(chart.X(static_cast<double>(level.level))) +
                        " " + Px(chart.Y(place(raw(level))));
                previous = level.level;
            }
            if (path.empty())
                continue;
            chart.Add("<path class=\"series\"" + Attr("data-run", side->before ? "before" : "after") +
                      Attr("data-profile", name) + " stroke=\"" + colour + "\"" +
                      (side->before ? " stroke-dasharray=\"5 4\" opacity=\"0.6\"" : "") + " d=\"" + path + "\"/>");
            for (const LevelFigures& level : side->figures->profiles[p].levels) {
                // data-value keeps the figure itself while cy uses its place on the scale: 999
                // coins are written as 999 and drawn at 3. The smaller radius of the first run
                // leaves the second run's points in front to the eye.
                chart.Add("<circle class=\"point\"" + Attr("data-plot", id) +
                          Attr("data-run", side->before ? "before" : "after") + Attr("data-profile", name) +
                          " data-level=\"" + std::to_string(level.level) + "\" data-value=\"" + Num(raw(level)) +
                          "\" cx=\"" + Px(chart.X(static_cast<double>(level.level))) + "\" cy=\"" +
                          Px(chart.Y(place(raw(level)))) + "\" r=\"" + (side->before ? "2" : "3") + "\" fill=\"" + colour +
                          "\"><title>" + EscapeHtml(side->name + ", " + name + ", level " + std::to_string(level.level)) +
                          "</title></circle>");
            }
        }
    }
    return chart.Markup(std::string(yTitle) + " per level, both runs");
}

std::string CompareSkinsChart(const Side& a, const Side& b) {
    // The rows: the profiles of the second run in their order, then those that only the first one
    // has. With "casual, expert" after and "casual, novice" before, the rows are casual, expert,
    // novice.
    std::vector<std::string> names;
    for (const Side* side : {&b, &a})
        for (const ProfileInfo& p : side->run->profiles)
            if (std::find(names.begin(), names.end(), p.name) == names.end())
                names.push_back(p.name);
    double top = 1;
    for (const Side* side : {&a, &b})
        for (const ProfileFigures& p : side->figures->profiles)
            if (p.allSkinsLevel.count > 0)
                top = std::max(top, p.allSkinsLevel.max);
    const std::vector<double> ticks = NiceTicks(0, top * 1.05, 5);
    // A row holds two ranges, so it is higher than a row of SpreadChart.
    const double rowHeight = 52;
    SvgChart chart("all-skins-compare", 1000, 64 + rowHeight * static_cast<double>(names.size()),
                   {.left = 130, .right = 200, .top = 6, .bottom = 52});
    chart.SetX(0, ticks.back());
    chart.SetY(0, static_cast<double>(names.size()));
    for (const double t : ticks)
        chart.Add("<line class=\"grid\" x1=\"" + Px(chart.X(t)) + "\" x2=\"" + Px(chart.X(t)) + "\" y1=\"" +
                  Px(chart.Top()) + "\" y2=\"" + Px(chart.Bottom()) + "\"/>");
    chart.XAxis(ticks, [](double v) { return Fixed(v, 0); }, "level won when every skin is owned");
    for (std::size_t row = 0; row < names.size(); ++row) {
        const double y = chart.Top() + rowHeight * (static_cast<double>(row) + 0.5);
        const std::string colour = ColourByName(a, b, names[row]);
        chart.Add("<text class=\"row-label\" x=\"" + Px(chart.Left() - 10) + "\" y=\"" + Px(y) +
                  "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + EscapeHtml(names[row]) + "</text>");
        std::string labels;
        for (const Side* side : {&a, &b}) {
            const int p = ProfileNamed(*side->run, names[row]);
            // The boxes are 14 high around 10 units above and 10 below the row's centre, so they
            // cover -17 to -3 and 3 to 17 and never touch.
            const double yy = y + (side->before ? -10 : 10);
            if (p < 0)
                continue;
            const ProfileFigures& f = side->figures->profiles[static_cast<std::size_t>(p)];
            const Spread& s = f.allSkinsLevel;
            // Joined before the test for an empty spread, so a run in which no career owned every
            // skin still has its say in the label: "median 12 → never". A run without the profile
            // was skipped above and adds neither text nor arrow.
            labels += std::string(labels.empty() ? "" : " → ") +
                      (s.count == 0 ? std::string("never") : "median " + Fixed(s.median, 0));
            if (s.count == 0)
                continue;
            chart.Add("<g class=\"range\"" + Attr("data-run", side->before ? "before" : "after") +
                      Attr("data-profile", names[row]) + " data-value=\"" + Num(s.median) + "\"><line class=\"whisker\" stroke=\"" +
                      colour + "\" x1=\"" + Px(chart.X(s.min)) + "\" x2=\"" + Px(chart.X(s.max)) + "\" y1=\"" + Px(yy) +
                      "\" y2=\"" + Px(yy) + "\"/><rect class=\"box\" fill=\"" + colour + "\" stroke=\"" + colour + "\"" +
                      (side->before ? " opacity=\"0.45\"" : "") + " x=\"" + Px(chart.X(s.p25)) + "\" y=\"" + Px(yy - 7) +
                      "\" width=\"" + Px(std::max(chart.X(s.p75) - chart.X(s.p25), 2.0)) +
                      "\" height=\"14\" rx=\"3\"/><title>" + EscapeHtml(side->name) + ": median " + Fixed(s.median, 0) +
                      "</title></g>");
        }
        chart.Add("<text class=\"value-label\" x=\"" + Px(chart.Right() + 14) + "\" y=\"" + Px(y) +
                  "\" dominant-baseline=\"middle\">" + EscapeHtml(labels) + "</text>");
    }
    return chart.Markup("Level won when every skin is owned, before (upper, pale) and after (lower)");
}

std::string CompareTable(const Side& a, const Side& b) {
    std::string html =
        "<table><thead><tr><th>Profile</th><th class=\"num\">Coins at the end</th><th class=\"num\">Every skin "
        "owned at level</th><th class=\"num\">Levels won</th><th class=\"num\">Adverts a minute</th></tr></thead><tbody>";
    // The second run gives the rows and their labels; a profile that only the first run has is not
    // listed here.
    for (const ProfileInfo& info : b.run->profiles) {
        // Takes a function that turns one profile's figures into text and applies it to both runs
        // in turn, giving "12 → 9". A run without the profile shows a dash, so the text before the
        // arrow is the first run's in each row. The result is escaped here and not in the
        // functions passed in.
        const auto cell = [&](auto figure) {
            std::string text;
            for (const Side* side : {&a, &b}) {
                const int p = ProfileNamed(*side->run, info.name);
                text += std::string(text.empty() ? "" : " → ") +
                        (p < 0 ? std::string("—") : figure(side->figures->profiles[static_cast<std::size_t>(p)]));
            }
            return "<td class=\"num\">" + EscapeHtml(text) + "</td>";
        };
        html += "<tr" + Attr("data-profile", info.name) + "><td>" + EscapeHtml(info.label) + "</td>" +
                cell([](const ProfileFigures& f) { return Integer(std::llround(f.coinsEnd.median)); }) +
                cell([](const ProfileFigures& f) {
                    // Read from another spread than the chart's, one in which kNever can stand in
                    // place of a level. A median that reaches it is no level and must not be
                    // printed as a number, so it becomes "never", as does a spread without
                    // careers.
                    return f.allSkinsLevelOrNever.count == 0 || f.allSkinsLevelOrNever.median >= kNever
                               ? std::string("never")
                               : Fixed(f.allSkinsLevelOrNever.median, 0);
                }) +
                cell([](const ProfileFigures& f) { return Fixed(f.levelsWon.median, 0); }) +
                cell([](const ProfileFigures& f) {
                    // Total adverts over total minutes, not a median over careers: 30 adverts in
                    // 3600 seconds are 30 / 60, shown as "0.50". Without play time a dash takes
                    // the place of a division by zero.
                    return f.secondsTotal > 0 ? Fixed(static_cast<double>(f.adsTotal) / (f.secondsTotal / 60.0), 2)
                                              : std::string("—");
                }) +
                "</tr>";
    }
    return html + "</tbody></table>";
}

}  // namespace

std::string RenderComparePage(const RunMeta& before, const Figures& beforeFigures, const std::string& beforeName,
                              const RunMeta& after, const Figures& afterFigures, const std::string& afterName,
                              const std::vector<Target>& targets) {
    // Both sides only point at the parameters and live no longer than this call. The order is
    // fixed all the way down: `a` is the first run, drawn pale or dashed and written before the
    // arrow, and `b` is the second.
    const Side a{&before, &beforeFigures, beforeName, true};
    const Side b{&after, &afterFigures, afterName, false};
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Trimline balancing: before and after</title><style>";
    html += kStyle;
    html += "</style></head><body><main><header><h1>Trimline balancing: before and after</h1><p>Before: <code>" +
            EscapeHtml(beforeName) + "</code> (dashed) · after: <code>" + EscapeHtml(afterName) +
            "</code> (solid)</p><p>" + Integer(before.careersPerProfile) + " and " + Integer(after.careersPerProfile) +
            " careers per profile, seeds " + std::to_string(before.seed) + " and " + std::to_string(after.seed) +
            " · skin price " + Integer(before.skinPrice) + " and " + Integer(after.skinPrice) + "</p></header>";
    if (!targets.empty()) {
        // One list of targets is judged against both runs, which is what lets TargetsTable put the
        // two results of a target in one row by index.
        const std::vector<TargetResult> was = JudgeAll(targets, before, beforeFigures);
        const std::vector<TargetResult> now = JudgeAll(targets, after, afterFigures);
        const auto met = [](const std::vector<TargetResult>& r) {
            return std::count_if(r.begin(), r.end(), [](const TargetResult& t) { return t.met; });
        };
        html += "<section><h2>Targets</h2><p class=\"note\" data-targets-met-before=\"" + std::to_string(met(was)) +
                "\" data-targets-met=\"" + std::to_string(met(now)) + "\">" + std::to_string(met(was)) + " of " +
                std::to_string(targets.size()) + " targets met before, " + std::to_string(met(now)) + " after.</p>" +
                Scroll(TargetsTable(targets, now, &was)) + "</section>";
    }
    html += "<section><h2>Profiles</h2><p class=\"note\">Medians over each profile's careers, before → after.</p>" +
            Scroll(CompareTable(a, b)) + "</section>";
    // The legend is that of the second run, whose indexes ColourByName asks for first, so its
    // swatches match the lines of both runs.
    html += "<section><h2>Win rate per level</h2><p class=\"note\">The share of careers that won the level on "
            "their first try.</p>" + Legend(after) +
            Scroll(CompareLevelChart(a, b, "win-rate", "won on the first try",
                                     [](const LevelFigures& l) { return l.firstTryWinRate; }, true)) +
            "</section>";
    // Passing false for `share` selects the scale of powers of ten. On a linear one, a run with
    // medians in the hundreds would lie flat on the axis beside one with medians in the hundred
    // thousands.
    html += "<section><h2>Coins in hand</h2><p class=\"note\">Median coins in hand after each level, on a scale "
            "of powers of ten; the skin price is " + Integer(before.skinPrice) + " before and " +
            Integer(after.skinPrice) + " after (plus any step per skin owned).</p>" +
            Legend(after) +
            Scroll(CompareLevelChart(a, b, "coins", "coins in hand (median, powers of ten)",
                                     [](const LevelFigures& l) { return l.medianCoins; }, false)) +
            "</section>";
    html += "<section><h2>Every skin owned</h2>" + Scroll(CompareSkinsChart(a, b)) + "</section>";
    html += "<footer>Written by trimline-sim compare</footer></main></body></html>\n";
    return html;
}

}  // namespace Sim
