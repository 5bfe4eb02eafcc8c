/*
 * Turns the JSON list of players into checked Profile values, or into one error text. LoadProfiles
 * reads the file and hands its text to ParseProfiles, which runs ReadOne on the entries in list
 * order. A bad field is reported by throwing Fault, which ParseProfiles catches to put the file
 * and the profile in front of the message. The first fault ends the reading, so a caller gets the
 * whole list or nothing.
 */
#include "tools/sim/Profile.hpp"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/core/FileUtil.hpp"

namespace Sim {

namespace {

using Json = nlohmann::json;
using Shop = Ostrel::Autoplay::BotSettings::Shop;

// Used only inside ParseProfiles and what it calls: its catch turns the exception into the
// returned error text.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The name later goes into CSV cells and JSON lines without quoting or escaping, so a comma, quote
// or line break in it would break those rows.
bool IsName(const std::string& s) {
    if (s.empty() || s.size() > 40)
        return false;
    // The cast matters because isalnum is undefined for negative values other than EOF, which a
    // plain char can hold for non-ASCII bytes.
    for (const char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

// An absent key gives `fallback` as it is, without the range check, or a Fault when `required`.
// Both ends of the range are allowed: with 0.1 to 30, 30 passes and 30.5 throws.
double Number(const Json& p, const char* key, double min, double max, double fallback, bool required) {
    if (!p.contains(key)) {
        if (required)
            throw Fault(fmt::format("\"{}\" is missing", key));
        return fallback;
    }
    const Json& v = p.at(key);
    if (!v.is_number())
        throw Fault(fmt::format("\"{}\" must be a number", key));
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max)
        throw Fault(fmt::format("\"{}\" is {}; it must be from {} to {}", key, v.dump(), min, max));
    return d;
}

Profile ReadOne(const Json& p) {
    if (!p.is_object())
        throw Fault("a profile must be an object");
    // A key outside this set is refused, so a misspelt "adchance" is an error instead of a silent
    // default. A new field must be added here as well as read below.
    static const std::set<std::string> known{"name",          "label",    "skill", "reactionSeconds",
                                             "tapsPerSecond", "adChance", "shop",  "saveUp"};
    for (const auto& [key, value] : p.items())
        if (!known.contains(key))
            throw Fault(fmt::format("\"{}\" is not a field of a profile", key));
    Profile out;
    if (!p.contains("name") || !p.at("name").is_string())
        throw Fault("\"name\" is missing or not a text");
    out.name = p.at("name").get<std::string>();
    if (!IsName(out.name))
        throw Fault(
            fmt::format("\"name\" is \"{}\"; it takes 1 to 40 letters, digits, '_' or '-'", out.name));
    if (p.contains("label")) {
        if (!p.at("label").is_string())
            throw Fault("\"label\" must be a text");
        out.label = p.at("label").get<std::string>();
    } else {
        out.label = out.name;
    }
    out.skill = static_cast<float>(Number(p, "skill", 0.0, 1.0, 0.9, true));
    out.reactionSeconds = static_cast<float>(Number(p, "reactionSeconds", 0.0, 1.0, 0.0, false));
    out.tapsPerSecond = static_cast<float>(Number(p, "tapsPerSecond", 0.1, 30.0, 8.0, false));
    out.adChance = static_cast<float>(Number(p, "adChance", 0.0, 1.0, 0.0, false));
    // A "shop" that is present but not a text becomes "?", which matches no branch below and so
    // ends in the same Fault as an unknown word.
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
        throw Fault("\"shop\" must be \"never\", \"whenAffordable\" or \"saveUp\"");
    // Required only for SaveUp. The cast drops a fraction (2.7 becomes 2), and the limit of 1e9
    // keeps the value within a 32-bit int.
    out.saveUp = static_cast<int>(Number(p, "saveUp", 0, 1e9, 0, out.shop == Shop::SaveUp));
    if (out.shop != Shop::SaveUp && p.contains("saveUp"))
        throw Fault("\"saveUp\" is only for \"shop\": \"saveUp\"");
    return out;
}

}  // namespace

std::optional<std::vector<Profile>> ParseProfiles(const std::string& text, const std::string& file,
                                                  std::string& error) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = fmt::format("{}: not JSON: {}", file, e.what());
        return std::nullopt;
    }
    if (!root.is_object() || !root.contains("profiles") || !root.at("profiles").is_array() ||
        root.at("profiles").empty()) {
        error = fmt::format("{}: \"profiles\" must be a list of at least one profile", file);
        return std::nullopt;
    }
    std::vector<Profile> out;
    std::set<std::string> names;
    const Json& list = root.at("profiles");
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            Profile p = ReadOne(list[i]);
            // The set keeps its own copy of the name, so `p` can be moved into the list
            // afterwards.
            if (!names.insert(p.name).second)
                throw Fault(fmt::format("\"name\" \"{}\" is used twice", p.name));
            out.push_back(std::move(p));
        } catch (const Fault& e) {
            // An entry without a usable name is identified by its place in the list, counted from
            // 1.
            const std::string who =
                list[i].is_object() && list[i].contains("name") && list[i].at("name").is_string()
                    ? fmt::format("profile \"{}\"", list[i].at("name").get<std::string>())
                    : fmt::format("profile {}", i + 1);
            error = fmt::format("{}: {}: {}", file, who, e.what());
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::vector<Profile>> LoadProfiles(const std::filesystem::path& file, std::string& error) {
    std::string why;
    auto text = Engine::ReadFile(file, &why, 1 << 20);
    if (!text) {
        error = fmt::format("{}: cannot be read: {}", file.string(), why);
        return std::nullopt;
    }
    return ParseProfiles(*text, file.string(), error);
}

}  // namespace Sim
