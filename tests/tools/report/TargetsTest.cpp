// The designer's targets: a bad file refused with the file, the line, the target and the field; each
// figure judged from a run's figures; the report page shows them at the top and on their plots.
#include <gtest/gtest.h>

#include <string>

#include "ResultsFolder.hpp"
#include "tools/sim/report/Figures.hpp"
#include "tools/sim/report/Report.hpp"
#include "tools/sim/report/ReportPage.hpp"
#include "tools/sim/report/Targets.hpp"

namespace {

using ReportTests::ReadText;
using ReportTests::ResultsFolder;
using ReportTests::WriteText;

std::string One(const std::string& target) {
    return "{\n  \"targets\": [\n    " + target + "\n  ]\n}\n";
}

TEST(Targets, ABadFileIsRefusedNamingTheFileTheLineTheTargetAndTheField) {
    struct Case {
        std::string text;
        // A piece of the message that may stand anywhere in it. Several cases leave out the file
        // and line, so the start of the message is checked apart from this.
        std::string error;
    };
    // The fields of a target that lacks only its bounds, without the braces. A case adds its own
    // fault to it, and a "min" where the missing bounds would otherwise be a second fault; alone
    // in braces it is the case with neither bound.
    const std::string ok = R"("name": "t", "figure": "firstTryWinRate", "profile": "new")";
    for (const Case& c : {
             Case{"[1]", "targets.json: \"targets\" must be a list of 1 to 100 targets"},
             Case{"{\"targets\": []}", "\"targets\" must be a list of 1 to 100 targets"},
             Case{One("{" + ok + ", \"min\": 0.5, \"colour\": 1}"),
                  "targets.json:3: target \"t\" (field \"colour\"): \"colour\" is not a field of a target"},
             Case{One("{" + ok + "}"), "target \"t\" (field \"min\"): a target needs \"min\", \"max\" or both"},
             Case{One("{" + ok + ", \"min\": 1.5}"),
                  "target \"t\" (field \"min\"): \"min\" is 1.5; for firstTryWinRate it must be from 0 to 1"},
             Case{One("{" + ok + ", \"min\": 0.8, \"max\": 0.5}"), "\"min\" 0.8 is above \"max\" 0.5"},
             Case{One(R"({"name": "t", "figure": "luck", "profile": "new", "min": 1})"),
                  "target \"t\" (field \"figure\"): \"figure\" is \"luck\"; it must be one of firstSkinLevel"},
             Case{One(R"({"name": "t", "figure": "adsPerMinute", "min": 1})"),
                  "target \"t\" (field \"profile\"): \"profile\" is missing"},
             Case{One("{" + ok + ", \"min\": 0.5, \"levels\": [3, 2]}"),
                  "target \"t\" (field \"levels\"): \"levels\" is [3,2]; it must be [first, last]"},
             Case{One("{" + ok + ", \"min\": 0.5, \"smoothLevels\": 3}"),
                  "\"smoothLevels\" is only for \"figure\": \"firstTryWinDrop\""},
             Case{One("{" + ok + ", \"min\": 0.5, \"minTries\": 0}"), "\"minTries\" is 0"},
             Case{One("{\"name\": \"a b\", \"figure\": \"adsPerMinute\", \"profile\": \"new\", \"min\": 1}"),
                  "target 1 (field \"name\"): \"name\" is \"a b\""},
             Case{"{\"targets\": [{" + ok + ", \"min\": 0.1}, {" + ok + ", \"max\": 0.9}]}",
                  "target \"t\" (field \"name\"): \"name\" \"t\" is used twice"},
             Case{"{\"targets\": [{\"name\": \"t\", \"min\": 1e400}]}", "targets.json:1: "},
         }) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Sim::ParseTargets(c.text, "targets.json", error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // With position 0, rfind can match only at the very start, so this holds the message to
        // opening with the file name even where the case's fragment leaves it out.
        EXPECT_EQ(error.rfind("targets.json", 0), 0u) << error;
    }
}

// Reads the targets from the data directory through LoadTargets, so an edit to that file that the
// parser refuses fails here with the parser's message.
TEST(Targets, TheShippedFileReads) {
    std::string error;
    const auto targets = Sim::LoadTargets(std::string(TRIMLINE_DATA_DIR) + "/sim/targets.json", error);
    ASSERT_TRUE(targets) << error;
    EXPECT_GE(targets->size(), 6u);
}

// A run of one profile whose figures are set by hand.
struct OneProfile {
    Sim::RunMeta meta;
    Sim::Figures figures;
    // The one profile is "new" in both halves: its name in meta.profiles and its numbers at index
    // 0 of figures.profiles. Make aims its targets at the same name. maxLevels is 100 so that a
    // bound of 80 lies within the run unless a test lowers it.
    OneProfile() {
        meta.profiles = {{"new", "New"}};
        meta.skinPrice = 100;
        meta.levelsInData = 4;
        meta.maxLevels = 100;
        figures.profiles.resize(1);
    }
    Sim::ProfileFigures& P() { return figures.profiles[0]; }
    // Each pair is first wins, then first tries, and the pairs become levels 1, 2, 3 and so on.
    // The tries need not be ten: {1, 5} is one win in five. Call it once for a run, since a second
    // call would number from 1 again.
    void Levels(const std::vector<std::pair<int, int>>& firstWinsOfTen) {
        std::int64_t n = 1;
        for (const auto& [wins, tries] : firstWinsOfTen) {
            Sim::LevelFigures l;
            l.level = n++;
            l.firstTries = tries;
            l.firstWins = wins;
            // The cast keeps 7 of 10 at 0.7, where whole-number division would give 0; a level
            // with no tries gets 0 instead of a division by zero.
            l.firstTryWinRate = tries > 0 ? static_cast<double>(wins) / tries : 0.0;
            P().levels.push_back(l);
        }
    }
};

// A bound left as nullopt leaves that side open. The other fields keep their defaults, and a test
// that needs minTries, toLevel or smoothLevels sets it on the returned target.
Sim::Target Make(Sim::TargetFigure figure, std::optional<double> min, std::optional<double> max) {
    Sim::Target t;
    t.name = "t";
    t.profile = "new";
    t.figure = figure;
    t.min = min;
    t.max = max;
    return t;
}

TEST(Targets, EachFigureIsJudgedFromTheRunsFigures) {
    using F = Sim::TargetFigure;
    {
        // The lowest judged level counts; a level with too few first tries is left out.
        OneProfile run;
        // The rates are 1.0, 0.7, 0.2 and 0.9. Level 3 has only five first tries, too few for the
        // default minTries, so level 2 is the lowest judged and its 0.7 misses the 0.75.
        run.Levels({{10, 10}, {7, 10}, {1, 5}, {9, 10}});
        Sim::Target t = Make(F::FirstTryWinRate, 0.75, std::nullopt);
        const auto r = Sim::Judge(t, run.meta, run.figures);
        EXPECT_TRUE(r.measured);
        EXPECT_FALSE(r.met);
        EXPECT_EQ(r.level, 2);
        EXPECT_DOUBLE_EQ(r.value, 0.7);
        // A level with exactly minTries tries counts, so level 3 comes in and its 0.2 is now the
        // lowest.
        t.minTries = 5;
        EXPECT_EQ(Sim::Judge(t, run.meta, run.figures).level, 3);
        // Only level 1 is left to judge, and its 10 of 10 meets the minimum.
        t.toLevel = 1;
        EXPECT_TRUE(Sim::Judge(t, run.meta, run.figures).met);
    }
    {
        // A wall of one level, and the same level taken with its neighbours.
        OneProfile run;
        // The rates 1.0, 0.9, 0.6 and 0.6 fall by 0.1, 0.3 and 0. The largest fall is judged, and
        // the level named is the one fallen to.
        run.Levels({{10, 10}, {9, 10}, {6, 10}, {6, 10}});
        Sim::Target t = Make(F::FirstTryWinDrop, std::nullopt, 0.15);
        auto r = Sim::Judge(t, run.meta, run.figures);
        EXPECT_FALSE(r.met);
        EXPECT_NEAR(r.value, 0.3, 1e-9);
        EXPECT_EQ(r.level, 3);
        t.smoothLevels = 3;
        r = Sim::Judge(t, run.meta, run.figures);
        // Level 2 over levels 1 to 3 against level 3 over levels 2 to 4: a slope, no wall.
        EXPECT_NEAR(r.value, (25.0 / 30.0) - (21.0 / 30.0), 1e-9);
        // 25 of 30 less 21 of 30 is about 0.133, under the 0.15 allowed.
        EXPECT_TRUE(r.met);
    }
    {
        // "Never" is beyond every bound, unless the run ended before the bound could be reached.
        OneProfile run;
        run.P().allSkinsLevelOrNever.count = 3;
        // The run goes to level 100, past the upper bound of 80, so "never" is a real miss here.
        run.P().allSkinsLevelOrNever.median = Sim::kNever;
        Sim::Target t = Make(F::AllSkinsLevel, 40.0, 80.0);
        auto r = Sim::Judge(t, run.meta, run.figures);
        EXPECT_TRUE(r.measured);
        EXPECT_FALSE(r.met);
        EXPECT_EQ(r.valueText, "never");
        // Now the run stops at 60, and a career without every skin by then might still have had
        // them by 80, so there is no verdict.
        run.meta.maxLevels = 60;
        r = Sim::Judge(t, run.meta, run.figures);
        EXPECT_FALSE(r.measured);
        // A median that was reached is judged even in the short run: 55 lies between 40 and 80.
        run.P().allSkinsLevelOrNever.median = 55;
        r = Sim::Judge(t, run.meta, run.figures);
        EXPECT_TRUE(r.met);
        EXPECT_EQ(r.valueText, "level 55");
    }
    {
        // The claimed extra rewards of the early levels, against the skin price.
        OneProfile run;
        // The middle value, 30, over the skin price of 100 gives 0.3; the mean of about 46.7 would
        // not.
        for (const double coins : {20.0, 30.0, 90.0}) run.P().rewardExtra[1].Add(coins);
        // Level 9 is past toLevel, so this large reward must not move the result.
        run.P().rewardExtra[9].Add(1000.0);
        Sim::Target t = Make(F::RewardShare, 0.2, 0.6);
        t.toLevel = 5;
        const auto r = Sim::Judge(t, run.meta, run.figures);
        EXPECT_TRUE(r.met);
        EXPECT_DOUBLE_EQ(r.value, 0.3);
    }
    {
        OneProfile run;
        run.P().adsTotal = 30;
        run.P().secondsTotal = 600;
        const auto r = Sim::Judge(Make(F::AdsPerMinute, 0.5, 2.0), run.meta, run.figures);
        EXPECT_FALSE(r.met);
        EXPECT_DOUBLE_EQ(r.value, 3.0);
        // 30 ads in ten minutes is 3 a minute, 1 above the maximum. The miss is that excess over
        // the width of the allowed range, 2.0 - 0.5.
        EXPECT_DOUBLE_EQ(r.miss, 1.0 / 1.5);
    }
    {
        // A target for a profile the run did not play gives an unmeasured result that says why.
        Sim::Target t = Make(F::AdsPerMinute, 0.5, 2.0);
        t.profile = "expert";
        OneProfile run;
        const auto r = Sim::Judge(t, run.meta, run.figures);
        EXPECT_FALSE(r.measured);
        EXPECT_EQ(r.valueText, "profile not in the run");
    }
}

TEST(Targets, TheReportShowsEachTargetAtTheTopAndOnItsPlot) {
    ResultsFolder folder;
    // The three targets cover a minimum met by one level, a minimum over all levels and a range.
    // minTries is 1 because the small run has too few careers for the default.
    WriteText(folder / "targets.json", R"({"targets": [
  {"name": "new-first", "label": "New wins level 1", "figure": "firstTryWinRate", "profile": "new", "levels": [1, 1], "min": 0.5, "minTries": 1},
  {"name": "casual-all", "label": "Casual wins every level", "figure": "firstTryWinRate", "profile": "casual", "min": 0.99, "minTries": 1},
  {"name": "skins", "label": "Every skin", "figure": "allSkinsLevel", "profile": "casual", "min": 1, "max": 3}
]}
)");
    std::string error;
    ASSERT_TRUE(Sim::WriteReport(folder.Path(), &error)) << error;
    const std::string page = ReadText(folder / "index.html");
    const auto targets = page.find("<h2>Targets</h2>");
    ASSERT_NE(targets, std::string::npos);
    EXPECT_LT(targets, page.find("<h2>Profiles</h2>"));
    for (const char* name : {"new-first", "casual-all", "skins"})
        EXPECT_NE(page.find(std::string("<tr data-target=\"") + name + "\""), std::string::npos) << name;
    EXPECT_NE(page.find("data-target=\"casual-all\" data-figure=\"firstTryWinRate\" data-verdict=\"missed\""),
              std::string::npos);
    // A target with one bound is drawn as a line at its value, and one with both bounds as a band
    // between them.
    EXPECT_NE(page.find("<line class=\"target\" data-target=\"new-first\" data-value=\"0.5\""), std::string::npos);
    EXPECT_NE(page.find("<rect class=\"target-band\" data-target=\"skins\" data-min=\"1\" data-max=\"3\""),
              std::string::npos);
    EXPECT_NE(page.find("href=\"targets.json\""), std::string::npos);

    // A bad targets file beside the results stops the page, naming it and the field.
    WriteText(folder / "targets.json", One(R"({"name": "t", "figure": "adsPerMinute", "profile": "new", "max": 99})"));
    EXPECT_FALSE(Sim::WriteReport(folder.Path(), &error));
    EXPECT_NE(error.find((folder / "targets.json").string() + ":3: target \"t\" (field \"max\")"), std::string::npos)
        << error;
}

}  // namespace
