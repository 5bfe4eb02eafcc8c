/*
 * Plays one recorded attempt again and compares the outcome with its row. ReplayAttempt parses the
 * key, looks the row up in attempts.csv by way of meta.json, loads the profile of that name and
 * plays the career with the run's own seed and limits. The row and the attempt played are both
 * turned into text by ToCells and compared cell by cell. With a record file given, a callback in
 * the career's settings starts a recorder on the career's runtime.
 */
#include "tools/sim/ReplayCommand.hpp"

#include <cstdio>
#include <vector>

#include "engine/core/NumberText.hpp"
#include "app/replay/ReplayRun.hpp"
#include "tools/sim/Career.hpp"
#include "tools/sim/Profile.hpp"
#include "tools/sim/Results.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace Sim {

namespace {

// The header's names, for the cells that differ.
std::vector<std::string> HeaderNames() {
    std::vector<std::string> names;
    std::string name;
    for (const char* c = kAttemptsHeader; *c; ++c) {
        if (*c == ',') {
            names.push_back(name);
            name.clear();
        } else {
            name += *c;
        }
    }
    // The last name has no comma after it, so the loop leaves it to be added here.
    names.push_back(name);
    return names;
}

// The first character must be a digit, so a sign or a leading space is refused before the number
// is read: "12" passes, "+12" and "-1" do not. The upper bound is the largest 32-bit int, which
// makes the cast exact. `out` is left alone on failure.
bool Whole(std::string_view text, int& out) {
    Engine::WholeNumber n;
    if (text.empty() || text.front() < '0' || text.front() > '9' ||
        Engine::ReadWhole(text, 0, 2'147'483'647, n) != Engine::WholeFault::None)
        return false;
    out = static_cast<int>(n.magnitude);
    return true;
}

// The level and the try play no part: the attempts of one career share one seed.
std::uint64_t CareerSeedOf(std::uint64_t runSeed, const AttemptKey& key) {
    return CareerSeed(runSeed, key.profile, key.career);
}

}  // namespace

bool ParseAttemptKey(std::string_view text, AttemptKey& key, std::string& error) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    // Five parts are enough to tell that there is one too many: "new/12/3/2" gives four, while
    // "new/12/3/2/9" gives five and is refused without splitting the rest.
    while (parts.size() < 5) {
        const std::size_t slash = text.find('/', at);
        parts.push_back(text.substr(at, slash == std::string_view::npos ? text.npos : slash - at));
        if (slash == std::string_view::npos)
            break;
        at = slash + 1;
    }
    const bool named = parts.size() == 4 && !parts[0].empty() && parts[0].size() <= 64 &&
                       parts[0].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") ==
                           std::string_view::npos;
    // The numbers are stored as they are checked, so after a failure `key` may hold some of them;
    // the profile is stored only on success.
    if (!named || !Whole(parts[1], key.career) || !Whole(parts[2], key.level) || !Whole(parts[3], key.attempt)) {
        error = "the attempt \"" + std::string(text.substr(0, 100)) +
                "\" is not PROFILE/CAREER/LEVEL/TRY (for example new/12/3/2)";
        return false;
    }
    key.profile = std::string(parts[0]);
    return true;
}

std::string AttemptKeyText(const AttemptKey& key) {
    return key.profile + "/" + std::to_string(key.career) + "/" + std::to_string(key.level) + "/" +
           std::to_string(key.attempt);
}

std::string ReplayCommandLine(const std::filesystem::path& folder, const AttemptKey& key) {
    return "trimline-sim replay " + folder.string() + " " + AttemptKeyText(key);
}

int ReplayAttempt(const std::filesystem::path& folder, const std::string& attempt,
                  const std::filesystem::path& profilesFile, const std::filesystem::path& recordFile) {
    AttemptKey key;
    std::string error;
    if (!ParseAttemptKey(attempt, key, error)) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    RunMeta meta;
    std::optional<AttemptRow> row;
    try {
        // The meta data has to come first: the reader takes it, and a row names its profile only
        // by an index into meta.profiles.
        meta = ReadRunMeta(folder / "meta.json");
        AttemptReader reader(folder / "attempts.csv", meta);
        for (AttemptRow r; reader.Next(r);) {
            if (meta.profiles[static_cast<std::size_t>(r.profile)].name == key.profile && r.career == key.career &&
                r.level == key.level && r.attempt == key.attempt) {
                row = r;
                // The scan stops at the first match, so the rows after it are not read.
                break;
            }
        }
    } catch (const ResultsFault& e) {
        std::fprintf(stderr, "trimline-sim: %s\n", e.what());
        return 1;
    }
    if (!row) {
        std::fprintf(stderr, "trimline-sim: %s has no attempt %s\n", (folder / "attempts.csv").string().c_str(),
                     AttemptKeyText(key).c_str());
        return 1;
    }
    const std::filesystem::path profiles =
        profilesFile.empty() ? std::filesystem::path(meta.data) / "sim" / "profiles.json" : profilesFile;
    // The results keep a profile's name and label but not its figures, so these come from the file
    // as it is now. If they have changed since the run, the replay may differ from the row.
    const auto loaded = LoadProfiles(profiles, error);
    if (!loaded) {
        std::fprintf(stderr, "trimline-sim: %s\n", error.c_str());
        return 1;
    }
    // Points into `loaded`, which must outlive the career played below.
    const Profile* profile = nullptr;
    for (const Profile& p : *loaded)
        if (p.name == key.profile)
            profile = &p;
    if (!profile) {
        std::fprintf(stderr, "trimline-sim: %s has no profile \"%s\"\n", profiles.string().c_str(),
                     key.profile.c_str());
        return 1;
    }

    CareerSettings settings;
    // The data folder and the level limit are taken from the run, as other values could change the
    // career.
    settings.dataFolder = meta.data;
    settings.maxLevels = static_cast<int>(meta.maxLevels);
    if (!recordFile.empty()) {
        // The career's runtime has no private folder (its save lives in memory), so the replay starts
        // from a fresh save too; it has no end line, as the career's runtime ends inside PlayCareer.
        settings.attach = [&](Engine::Runtime& runtime) -> std::shared_ptr<void> {
            Replay::PendingRecording pending = Replay::PrepareRecording(
                {meta.data, {}, recordFile.string(), runtime.GetRandom().StateDigest(), "sim", {}, false});
            if (!pending.header)
                return nullptr;
            // The recording gets the career's seed, not the run's, and the adverts get its low 32
            // bits: a seed of 4294967301 (2^32 + 5) gives "seed=5". The header must be complete
            // before `pending` is moved into StartRecording.
            pending.header->seed = CareerSeedOf(meta.seed, key);
            pending.header->ads = "seed=" + std::to_string(static_cast<std::uint32_t>(pending.header->seed));
            pending.header->startScene = runtime.GetActiveSceneIndex();
            std::shared_ptr<Replay::Recorder> recorder = Replay::StartRecording(runtime, std::move(pending));
            if (recorder)
                recorder->TapServices();
            return recorder;
        };
    }
    // The career is played from its beginning, since an attempt depends on what was won and bought
    // before it.
    const CareerResult career = PlayCareer(*profile, key.career, meta.seed, settings);
    const AttemptRecord* played = nullptr;
    for (const AttemptRecord& a : career.attempts)
        if (a.level == key.level && a.attempt == key.attempt)
            played = &a;
    // The row goes through the same ToCells as the replay, so reals are compared at six
    // significant digits: 12.34567 and 12.34568 both read 12.3457 and count as the same.
    const std::vector<std::string> want = ToCells(ToRecord(*row, meta)).text;
    if (!played) {
        // An attempt that is never reached counts as a difference (3), not as bad input (1): the
        // row exists, but the career took another course.
        std::fprintf(stderr, "trimline-sim: replaying career %d of %s did not come to attempt %s\n", key.career,
                     key.profile.c_str(), AttemptKeyText(key).c_str());
        return 3;
    }
    const std::vector<std::string> got = ToCells(*played).text;
    const std::vector<std::string> names = HeaderNames();
    int differing = 0;
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
        if (want[i] != got[i]) {
            std::printf("  %s: the row has %s, the replay %s\n", i < names.size() ? names[i].c_str() : "?",
                        want[i].c_str(), got[i].c_str());
            ++differing;
        }
    }
    // Cell 11 is coinsEarned in the order of ToCells; if a column is put in before it, this index
    // must move too.
    std::printf("trimline-sim: attempt %s (%s, %s coins) replayed: %s\n", AttemptKeyText(key).c_str(),
                played->won ? "victory" : "defeat", got.size() > 11 ? got[11].c_str() : "?",
                differing == 0 ? "the same as its row" : "it differs from its row");
    return differing == 0 ? 0 : 3;
}

}  // namespace Sim
