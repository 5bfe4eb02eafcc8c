/*
 * Turns the JSON text of a profiles file into checked Profile values. LoadProfiles reads the file
 * and passes its text on to ParseProfiles, which parses the list, checks the optional "sources"
 * and has ReadNamedRecords apply ReadOne to the profiles. ReadOne and Number report a bad field by
 * throwing Fault, while the two public functions report through an empty result and `error`.
 * ParseProfiles does not read the disk, so it can be given text from elsewhere with `file` as a
 * mere name for the messages.
 */
#include "tools/sim/Profile.hpp"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/core/FileUtil.hpp"
#include "tools/sim/report/JsonText.hpp"
#include "tools/sim/report/ResultsReader.hpp"

namespace Sim {

namespace {

using Json = nlohmann::json;
using Shop = Ostrel::Autoplay::BotSettings::Shop;

using Fault = RecordFault;

bool IsName(const std::string& s) { return IsRecordName(s); }

// Both bounds are allowed values: with 0.1 to 30, a 30 passes and a 0 is refused. An absent
// optional key gives `fallback`, which is not itself checked against the bounds.
double Number(const Json& p, const char* key, double min, double max, double fallback, bool required) {
    if (!p.contains(key)) {
        if (required)
            throw Fault(fmt::format("\"{}\" is missing", key));
        return fallback;
    }
    const Json& v = p.at(key);
    if (!v.is_number())
        throw Fault(fmt::format("\"{}\" must be a number", key), key);
    const double d = v.get<double>();
    // NaN compares false with both bounds, so the range tests alone would let it through.
    if (!std::isfinite(d) || d < min || d > max)
        throw Fault(fmt::format("\"{}\" is {}; it must be from {} to {}", key, ShortJson(v), min, max), key);
    return d;
}

Profile ReadOne(const Json& p) {
    if (!p.is_object())
        throw Fault("a profile must be an object");
    // A field outside this set is refused, so a misspelt optional field cannot quietly take its
    // default. A new field has to be listed here as well as read below.
    static const std::set<std::string> known{"name",          "label",    "skill", "reactionSeconds",
                                             "reactionSpreadSeconds", "tapsPerSecond", "adChance", "shop",  "saveUp"};
    for (const auto& [key, value] : p.items())
        if (!known.contains(key))
            throw Fault(fmt::format("{} is not a field of a profile", ShortText(key)), key);
    Profile out;
    if (!p.contains("name") || !p.at("name").is_string())
        throw Fault("\"name\" is missing or not a text", "name");
    out.name = p.at("name").get<std::string>();
    if (!IsName(out.name))
        throw Fault(
            fmt::format("\"name\" is {}; it takes 1 to 40 letters, digits, '_' or '-'", ShortText(out.name)),
            "name");
    if (p.contains("label")) {
        if (!p.at("label").is_string())
            throw Fault("\"label\" must be a text", "label");
        out.label = p.at("label").get<std::string>();
        // The limit counts bytes, not characters, so a label with accented letters reaches it
        // sooner.
        if (out.label.size() > kMaxLabelBytes)
            throw Fault(fmt::format("\"label\" is {}; it takes at most {} bytes", ShortText(out.label),
                                    kMaxLabelBytes),
                        "label");
    } else {
        out.label = out.name;
    }
    // The skill is required, so its fallback of 0.9 never comes into play; the four figures after
    // it are optional.
    out.skill = static_cast<float>(Number(p, "skill", 0.0, 1.0, 0.9, true));
    out.reactionSeconds = static_cast<float>(Number(p, "reactionSeconds", 0.0, 1.0, 0.0, false));
    out.reactionSpreadSeconds = static_cast<float>(Number(p, "reactionSpreadSeconds", 0.0, 0.2, 0.0, false));
    out.tapsPerSecond = static_cast<float>(Number(p, "tapsPerSecond", 0.1, 30.0, 8.0, false));
    out.adChance = static_cast<float>(Number(p, "adChance", 0.0, 1.0, 0.0, false));
    // An absent "shop" means never. One that is present but not a text becomes "?", which matches
    // no choice below and so ends in the same fault as an unknown word.
    const std::string shop = p.contains("shop") && p.at("shop").is_string() ? p.at("shop").get<std::string>()
                             : p.contains("shop")                           ? std::string("?")
                                                                            : std::string("never");
    if (shop == "never")
        out.shop = Shop::Never;
    else if (shop == "whenAffordable")
        out.shop = Shop::WhenAffordable;
    else if (shop == "saveUp")
        out.shop = Shop::SaveUp;
    else
        throw Fault("\"shop\" must be \"never\", \"whenAffordable\" or \"saveUp\"", "shop");
    // The amount is required only when the shop is saveUp. The cast drops a fraction (250.7
    // becomes 250), and the upper bound of 1e9 fits in a 32-bit int.
    out.saveUp = static_cast<int>(Number(p, "saveUp", 0, 1e9, 0, out.shop == Shop::SaveUp));
    // Refused even when the amount is 0, as it would have no effect with the other two choices.
    if (out.shop != Shop::SaveUp && p.contains("saveUp"))
        throw Fault("\"saveUp\" is only for \"shop\": \"saveUp\"", "saveUp");
    return out;
}

}  // namespace

std::optional<std::vector<Profile>> ParseProfiles(const std::string& text, const std::string& file,
                                                  std::string& error) {
    const auto at = [&](long line) { return FilePlace(file, line); };
    JsonLines lines;
    const std::optional<Json> parsed = ParseRecordListFile(text, file, "profiles", kMaxProfiles, lines, error);
    if (!parsed)
        return std::nullopt;
    const Json& root = *parsed;
    // Where the profiles' figures come from, for people: one line of text each.
    if (root.contains("sources")) {
        const Json& sources = root.at("sources");
        bool texts = sources.is_array() && sources.size() <= 100;
        // When the value is not a list or has more than 100 entries, an empty array is walked
        // instead, so `texts` stays false and no entry is looked at. The texts are only checked;
        // they do not reach the profiles.
        for (const Json& line : texts ? sources : Json::array())
            texts = texts && line.is_string() && line.get<std::string>().size() <= 1000;
        if (!texts) {
            error = fmt::format("{}: \"sources\" must be a list of texts (one line each, at most 1000 bytes)",
                                at(lines.Of("sources")));
            return std::nullopt;
        }
    }
    return ReadNamedRecords<Profile>(root.at("profiles"), "profiles", "profile", lines, at, false, ReadOne, error);
}

std::optional<std::vector<Profile>> LoadProfiles(const std::filesystem::path& file, std::string& error) {
    // The reason is kept apart from `error` so that the message can start with the file's name.
    std::string why;
    auto text = Engine::ReadFile(file, &why, 1 << 20);
    if (!text) {
        error = fmt::format("{}: cannot be read: {}", file.string(), why);
        return std::nullopt;
    }
    return ParseProfiles(*text, file.string(), error);
}

}  // namespace Sim
