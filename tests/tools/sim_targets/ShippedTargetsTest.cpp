// The shipped data meets the designer's targets: a small run of the shipped profiles with a fixed seed,
// written and read back as the report reads it, judged by the report's own code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "WebSkip.hpp"
#include "engine/core/FileUtil.hpp"
#include "tools/sim/Options.hpp"
#include "tools/sim/Simulation.hpp"
#include "tools/sim/report/Report.hpp"
#include "tools/sim/report/Targets.hpp"

namespace fs = std::filesystem;

namespace {

// The careers per profile and the seed of the check: few enough for a test, enough that one level's
// first tries are not all luck (targets leave out levels of fewer than their minTries). Below about
// 40 the casual player's first tries at level 23 (about 74 % over 200 careers) can come out under 60 %.
constexpr int kCareers = 40;
constexpr std::uint64_t kSeed = 1;
constexpr int kMaxLevels = 80;

// Thousands of levels played: the debug build judges the data; under the sanitizers (where it takes
// several minutes and checks no more of the code) and on the web's one thread it is left out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif

TEST(ShippedData, MeetsEveryTargetOfTheTargetsFile) {
    TRIMLINE_SKIP_ON_WEB("thousands of levels on one thread");
    if (kUnderSanitizers)
        GTEST_SKIP() << "the shipped data's targets are judged by the debug build";
    const fs::path data = TRIMLINE_DATA_DIR;
    const fs::path out = fs::temp_directory_path() / ("trimline-shipped-targets-" + std::to_string(::getpid()));
    fs::remove_all(out);
    std::string error;
    auto profiles = Sim::LoadProfiles(data / "sim" / "profiles.json", error);
    ASSERT_TRUE(profiles) << error;
    std::string targetsText;
    ASSERT_TRUE(Sim::ReadTargetsText(data / "sim" / "targets.json", targetsText, error)) << error;
    Sim::DataFacts facts;
    ASSERT_TRUE(Sim::CheckData(data, facts, error)) << error;

    Sim::RunSettings run;
    run.profiles = *profiles;
    run.careers = kCareers;
    run.seed = kSeed;
    run.threads = static_cast<int>(std::max(4u, std::thread::hardware_concurrency()));
    run.career.dataFolder = data;
    run.career.maxLevels = kMaxLevels;
    Sim::Meta meta;
    meta.seed = kSeed;
    meta.careersPerProfile = kCareers;
    meta.data = data.string();
    meta.skinPrice = facts.skinPrice;
    meta.skinsTotal = facts.skinsTotal;
    meta.levelsInData = facts.levelsInData;
    for (const Sim::Profile& p : run.profiles) meta.profiles.push_back({p.name, p.label});
    meta.maxLevels = kMaxLevels;
    Sim::ResultsWriter writer;
    ASSERT_TRUE(writer.Open(out, error)) << error;
    Sim::RunSummary summary;
    const auto take = [&](const Sim::CareerResult& career) {
        EXPECT_FALSE(career.stuck) << career.career.profile << " career " << career.career.career;
        for (const Sim::AttemptRecord& a : career.attempts)
            if (!writer.AddAttempt(a, error)) return false;
        return writer.AddCareer(career.career, error);
    };
    ASSERT_TRUE(Sim::Run(run, take, summary) && writer.Commit(meta, error) && Sim::PutTargets(out, targetsText, error))
        << error;

    Sim::FolderFigures figures;
    ASSERT_TRUE(Sim::ReadFolder(out, Sim::ReportOptions{}, figures, &error)) << error;
    ASSERT_FALSE(figures.targets.empty());
    const auto results = Sim::JudgeAll(figures.targets, figures.meta, figures.figures);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i].measured && results[i].met)
            << figures.targets[i].name << " (" << figures.targets[i].label << "): wanted " << results[i].wantText
            << ", measured " << results[i].valueText;
    }
    fs::remove_all(out);
}

}  // namespace
