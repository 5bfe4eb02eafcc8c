#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/report/Figures.hpp"
#include "tools/sim/report/Results.hpp"
#include "tools/sim/report/Targets.hpp"

namespace Sim {

// A raw results file beside the page, linked from it.
struct RawFile {
    std::string name;
    std::uintmax_t bytes = 0;
};

// The whole report page: one self-contained HTML document whose plots are inline SVG. Every plotted
// mark carries data-plot, data-profile, data-level or data-sector and data-value attributes.
// The designer's targets, when given, come first with their measured figures, met or missed, and are
// drawn on the plots they belong to.
std::string RenderReportPage(const RunMeta& run, const Figures& figures, const ReportOptions& options,
                             const std::vector<RawFile>& rawFiles, const std::vector<Target>& targets = {});

// Two runs side by side: the targets with the figure of each, and the plots of the win rate, the coins
// in hand and the level when every skin is owned, each with both runs (the first dashed).
std::string RenderComparePage(const RunMeta& before, const Figures& beforeFigures, const std::string& beforeName,
                              const RunMeta& after, const Figures& afterFigures, const std::string& afterName,
                              const std::vector<Target>& targets);

// The table of targets and their figures (also the tuning loop's before/after page).
std::string TargetsTable(const std::vector<Target>& targets, const std::vector<TargetResult>& results,
                         const std::vector<TargetResult>* before = nullptr);

}  // namespace Sim
