#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Sim {

// Round tick values from at most `low` to at least `high` in about `count` steps of 1, 2 or 5 times a
// power of ten.
std::vector<double> NiceTicks(double low, double high, int count);

// One SVG plot: a plot area inside margins, linear scales on both axes, grid lines, tick labels and
// axis titles. The plotted marks are appended as markup in the chart's own coordinates.
class SvgChart {
public:
    struct Margins {
        double left = 64;
        double right = 20;
        double top = 18;
        double bottom = 52;
    };

    SvgChart(std::string id, double width, double height, Margins margins);

    void SetX(double low, double high);
    void SetY(double low, double high);
    double X(double value) const;
    double Y(double value) const;
    double Left() const { return _margins.left; }
    double Right() const { return _width - _margins.right; }
    double Top() const { return _margins.top; }
    double Bottom() const { return _height - _margins.bottom; }

    using Label = std::function<std::string(double)>;
    // Horizontal grid lines with labels at the y ticks; the x ticks below the plot area.
    void YAxis(const std::vector<double>& ticks, const Label& label, std::string_view title);
    void XAxis(const std::vector<double>& ticks, const Label& label, std::string_view title);
    // Category labels below the plot area, centred at the given x positions.
    void XCategories(const std::vector<std::pair<double, std::string>>& labels, std::string_view title);

    void Add(std::string_view markup) { _body += markup; }
    // The whole <svg> element; `description` becomes its accessible name.
    std::string Markup(std::string_view description) const;

private:
    std::string _id;
    double _width;
    double _height;
    Margins _margins;
    double _xLow = 0;
    double _xHigh = 1;
    double _yLow = 0;
    double _yHigh = 1;
    std::string _grid;
    std::string _body;
};

}  // namespace Sim
