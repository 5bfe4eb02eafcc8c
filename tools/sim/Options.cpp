#include "tools/sim/Options.hpp"

#include "engine/core/NumberText.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <thread>

#include "engine/core/Log.hpp"
#include "engine/core/NumberText.hpp"
#include "tools/sim/ReplayCommand.hpp"
#include "tools/sim/Simulation.hpp"
#include "tools/sim/report/Report.hpp"

extern char** environ;

namespace Sim {

namespace {

// The page in the system's browser: xdg-open with the path as its one argument, never a shell line.
void OpenInBrowser(const std::filesystem::path& page) {
    const std::string file = std::filesystem::absolute(page).string();
    const char* argv[] = {"xdg-open", file.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::fprintf(stderr, "trimline-sim: cannot start xdg-open to show %s\n", file.c_str());
        return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

int Report(const std::filesystem::path& out, bool open) {
    if (std::string error; !WriteReport(out, &error)) {
        std::fprintf(stderr, "trimline-sim: the report cannot be made: %s\n", error.c_str());
        return 2;
    }
    if (open)
        OpenInBrowser(out / "index.html");
    return 0;
}

}  // namespace

int SimMain(int argc, const char* const* argv, const std::string& defaultData) {
    CLI::App app{"trimline-sim: careers of player profiles, played by the autoplay bot, for balancing"};
    std::string profilesFile;
    int careers = 200;
    std::string out;
    std::string data = defaultData;
    std::string seedText = "1";
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int threads = cores;
    int maxLevels = 60;
    std::string shardText = "1/1";
    bool open = false;
    app.add_option("--profiles", profilesFile, "Player profiles (data/sim/profiles.json)")->required();
    app.add_option("--careers", careers, "Careers per profile (default 200)")
        ->check(CLI::Range(1, static_cast<int>(kMaxCareers)));
    app.add_option("--out", out, "Folder for the results and the report")->required();
    app.add_option("--data", data, "Designer data folder")->check(CLI::ExistingDirectory);
    app.add_option("--seed", seedText, "Seed of the whole run (a whole number from 0 to 2^64-1)");
    app.add_option("--threads", threads, "Threads (default: every core)")->check(CLI::Range(1, 1024));
    app.add_option("--max-levels", maxLevels, "A career ends at this many levels won (default 60)")
        ->check(CLI::Range(1, static_cast<int>(kMaxLevels)));
    app.add_option("--shard", shardText, "Play only part K of N of the careers (K/N)");
    app.add_flag("--open", open, "Open the report in the system's browser");
    auto* merge =
        app.add_subcommand("merge", "Join the folders of shards into one set of results and its report");
    std::string mergeOut;
    std::vector<std::string> mergeParts;
    merge->add_option("out", mergeOut, "Folder for the joined results")->required();
    merge->add_option("parts", mergeParts, "The shards' folders")->required()->check(CLI::ExistingDirectory);
    merge->add_flag("--open", open, "Open the report in the system's browser");
    auto* replay = app.add_subcommand("replay", "Play one attempt row of a results folder again and check it");
    std::string replayFolder;
    std::string replayAttempt;
    std::string replayProfiles;
    std::string replayRecord;
    replay->add_option("folder", replayFolder, "The results folder")->required()->check(CLI::ExistingDirectory);
    replay->add_option("attempt", replayAttempt, "PROFILE/CAREER/LEVEL/TRY, as the report names it")->required();
    replay->add_option("--profiles", replayProfiles, "The run's profiles (default: sim/profiles.json of its data)");
    replay->add_option("--record", replayRecord, "Also keep the career as a game replay in FILE (trimline --replay FILE)");
    // The run's options mean nothing to merge or replay.
    app.require_subcommand(0, 1);
    app.fallthrough(false);
    try {
        // With merge, the run's required options are not asked for.
        if (argc > 1 && (std::string(argv[1]) == "merge" || std::string(argv[1]) == "replay")) {
            for (auto* o : app.get_options())
                if (o->get_required())
                    o->required(false);
        }
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 1;
    }

    if (replay->parsed()) {
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
        return ReplayAttempt(replayFolder, replayAttempt, replayProfiles, replayRecord);
    }
    if (merge->parsed()) {
        std::vector<std::filesystem::path> parts(mergeParts.begin(), mergeParts.end());
        std::string error;
        if (!Merge(mergeOut, parts, error)) {
            std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
            return 1;
        }
        return Report(mergeOut, open);
    }

    // Digits only: a sign or a number past 64 bits is refused, never wrapped round to another seed.
    Engine::WholeNumber seedNumber;
    if (seedText.empty() || seedText.front() < '0' || seedText.front() > '9' ||
        Engine::ReadWhole(seedText, 0, UINT64_MAX, seedNumber) != Engine::WholeFault::None) {
        std::fprintf(stderr, "trimline-sim: --seed \"%s\" must be a whole number from 0 to %llu\n",
                     seedText.c_str(), static_cast<unsigned long long>(UINT64_MAX));
        return 1;
    }
    const std::uint64_t seed = seedNumber.magnitude;
    const auto shard = ParseShard(shardText);
    if (!shard) {
        std::fprintf(stderr, "trimline-sim: --shard \"%s\" must be K/N with 1 <= K <= N <= %d\n",
                     shardText.c_str(), kMaxShards);
        return 1;
    }
    std::string error;
    auto profiles = LoadProfiles(profilesFile, error);
    if (!profiles) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    // The game's own data checks run before any play: a folder it cannot play stops the run here.
    // The local ad network's load failures are expected by the thousand: only errors are shown.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    DataFacts facts;
    if (!CheckData(data, facts, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }

    RunSettings run;
    run.profiles = *profiles;
    run.careers = careers;
    run.seed = seed;
    run.threads = threads;
    run.shard = shard->k;
    run.shards = shard->n;
    run.progress = isatty(STDERR_FILENO) != 0;
    run.career.dataFolder = data;
    run.career.maxLevels = maxLevels;

    Meta meta;
    meta.seed = seed;
    meta.careersPerProfile = careers;
    meta.shard = fmt::format("{}/{}", shard->k, shard->n);
    meta.data = data;
    meta.skinPrice = facts.skinPrice;
    meta.skinsTotal = facts.skinsTotal;
    meta.levelsInData = facts.levelsInData;
    for (const auto& p : run.profiles)
        meta.profiles.push_back({p.name, p.label});
    meta.maxLevels = maxLevels;

    // The folder is made and written to before any play: one that cannot take the results stops the
    // run now, not after hours of careers.
    ResultsWriter writer;
    if (!writer.Open(out, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 2;
    }
    RunSummary result;
    const auto take = [&](const CareerResult& career) {
        for (const AttemptRecord& a : career.attempts)
            if (!writer.AddAttempt(a, error))
                return false;
        return writer.AddCareer(career.career, error);
    };
    if (!Run(run, take, result) || !writer.Commit(meta, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 2;
    }
    std::printf(
        "trimline-sim: %zu careers, %ld levels played in %.1f s (%.0f a minute) on %d threads; results in "
        "%s\n",
        result.careers, result.plays, result.wallSeconds,
        result.wallSeconds > 0 ? 60.0 * static_cast<double>(result.plays) / result.wallSeconds : 0.0, threads,
        out.c_str());
    return Report(out, open);
}

}  // namespace Sim
