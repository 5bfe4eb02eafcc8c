/*
 * Turns data values into pixel positions and collects SVG markup as strings until the whole
 * element is put together. The scales set by SetX and SetY feed X and Y, which place both the axis
 * ticks and the marks that callers append. Positions are fixed as text at the moment an axis is
 * drawn, so the scales must be set before YAxis or XAxis; later changes don't move what is already
 * written.
 */
#include "tools/sim/report/SvgChart.hpp"

#include <cmath>

#include "tools/sim/report/HtmlText.hpp"

namespace Sim {

// For 0 to 97 in 5 steps, rough is 19.4 and power 10, so the step becomes 20 and the ticks run
// from 0 to 100. An empty or reversed range, or a count below 1, gives the single tick `low`.
std::vector<double> NiceTicks(double low, double high, int count) {
    if (!(high > low) || count < 1) {
        return {low};
    }
    const double rough = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) {
            break;
        }
    }
    // The ticks reach past both ends, so that a plot scaled to them holds every value.
    std::vector<double> ticks;
    // The small tolerance keeps rounding noise from adding a tick: 0.6 / 0.2 comes out just under
    // 3 and would otherwise floor to 2.
    const double first = std::floor(low / step + 1e-9);
    const double last = std::ceil(high / step - 1e-9);
    for (double i = first; i <= last; i += 1) {
        ticks.push_back(i == 0 ? 0.0 : i * step);
    }
    return ticks;
}

SvgChart::SvgChart(std::string id, double width, double height, Margins margins)
    : _id(std::move(id)), _width(width), _height(height), _margins(margins) {}

void SvgChart::SetX(double low, double high) {
    _xLow = low;
    // Keeps the span above zero, since X divides by it.
    _xHigh = high > low ? high : low + 1;
}

void SvgChart::SetY(double low, double high) {
    _yLow = low;
    _yHigh = high > low ? high : low + 1;
}

double SvgChart::X(double value) const {
    return Left() + (value - _xLow) / (_xHigh - _xLow) * (Right() - Left());
}

// SVG y grows downward, so larger values are subtracted from the bottom edge. Values outside the
// scale are not clamped.
double SvgChart::Y(double value) const {
    return Bottom() - (value - _yLow) / (_yHigh - _yLow) * (Bottom() - Top());
}

void SvgChart::YAxis(const std::vector<double>& ticks, const Label& label, std::string_view title) {
    for (const double t : ticks) {
        const std::string y = Fixed(Y(t), 1);
        _grid += "<line class=\"grid\" x1=\"" + Fixed(Left(), 1) + "\" x2=\"" + Fixed(Right(), 1) +
                 "\" y1=\"" + y + "\" y2=\"" + y + "\"/>";
        _grid += "<text class=\"tick\" x=\"" + Fixed(Left() - 8, 1) + "\" y=\"" + y +
                 "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + EscapeHtml(label(t)) + "</text>";
    }
    const double middle = (Top() + Bottom()) / 2;
    _grid += "<text class=\"axis-title\" transform=\"translate(16 " + Fixed(middle, 1) +
             ") rotate(-90)\" text-anchor=\"middle\">" + EscapeHtml(title) + "</text>";
}

void SvgChart::XAxis(const std::vector<double>& ticks, const Label& label, std::string_view title) {
    std::vector<std::pair<double, std::string>> labels;
    for (const double t : ticks) {
        labels.emplace_back(X(t), label(t));
    }
    XCategories(labels, title);
}

// The x positions are already chart coordinates, which is why XAxis converts its ticks first.
void SvgChart::XCategories(const std::vector<std::pair<double, std::string>>& labels,
                           std::string_view title) {
    _grid += "<line class=\"axis\" x1=\"" + Fixed(Left(), 1) + "\" x2=\"" + Fixed(Right(), 1) + "\" y1=\"" +
             Fixed(Bottom(), 1) + "\" y2=\"" + Fixed(Bottom(), 1) + "\"/>";
    for (const auto& [x, text] : labels) {
        _grid += "<text class=\"tick\" x=\"" + Fixed(x, 1) + "\" y=\"" + Fixed(Bottom() + 18, 1) +
                 "\" text-anchor=\"middle\">" + EscapeHtml(text) + "</text>";
    }
    _grid += "<text class=\"axis-title\" x=\"" + Fixed((Left() + Right()) / 2, 1) + "\" y=\"" +
             Fixed(_height - 8, 1) + "\" text-anchor=\"middle\">" + EscapeHtml(title) + "</text>";
}

// The grid comes before the body because SVG paints in document order, leaving marks on top. The
// body goes in unescaped.
std::string SvgChart::Markup(std::string_view description) const {
    const std::string w = Fixed(_width, 0);
    const std::string h = Fixed(_height, 0);
    return "<svg id=\"" + EscapeHtml(_id) +
           "\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h +
           "\" width=\"" + w + "\" height=\"" + h + "\" role=\"img\" aria-label=\"" +
           EscapeHtml(description) + "\">" + _grid + _body + "</svg>";
}

}  // namespace Sim
