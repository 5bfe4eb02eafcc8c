/*
 * Turns the command line into one of five jobs: a plain run of careers, or the merge, replay, tune
 * and compare subcommands. All options are declared first and parsed once; a subcommand then does
 * its work and returns, so what follows is the plain run. That run checks its seed, shard,
 * profiles, targets and data before it plays, streams careers into a results folder, and builds
 * the report from that folder. Targets travel as text: they are parsed to check them, then written
 * beside the results.
 */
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
#include "tools/sim/Tune.hpp"
#include "engine/core/FileUtil.hpp"
#include "tools/sim/report/Report.hpp"
#include "tools/sim/report/Targets.hpp"

// POSIX leaves this declaration to the program. It is passed on so that xdg-open sees the same
// environment, the display settings included.
extern char** environ;

namespace Sim {

namespace {

// The page in the system's browser: xdg-open with the path as its one argument, never a shell line.
void OpenInBrowser(const std::filesystem::path& page) {
    // An absolute path starts with a slash, so a folder whose name begins with a dash cannot be
    // read as an option by xdg-open.
    const std::string file = std::filesystem::absolute(page).string();
    const char* argv[] = {"xdg-open", file.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, hence the comparison
    // with 0. The cast is there because its signature wants non-const pointers, though it does not
    // change the strings.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::fprintf(stderr, "trimline-sim: cannot start xdg-open to show %s\n", file.c_str());
        return;
    }
    int status = 0;
    // Waits so that the child does not stay behind as a zombie. Its exit status is not looked at:
    // failing to show the page does not turn a finished run into a failed one.
    waitpid(pid, &status, 0);
}

// Gives the process's exit code: 2 when the report cannot be written, 0 otherwise. The browser is
// opened only after the page has been made.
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

// Parses the file only to check it and hands back the raw text, so the copy kept with the results
// is the designer's own wording. `text` is left alone on failure, and `error` then names the file.
bool ReadTargetsText(const std::filesystem::path& file, std::string& text, std::string& error) {
    std::string why;
    auto read = Engine::ReadFile(file, &why, 1 << 20);
    if (!read) {
        error = fmt::format("{}: cannot be read: {}", file.string(), why);
        return false;
    }
    if (!ParseTargets(*read, file.string(), error))
        return false;
    text = std::move(*read);
    return true;
}

// Makes the folder's targets match `text`: an empty text stands for no targets and takes the file
// away, any other text replaces it.
bool PutTargets(const std::filesystem::path& out, const std::string& text, std::string& error) {
    const std::filesystem::path file = out / "targets.json";
    if (text.empty()) {
        // A folder used again without targets must not judge its new results by the old ones.
        std::error_code ec;
        // The overload with an error code does not throw, and a file that was not there in the
        // first place is an ordinary case.
        std::filesystem::remove(file, ec);
        return true;
    }
    std::string fault;
    if (!Engine::WriteFileAtomically(file, text, &fault)) {
        error = fmt::format("{}: cannot be written: {}", file.string(), fault);
        return false;
    }
    return true;
}

// In a plain run the exit code is 1 when the options or inputs are refused before any play, and 2
// when the results folder, the run or the report fails. Replay and tune return the codes of their
// own functions.
int SimMain(int argc, const char* const* argv, const std::string& defaultData) {
    CLI::App app{"trimline-sim: careers of player profiles, played by the autoplay bot, for balancing"};
    std::string profilesFile;
    int careers = 200;
    std::string out;
    std::string data = defaultData;
    std::string seedText = "1";
    // hardware_concurrency may answer 0 when it cannot tell, so at least one thread is used.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int threads = cores;
    int maxLevels = 60;
    std::string shardText = "1/1";
    bool open = false;
    app.add_option("--profiles", profilesFile, "Player profiles (data/sim/profiles.json)")->required();
    app.add_option("--careers", careers, "Careers per profile (default 200)")
        ->check(CLI::Range(1, static_cast<int>(kMaxCareers)));
    app.add_option("--out", out, "Folder for the results and the report")->required();
    // The check applies to a folder given on the command line; the default is not tested while
    // parsing and is judged by CheckData later.
    app.add_option("--data", data, "Designer data folder")->check(CLI::ExistingDirectory);
    // Read as text and converted below, so that the digits are checked here and not by the option
    // parser's own number rules.
    app.add_option("--seed", seedText, "Seed of the whole run (a whole number from 0 to 2^64-1)");
    app.add_option("--threads", threads, "Threads (default: every core)")->check(CLI::Range(1, 1024));
    app.add_option("--max-levels", maxLevels, "A career ends at this many levels won (default 60)")
        ->check(CLI::Range(1, static_cast<int>(kMaxLevels)));
    app.add_option("--shard", shardText, "Play only part K of N of the careers (K/N)");
    std::string targetsFile;
    app.add_option("--targets", targetsFile,
                   "The designer's targets, judged on the report page (default: sim/targets.json of the data "
                   "folder, when there is one)");
    app.add_flag("--open", open, "Open the report in the system's browser");
    auto* merge =
        app.add_subcommand("merge", "Join the folders of shards into one set of results and its report");
    std::string mergeOut;
    std::vector<std::string> mergeParts;
    merge->add_option("out", mergeOut, "Folder for the joined results")->required();
    merge->add_option("parts", mergeParts, "The shards' folders")->required()->check(CLI::ExistingDirectory);
    // Shares its variable with the plain run's flag and with compare's, which works because at
    // most one subcommand is accepted.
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
    auto* tune = app.add_subcommand("tune", "Search the designer's knobs for data that meets the targets");
    TuneSettings tuning;
    std::string tuneData = defaultData;
    std::string tuneProfiles;
    std::string tuneTargets, tuneKnobs, tuneOut, tuneSeed = "1", tuneShard = "1/1";
    // The thread count has to be set before the option is declared and parsed, so that it serves
    // as the default when --threads is not given.
    tuning.threads = cores;
    tune->add_option("--targets", tuneTargets, "The designer's targets (data/sim/targets.json)")->required();
    tune->add_option("--knobs", tuneKnobs, "The knobs and the values to try (data/sim/knobs.json)")->required();
    tune->add_option("--out", tuneOut, "Folder for the candidates, the proposal and its page")->required();
    tune->add_option("--profiles", tuneProfiles, "Player profiles (default: sim/profiles.json of the data)");
    tune->add_option("--data", tuneData, "Designer data folder")->check(CLI::ExistingDirectory);
    tune->add_option("--careers", tuning.careers, "Careers per profile and candidate (default 20)")
        ->check(CLI::Range(1, static_cast<int>(kMaxCareers)));
    tune->add_option("--seed", tuneSeed, "Seed of every candidate's careers");
    tune->add_option("--threads", tuning.threads, "Threads (default: every core)")->check(CLI::Range(1, 1024));
    tune->add_option("--max-levels", tuning.maxLevels, "A career ends at this many levels won (default 80)")
        ->check(CLI::Range(1, static_cast<int>(kMaxLevels)));
    tune->add_option("--rounds", tuning.rounds, "Rounds over the knobs (default 2)")->check(CLI::Range(1, 20));
    tune->add_option("--shard", tuneShard, "Play part K of N of every candidate's careers (K/N)");
    tune->add_option("--shard-wait", tuning.shardWaitSeconds,
                     "Seconds to wait for the other shards' parts of a candidate (default 3600)")
        ->check(CLI::Range(1.0, 604800.0));
    auto* compare = app.add_subcommand("compare", "Draw two results folders side by side in one page");
    std::string compareBefore, compareAfter, compareOut = "compare.html";
    compare->add_option("before", compareBefore, "The first results folder")->required()->check(CLI::ExistingDirectory);
    compare->add_option("after", compareAfter, "The second results folder")->required()->check(CLI::ExistingDirectory);
    compare->add_option("--out", compareOut, "The page to write (default compare.html)");
    compare->add_flag("--open", open, "Open the page in the system's browser");
    // The run's options mean nothing to merge, replay, tune or compare.
    app.require_subcommand(0, 1);
    // An option that a subcommand does not know is refused instead of being offered to the main
    // command, so `merge --seed 5` is an error and not a setting silently ignored.
    app.fallthrough(false);
    try {
        // With merge, the run's required options are not asked for.
        if (argc > 1 && (std::string(argv[1]) == "merge" || std::string(argv[1]) == "replay" ||
                         std::string(argv[1]) == "tune" || std::string(argv[1]) == "compare")) {
            // Touches the main command's own options; the subcommands keep their required ones. As
            // the first argument alone is tested, the subcommand's name has to come first on the
            // line.
            for (auto* o : app.get_options())
                if (o->get_required())
                    o->required(false);
        }
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as an exception, with exit code 0. The parser's various
        // error codes are all reduced to 1.
        return app.exit(e) == 0 ? 0 : 1;
    }

    if (replay->parsed()) {
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
        return ReplayAttempt(replayFolder, replayAttempt, replayProfiles, replayRecord);
    }
    if (compare->parsed()) {
        if (std::string error; !WriteComparison(compareBefore, compareAfter, compareOut, &error)) {
            std::fprintf(stderr, "trimline-sim: compare: %s\n", error.c_str());
            return 1;
        }
        std::printf("trimline-sim: compare: %s\n", compareOut.c_str());
        if (open)
            OpenInBrowser(compareOut);
        return 0;
    }
    if (tune->parsed()) {
        Engine::WholeNumber seed;
        // The test for an empty text must come first, since front() on an empty string is
        // undefined. "-1" fails on its first character, while 18446744073709551616, one past the
        // largest 64-bit value, is left for ReadWhole to refuse.
        if (tuneSeed.empty() || tuneSeed.front() < '0' || tuneSeed.front() > '9' ||
            Engine::ReadWhole(tuneSeed, 0, UINT64_MAX, seed) != Engine::WholeFault::None) {
            std::fprintf(stderr, "trimline-sim: tune: --seed \"%s\" must be a whole number from 0 to %llu\n",
                         tuneSeed.c_str(), static_cast<unsigned long long>(UINT64_MAX));
            return 1;
        }
        // "2/4" is the second of four parts; the default "1/1" plays everything.
        const auto shard = ParseShard(tuneShard);
        if (!shard) {
            std::fprintf(stderr, "trimline-sim: tune: --shard \"%s\" must be K/N with 1 <= K <= N <= %d\n",
                         tuneShard.c_str(), kMaxShards);
            return 1;
        }
        tuning.seed = seed.magnitude;
        tuning.shard = *shard;
        tuning.data = tuneData;
        // Follows --data: for a data folder `d` the profiles come from d/sim/profiles.json unless
        // a file was named.
        tuning.profiles =
            tuneProfiles.empty() ? std::filesystem::path(tuneData) / "sim" / "profiles.json" : std::filesystem::path(tuneProfiles);
        tuning.targets = tuneTargets;
        tuning.knobs = tuneKnobs;
        tuning.out = tuneOut;
        // Progress is drawn only when stderr is a terminal, so output sent to a file is not filled
        // with it.
        tuning.progress = isatty(STDERR_FILENO) != 0;
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
        return Tune(tuning);
    }
    if (merge->parsed()) {
        // There is at least one part, because the option is required; the use of front() below
        // depends on that.
        std::vector<std::filesystem::path> parts(mergeParts.begin(), mergeParts.end());
        std::string error;
        if (!Merge(mergeOut, parts, error)) {
            std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
            return 1;
        }
        // The parts of one run share its targets: the first part's go with the joined results.
        std::string targets;
        // When the first part has no targets the reading is skipped and `targets` stays empty,
        // which makes PutTargets remove any file left in the output folder by an earlier merge.
        if (std::filesystem::is_regular_file(parts.front() / "targets.json") &&
            !ReadTargetsText(parts.front() / "targets.json", targets, error)) {
            std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
            return 1;
        }
        // Has to come before the report, which is given the folder alone and so can judge only by
        // what is stored there.
        if (!PutTargets(mergeOut, targets, error)) {
            std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
            return 2;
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
    std::string targetsText;
    // The data folder's own targets are used only when none were named, and their absence is fine.
    // A file named with --targets gets no such allowance: if it cannot be read, the run stops.
    if (targetsFile.empty() && std::filesystem::is_regular_file(std::filesystem::path(data) / "sim" / "targets.json"))
        targetsFile = (std::filesystem::path(data) / "sim" / "targets.json").string();
    if (!targetsFile.empty() && !ReadTargetsText(targetsFile, targetsText, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    // The game's own data checks run before any play: a folder it cannot play stops the run here.
    // The local ad network's load failures are expected by the thousand: only errors are shown.
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    DataFacts facts;
    // Also fills in the price and the totals that go into the run's metadata below, so it has to
    // come before that is put together.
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
    // The attempt limits keep their defaults: ten attempts per level, so 600 for 60 levels, and 30
    // tries at one level before a career is given up.
    run.career.maxLevels = maxLevels;

    Meta meta;
    meta.seed = seed;
    meta.careersPerProfile = careers;
    // Written from the parsed numbers and not from the text typed in.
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
    // Takes one finished career: its attempts are written first, then its summary. The first
    // failed write returns false and leaves its reason in `error`, which is printed below.
    const auto take = [&](const CareerResult& career) {
        for (const AttemptRecord& a : career.attempts)
            if (!writer.AddAttempt(a, error))
                return false;
        return writer.AddCareer(career.career, error);
    };
    // The order carries the meaning: results are committed only after a run that succeeded, and
    // the targets are put beside them only once the commit has worked. The first failure skips the
    // rest.
    if (!Run(run, take, result) || !writer.Commit(meta, error) || !PutTargets(out, targetsText, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 2;
    }
    // The rate is levels per minute of wall time: 6000 levels in 120 s print as 3000. A wall time
    // of zero prints 0 instead of dividing by it.
    std::printf(
        "trimline-sim: %zu careers, %ld levels played in %.1f s (%.0f a minute) on %d threads; results in "
        "%s\n",
        result.careers, result.plays, result.wallSeconds,
        result.wallSeconds > 0 ? 60.0 * static_cast<double>(result.plays) / result.wallSeconds : 0.0, threads,
        out.c_str());
    return Report(out, open);
}

}  // namespace Sim
