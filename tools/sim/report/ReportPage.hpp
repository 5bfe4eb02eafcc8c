#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/report/Figures.hpp"
#include "tools/sim/report/Results.hpp"

namespace Sim {

// A raw results file beside the page, linked from it.
struct RawFile {
    std::string name;
    std::uintmax_t bytes = 0;
};

// The whole report page: one self-contained HTML document whose plots are inline SVG. Every plotted
// mark carries data-plot, data-profile, data-level or data-sector and data-value attributes.
std::string RenderReportPage(const RunMeta& run, const Figures& figures, const ReportOptions& options,
                             const std::vector<RawFile>& rawFiles);

}  // namespace Sim
