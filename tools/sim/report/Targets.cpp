/*
 * Turns a JSON list of targets into checked Target records and measures each one against the
 * figures of a run. Control starts in LoadTargets or ParseTargets, which hand ReadOne to the
 * record reader as the check of a single entry; a failed read gives nullopt and a message in
 * `error`. The kFigures table ties the name used in the JSON to the enum value and to the range
 * its bounds may take. Judge then takes the target's figure from its profile, reduces it to one
 * value and scores that value against the bounds. A result without data is marked as not measured
 * rather than failed.
 */
#include "tools/sim/report/Targets.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "engine/core/FileUtil.hpp"
#include "tools/sim/report/HtmlText.hpp"
#include "tools/sim/report/JsonText.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace Sim {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxTargets = 100;
constexpr std::size_t kMaxTargetLabelBytes = 200;

using Fault = RecordFault;

struct FigureInfo {
    TargetFigure figure;
    const char* name;
    double low;  // the values a bound may take
    double high;
};
// ReadOne searches this table by name and InfoOf by enum value, so a new figure needs a row here
// as well as a case in ValueText and in Judge. Both ends of a range are allowed, and rates are
// fractions: 80% is written 0.8.
constexpr FigureInfo kFigures[] = {
    {TargetFigure::FirstSkinLevel, "firstSkinLevel", 0, 100000},
    {TargetFigure::AllSkinsLevel, "allSkinsLevel", 0, 100000},
    {TargetFigure::RewardShare, "rewardShareOfSkin", 0, 1000},
    {TargetFigure::FirstTryWinRate, "firstTryWinRate", 0, 1},
    {TargetFigure::FirstTryWinDrop, "firstTryWinDrop", 0, 1},
    {TargetFigure::AdsPerMinute, "adsPerMinute", 0, 60},
    {TargetFigure::CoinsEndInSkins, "coinsEndInSkins", 0, 1e9},
};

const FigureInfo& InfoOf(TargetFigure figure) {
    for (const FigureInfo& info : kFigures)
        if (info.figure == figure)
            return info;
    // Reached only by an enum value that has no row above.
    return kFigures[0];
}

bool IsName(const std::string& s) { return IsRecordName(s); }

// A missing optional key gives an empty text, the same as a key that is present but empty. A null
// is not a string, so it is a fault even where the key is optional.
std::string Text(const Json& t, const char* key, bool required) {
    if (!t.contains(key)) {
        if (required)
            throw Fault(fmt::format("\"{}\" is missing", key), key);
        return {};
    }
    if (!t.at(key).is_string())
        throw Fault(fmt::format("\"{}\" must be a text", key), key);
    return t.at(key).get<std::string>();
}

// A missing key means the target is open on that side, which is why it is no fault here; ReadOne
// checks that at least one side is given.
std::optional<double> Bound(const Json& t, const char* key, const FigureInfo& info) {
    if (!t.contains(key))
        return std::nullopt;
    const Json& v = t.at(key);
    if (!v.is_number())
        throw Fault(fmt::format("\"{}\" must be a number", key), key);
    const double d = v.get<double>();
    // NaN compares false with both ends, so the range test alone would let it through.
    if (!std::isfinite(d) || d < info.low || d > info.high)
        throw Fault(fmt::format("\"{}\" is {}; for {} it must be from {} to {}", key, ShortJson(v), info.name,
                                info.low, info.high),
                    key);
    return d;
}

// Throws at the first fault and passes the key concerned with it. The figure has to be found
// before the bounds are read, since its table row sets their range, and before "smoothLevels",
// which depends on it.
Target ReadOne(const Json& t) {
    if (!t.is_object())
        throw Fault("a target must be an object");
    static const std::set<std::string> known{"name",   "label", "figure", "profile",
                                             "min",    "max",   "levels", "minTries", "smoothLevels"};
    // Refusing unknown keys turns a misspelt "minTry" into a fault; otherwise the target would
    // quietly keep the default of 10 tries.
    for (const auto& [key, value] : t.items())
        if (!known.contains(key))
            throw Fault(fmt::format("{} is not a field of a target", ShortText(key)), key);
    Target out;
    out.name = Text(t, "name", true);
    if (!IsName(out.name))
        throw Fault(fmt::format("\"name\" is {}; it takes 1 to 40 letters, digits, '_' or '-'", ShortText(out.name)),
                    "name");
    out.label = Text(t, "label", false);
    if (out.label.empty())
        out.label = out.name;
    // The limit is in bytes, so a letter outside ASCII counts as two or more in UTF-8.
    if (out.label.size() > kMaxTargetLabelBytes)
        throw Fault(fmt::format("\"label\" takes at most {} bytes", kMaxTargetLabelBytes), "label");
    const std::string figure = Text(t, "figure", true);
    const FigureInfo* info = nullptr;
    for (const FigureInfo& f : kFigures)
        if (figure == f.name)
            info = &f;
    if (!info) {
        // Built from the table, so the message lists a new figure as soon as it has a row.
        std::string names;
        for (const FigureInfo& f : kFigures)
            names += std::string(names.empty() ? "" : ", ") + f.name;
        throw Fault(fmt::format("\"figure\" is {}; it must be one of {}", ShortText(figure), names), "figure");
    }
    out.figure = info->figure;
    out.profile = Text(t, "profile", true);
    if (!IsName(out.profile))
        throw Fault(fmt::format("\"profile\" is {}; it must name a profile", ShortText(out.profile)), "profile");
    out.min = Bound(t, "min", *info);
    out.max = Bound(t, "max", *info);
    if (!out.min && !out.max)
        throw Fault("a target needs \"min\", \"max\" or both", "min");
    // Equal bounds pass: they ask for one exact value.
    if (out.min && out.max && *out.min > *out.max)
        throw Fault(fmt::format("\"min\" {} is above \"max\" {}", *out.min, *out.max), "min");
    if (t.contains("levels")) {
        const Json& l = t.at("levels");
        // Accepts 0 for either end, because 0 is meaningful as the last level; the condition below
        // refuses it as the first.
        const auto level = [](const Json& v) {
            return v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                   v.get<std::int64_t>() <= static_cast<std::int64_t>(kMaxLevels);
        };
        // The array and size tests come first so that l[0] and l[1] exist when they are read. [5,
        // 0] passes and means level 5 onwards, while [0, 5] and [7, 5] are refused.
        if (!l.is_array() || l.size() != 2 || !level(l[0]) || !level(l[1]) || l[0].get<std::int64_t>() < 1 ||
            (l[1].get<std::int64_t>() != 0 && l[1].get<std::int64_t>() < l[0].get<std::int64_t>()))
            throw Fault(fmt::format("\"levels\" is {}; it must be [first, last] with 1 <= first <= last <= {} "
                                    "(last 0: the data's last level)",
                                    ShortJson(l), kMaxLevels),
                        "levels");
        out.fromLevel = l[0].get<std::int64_t>();
        out.toLevel = l[1].get<std::int64_t>();
    }
    if (t.contains("minTries")) {
        const Json& v = t.at("minTries");
        if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 1000000)
            throw Fault(fmt::format("\"minTries\" is {}; it must be a whole number from 1 to 1000000", ShortJson(v)),
                        "minTries");
        out.minTries = v.get<std::int64_t>();
    }
    if (t.contains("smoothLevels")) {
        const Json& v = t.at("smoothLevels");
        // An odd count gives a window with as many levels before the centre as after it.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 9 ||
            v.get<std::int64_t>() % 2 == 0)
            throw Fault(fmt::format("\"smoothLevels\" is {}; it must be 1, 3, 5, 7 or 9", ShortJson(v)), "smoothLevels");
        if (out.figure != TargetFigure::FirstTryWinDrop)
            throw Fault("\"smoothLevels\" is only for \"figure\": \"firstTryWinDrop\"", "smoothLevels");
        out.smoothLevels = v.get<std::int64_t>();
    }
    return out;
}

// A whole value prints without decimals and a value between levels with one: 12 gives "level 12",
// 12.5 gives "level 12.5".
std::string Level(double value) {
    return value >= kNever ? std::string("never") : "level " + Fixed(value, value == std::floor(value) ? 0 : 1);
}

std::string ValueText(TargetFigure figure, double value) {
    switch (figure) {
        case TargetFigure::FirstSkinLevel:
        case TargetFigure::AllSkinsLevel: return Level(value);
        case TargetFigure::RewardShare:
        case TargetFigure::FirstTryWinRate: return Percent(value);
        // A difference of two rates is given in percentage points: 0.15 reads "15 points".
        case TargetFigure::FirstTryWinDrop: return Fixed(value * 100.0, 0) + " points";
        case TargetFigure::AdsPerMinute: return Fixed(value, 2) + " a minute";
        case TargetFigure::CoinsEndInSkins: return Fixed(value, 1) + " skins";
    }
    return Fixed(value, 2);
}

// Needs at least one bound, which ReadOne ensures: the last branch reads max without testing it.
std::string WantText(const Target& t) {
    const auto v = [&](double x) {
        if (t.figure == TargetFigure::FirstSkinLevel || t.figure == TargetFigure::AllSkinsLevel)
            return Fixed(x, 0);
        return ValueText(t.figure, x);
    };
    std::string range;
    if (t.min && t.max)
        range = v(*t.min) + " to " + v(*t.max);
    else if (t.min)
        range = "at least " + v(*t.min);
    else
        range = "at most " + v(*t.max);
    // The word goes in front once for the whole range, which is why v leaves it out: 3 and 6 give
    // "level 3 to 6".
    if (t.figure == TargetFigure::FirstSkinLevel || t.figure == TargetFigure::AllSkinsLevel)
        range = "level " + range;
    return range;
}

}  // namespace

std::string FigureName(TargetFigure figure) {
    return InfoOf(figure).name;
}

std::optional<std::vector<Target>> ParseTargets(const std::string& text, const std::string& file,
                                                std::string& error) {
    const auto at = [&](long line) { return FilePlace(file, line); };
    // Passed to the parser first and then to the record reader, so that a fault in an entry can be
    // placed at its line through `at`.
    JsonLines lines;
    const std::optional<Json> parsed = ParseRecordListFile(text, file, "targets", kMaxTargets, lines, error);
    if (!parsed)
        return std::nullopt;
    const Json& root = *parsed;
    return ReadNamedRecords<Target>(root.at("targets"), "targets", "target", lines, at, true, ReadOne, error);
}

std::optional<std::vector<Target>> LoadTargets(const std::filesystem::path& file, std::string& error) {
    std::string why;
    auto text = Engine::ReadFile(file, &why, 1 << 20);
    if (!text) {
        error = fmt::format("{}: cannot be read: {}", file.string(), why);
        return std::nullopt;
    }
    return ParseTargets(*text, file.string(), error);
}

// When measured is false, miss stays 0 and met stays false, so a caller must look at measured
// before it takes a miss of 0 as success.
TargetResult Judge(const Target& t, const RunMeta& run, const Figures& figures) {
    TargetResult r;
    r.wantText = WantText(t);
    const int index = ProfileNamed(run, t.profile);
    // The index found in the run is used on figures.profiles, so both must list the profiles in
    // the same order; the size test covers figures with fewer profiles.
    if (index < 0 || static_cast<std::size_t>(index) >= figures.profiles.size()) {
        r.valueText = "profile not in the run";
        return r;
    }
    const ProfileFigures& p = figures.profiles[static_cast<std::size_t>(index)];
    const std::int64_t last = t.toLevel > 0 ? t.toLevel : std::max<std::int64_t>(run.levelsInData, 1);
    // The filter for the two first-try figures. The reward share uses the level range alone,
    // without minTries.
    const auto judged = [&](const LevelFigures& l) {
        return l.level >= t.fromLevel && l.level <= last && l.firstTries >= t.minTries;
    };
    // Where the figure lies against the bounds, in the scale of the bounds: the width of the band, or
    // the bound itself for a one-sided target (at least 1 level, 1 point).
    const auto missOf = [&](double value) {
        // With bounds 0.6 to 0.8, a value of 0.5 misses by 0.1 / 0.2 = 0.5; with only a minimum of
        // 0.8, a value of 0.6 misses by 0.2 / 0.8 = 0.25. The 1e-9 keeps the divisor above zero
        // when the bounds are equal or a single bound is 0.
        const double scale = t.min && t.max ? std::max(*t.max - *t.min, 1e-9)
                                            : std::max(std::abs(t.min ? *t.min : *t.max), 1e-9);
        const double cap = 10.0;  // a "never" is far off, not infinitely
        // A figure on its bound meets it: 0.95 - 0.8 is a hair above 0.15 in binary.
        const double slack = 1e-9;
        if (t.min && value < *t.min - slack)
            return std::min(cap, (*t.min - value) / scale);
        if (t.max && value > *t.max + slack)
            return std::min(cap, (value - *t.max) / scale);
        return 0.0;
    };
    // A case that breaks before it sets measured ends in "nothing to judge" below.
    switch (t.figure) {
        case TargetFigure::FirstSkinLevel:
        case TargetFigure::AllSkinsLevel: {
            const Spread& s = t.figure == TargetFigure::FirstSkinLevel ? p.firstSkinLevel : p.allSkinsLevelOrNever;
            if (s.count == 0)
                break;
            r.measured = true;
            r.value = s.median;
            // A career cut at the run's last level may have come to it later: "never" within a run
            // shorter than the upper bound is not judged a miss of that bound.
            if (r.value >= kNever && t.max && static_cast<double>(run.maxLevels) < *t.max) {
                // A run of 100 levels cannot settle a maximum of 150, but it can settle one of 80.
                // The value stays at kNever here, so only measured tells that it is not to be
                // used.
                r.measured = false;
                r.valueText = fmt::format("not within the run's {} levels", run.maxLevels);
                return r;
            }
            break;
        }
        case TargetFigure::RewardShare: {
            // The claims of all levels in the range go into one tally before the median is taken,
            // so a level with many claims weighs more than one with few.
            Tally claimed;
            for (const auto& [level, tally] : p.rewardExtra)
                if (level >= t.fromLevel && level <= last)
                    claimed.Add(tally);
            if (claimed.Count() == 0 || run.skinPrice <= 0)
                break;
            r.measured = true;
            r.value = claimed.Summary().median / static_cast<double>(run.skinPrice);
            break;
        }
        case TargetFigure::FirstTryWinRate: {
            for (const LevelFigures& l : p.levels) {
                if (!judged(l))
                    continue;
                const double m = missOf(l.firstTryWinRate);
                // Keeps the level furthest outside the bounds, on either side: with 0.6 to 0.8, a
                // rate of 0.9 (miss 0.5) beats 0.55 (miss 0.25). Equal misses go to the lower
                // rate, so when every level meets the target the lowest rate is reported.
                if (!r.measured || m > r.miss || (m == r.miss && l.firstTryWinRate < r.value)) {
                    r.value = l.firstTryWinRate;
                    r.level = l.level;
                    r.miss = m;
                }
                r.measured = true;
            }
            break;
        }
        case TargetFigure::FirstTryWinDrop: {
            // The first tries and wins of the judged levels within reach of each, pooled.
            const std::int64_t half = t.smoothLevels / 2;
            // Sums wins and tries before dividing, so levels count by their tries: 9 of 10 and 15
            // of 30 give 24 / 40 = 0.6, not the mean of 0.7. Levels that fail `judged` are left
            // out, so the window shrinks at the ends of the range.
            const auto pooled = [&](const LevelFigures& centre) {
                std::int64_t tries = 0;
                std::int64_t wins = 0;
                for (const LevelFigures& l : p.levels) {
                    if (judged(l) && l.level >= centre.level - half && l.level <= centre.level + half) {
                        tries += l.firstTries;
                        wins += l.firstWins;
                    }
                }
                return tries > 0 ? static_cast<double>(wins) / static_cast<double>(tries) : 0.0;
            };
            const LevelFigures* before = nullptr;
            for (const LevelFigures& l : p.levels) {
                if (!judged(l)) {
                    // Forgetting the previous level keeps a drop from being measured across a
                    // level that was left out.
                    before = nullptr;
                    continue;
                }
                if (before && before->level + 1 == l.level) {
                    const double drop = pooled(*before) - pooled(l);
                    // If the rate only rises, the largest drop is negative (0.5 to 0.6 gives
                    // -0.1); the measured test lets such a first value in. The level recorded is
                    // the one the rate falls to.
                    if (!r.measured || drop > r.value) {
                        r.value = drop;
                        r.level = l.level;
                    }
                    r.measured = true;
                }
                before = &l;
            }
            break;
        }
        case TargetFigure::AdsPerMinute: {
            if (p.secondsTotal <= 0)
                break;
            r.measured = true;
            // Totals over the whole profile: 90 adverts in 3600 seconds are 90 / 60 = 1.5 a
            // minute.
            r.value = static_cast<double>(p.adsTotal) / (p.secondsTotal / 60.0);
            break;
        }
        case TargetFigure::CoinsEndInSkins: {
            if (p.coinsEnd.count == 0 || run.skinPrice <= 0)
                break;
            r.measured = true;
            // A median of 1500 coins at a skin price of 500 gives 3 skins.
            r.value = p.coinsEnd.median / static_cast<double>(run.skinPrice);
            break;
        }
    }
    if (!r.measured) {
        r.valueText = "nothing to judge";
        return r;
    }
    r.miss = missOf(r.value);
    // The exact comparison works because missOf returns a literal 0.0 for every value within the
    // bounds and their slack.
    r.met = r.miss == 0.0;
    r.valueText = ValueText(t.figure, r.value);
    // Only the first-try figures set a level, and levels in a read target start at 1, so 0 means
    // that there is none to show.
    if (r.level > 0)
        r.valueText += " (level " + std::to_string(r.level) + ")";
    return r;
}

// Gives one result per target in the same order, unmeasured ones included, so a result can be
// matched to its target by index.
std::vector<TargetResult> JudgeAll(const std::vector<Target>& targets, const RunMeta& run, const Figures& figures) {
    std::vector<TargetResult> out;
    out.reserve(targets.size());
    for (const Target& t : targets)
        out.push_back(Judge(t, run, figures));
    return out;
}

}  // namespace Sim
