#include <gtest/gtest.h>

#include <cmath>

#include "tools/sim/report/SvgChart.hpp"

namespace {

// A plot is scaled to its first and last tick, so the ticks must hold every value plotted: a last
// tick short of the highest value draws the longest bars out of the plot.
TEST(NiceTicks, ReachPastBothEndsInEvenRoundSteps) {
    struct Case {
        double low, high;
        int count;
        double first, last, step;
    };
    for (const Case& c :
         {Case{0, 1, 4, 0, 1, 0.5}, Case{0, 0.22, 5, 0, 0.25, 0.05}, Case{0, 47.25, 5, 0, 50, 10},
          Case{0, 63, 5, 0, 80, 20}, Case{1, 60, 12, 0, 60, 5}, Case{1, 4, 4, 1, 4, 1},
          Case{0, 1080, 5, 0, 1500, 500}, Case{0, 100, 5, 0, 100, 20}}) {
        SCOPED_TRACE(std::to_string(c.low) + " to " + std::to_string(c.high));
        const std::vector<double> ticks = Sim::NiceTicks(c.low, c.high, c.count);
        ASSERT_GE(ticks.size(), 2u);
        EXPECT_DOUBLE_EQ(ticks.front(), c.first);
        EXPECT_NEAR(ticks.back(), c.last, 1e-9);
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i] - ticks[i - 1], c.step, 1e-9);
        }
    }
}

}  // namespace
