/*
 * Names the advert settings for the field visitor, checks their ranges, and applies a per-run text
 * of overrides to the local network's settings. The override parser splits the text at commas and
 * looks up each key in one table, whose entries parse, check and store the value. Values that fail
 * Validate are thrown as FieldError, while a bad override comes back as a message.
 */
#include "services/ads/AdsConfig.hpp"

#include <spdlog/fmt/fmt.h>

#include <charconv>
#include <cmath>
#include <functional>

#include "engine/core/FieldTraits.hpp"
#include "engine/core/compat/FromChars.hpp"

namespace Services {

void AdUnitIds::DescribeFields(Engine::FieldVisitor& f) {
    f("bannerId", bannerId);
    f("interId", interId);
    f("startId", startId);
    f("rewardId", rewardId);
}

void LocalAdSettings::DescribeFields(Engine::FieldVisitor& f) {
    f("fill", fill);
    f("latency", latency);
    f("loadFail", loadFail);
    f("showFail", showFail);
    f("skip", skip);
    f("duplicateClose", duplicateClose);
    f("countdown", countdown);
    f("autoClose", autoClose);
    f("seed", seed);
}

void LocalAdSettings::Validate() const {
    const std::pair<const char*, float> chances[] = {{"fill", fill},
                                                     {"loadFail", loadFail},
                                                     {"showFail", showFail},
                                                     {"skip", skip},
                                                     {"duplicateClose", duplicateClose}};
    for (const auto& [name, value] : chances) {
        // Written as a negated range test so that NaN, which fails every comparison, is refused as
        // well.
        if (!(value >= 0.0f && value <= 1.0f))
            throw Engine::FieldError(fmt::format("{} must be a chance from 0 to 1 (it is {})", name, value));
    }
    // Infinity passes the first test, so it needs the second one.
    if (!(latency >= 0.0f) || !std::isfinite(latency))
        throw Engine::FieldError(fmt::format("latency must be 0 or more seconds (it is {})", latency));
    if (!(countdown >= 0.0f) || !std::isfinite(countdown))
        throw Engine::FieldError(fmt::format("countdown must be 0 or more seconds (it is {})", countdown));
    // Any finite value will do, since a negative one has a meaning of its own here.
    if (!std::isfinite(autoClose))
        throw Engine::FieldError("autoClose must be a number of seconds (negative: never)");
}

void HouseAdvert::DescribeFields(Engine::FieldVisitor& f) {
    f("title", title);
    f("url", url);
}

void AdsConfig::DescribeFields(Engine::FieldVisitor& f) {
    f("android", android);
    f("ios", ios);
    f("testDeviceIds", testDeviceIds);
    f("network", network);
    f("houseAdverts", houseAdverts);
}

void AdsConfig::Validate() const {
    for (std::size_t i = 0; i < testDeviceIds.size(); ++i) {
        const std::string& id = testDeviceIds[i];
        // Exactly 32 characters, with letters in either case; a space or a dash inside the id is
        // refused.
        const bool hex =
            id.size() == 32 && id.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex)
            throw Engine::FieldError(
                fmt::format("testDeviceIds element {}: \"{}\" is not 32 hexadecimal digits", i, id));
    }
    try {
        network.Validate();
    } catch (const Engine::FieldError& e) {
        // Thrown again with the section's name in front, so the message reads like "network:
        // latency must be 0 or more seconds".
        throw Engine::FieldError(std::string("network: ") + e.what());
    }
    if (houseAdverts.empty())
        throw Engine::FieldError("houseAdverts must hold at least one advert: the local network serves them");
}

namespace {

// Returns a view into the caller's text without the spaces and tabs at its ends. For " fill "
// first is 1 and last is 4, which gives 4 characters from index 1. Text of blanks alone gives an
// empty view.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool ParseNumber(std::string_view text, float& out) {
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = Engine::Compat::FromChars(text.data(), end, out);
    // The number must use up the whole text: "0.5s" stops at the "s" and is refused, and so is an
    // infinity. As `out` may have been written by then, callers parse into a local and store it
    // only on success.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

struct OverrideKey {
    const char* key;
    // Applies the value; returns what the value must be when it does not fit.
    std::function<const char*(std::string_view, LocalAdSettings&)> apply;
};

// Builds the checker for one chance field; the pointer to member lets the same code serve every
// such key. NaN can't reach the comparisons, because ParseNumber has refused it.
std::function<const char*(std::string_view, LocalAdSettings&)> Chance(float LocalAdSettings::*field) {
    return [field](std::string_view v, LocalAdSettings& s) -> const char* {
        float x = 0.0f;
        if (!ParseNumber(v, x) || x < 0.0f || x > 1.0f)
            return "a number from 0 to 1";
        s.*field = x;
        return nullptr;
    };
}

// Only auto-close allows a negative number; for the other keys built here it is an error.
std::function<const char*(std::string_view, LocalAdSettings&)> Seconds(float LocalAdSettings::*field,
                                                                       bool negativeAllowed) {
    return [field, negativeAllowed](std::string_view v, LocalAdSettings& s) -> const char* {
        float x = 0.0f;
        if (!ParseNumber(v, x) || (!negativeAllowed && x < 0.0f))
            return negativeAllowed ? "a number of seconds (negative: never)"
                                   : "a number of seconds, 0 or more";
        s.*field = x;
        return nullptr;
    };
}

// Built at the first call and kept, so the pointer ApplyAdsOverrides takes into it stays valid.
// The keys are hyphenated where the file's fields are in camel case: "load-fail" here, "loadFail"
// there.
const std::vector<OverrideKey>& OverrideKeys() {
    static const std::vector<OverrideKey> keys = {
        {"fill", Chance(&LocalAdSettings::fill)},
        {"latency", Seconds(&LocalAdSettings::latency, false)},
        {"load-fail", Chance(&LocalAdSettings::loadFail)},
        {"show-fail", Chance(&LocalAdSettings::showFail)},
        {"skip", Chance(&LocalAdSettings::skip)},
        {"duplicate-close", Chance(&LocalAdSettings::duplicateClose)},
        {"countdown", Seconds(&LocalAdSettings::countdown, false)},
        {"auto-close", Seconds(&LocalAdSettings::autoClose, true)},
        {"seed",
         [](std::string_view v, LocalAdSettings& s) -> const char* {
             std::uint32_t x = 0;
             const char* end = v.data() + v.size();
             // An unsigned parse takes no minus sign, and 4294967296 is out of range for 32 bits,
             // so both come back as errors; "12x" fails because the parse ends before the text
             // does.
             const auto [ptr, ec] = std::from_chars(v.data(), end, x);
             if (v.empty() || ec != std::errc() || ptr != end)
                 return "a whole number from 0 to 4294967295";
             s.seed = x;
             return nullptr;
         }},
    };
    return keys;
}

std::string KeyList() {
    std::string list;
    for (const auto& k : OverrideKeys()) {
        if (!list.empty())
            list += ", ";
        list += k.key;
    }
    return list;
}

}  // namespace

// Returns an empty string on success and a message for the first bad item otherwise. In "fill=0.5,
// skip=0" the comma is at index 8, so the second item starts at 9 and loses its leading space in
// Trim. Items apply from left to right, so a repeated key keeps its last value.
std::string ApplyAdsOverrides(std::string_view text, LocalAdSettings& settings) {
    if (Trim(text).empty())
        return {};
    // Items change this copy, so an error in a later item leaves the caller's settings untouched,
    // even when earlier ones were good.
    LocalAdSettings result = settings;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const bool last = comma == std::string_view::npos;
        const std::string_view item = Trim(text.substr(start, last ? std::string_view::npos : comma - start));
        // A trailing comma ends up here too: after "fill=1," the search starts at the end of the
        // text and finds an empty last item.
        if (item.empty())
            return fmt::format("ADS: --ads \"{}\": an empty item (items are key=value, split by commas)",
                               text);
        // Split at the first "=", so a second one becomes part of the value and fails the number
        // check.
        const auto eq = item.find('=');
        if (eq == std::string_view::npos)
            return fmt::format("ADS: --ads \"{}\": \"{}\" is not key=value (keys: {})", text, item,
                               KeyList());
        const std::string_view key = Trim(item.substr(0, eq));
        const std::string_view value = Trim(item.substr(eq + 1));
        const OverrideKey* found = nullptr;
        for (const auto& k : OverrideKeys()) {
            if (key == k.key)
                found = &k;
        }
        if (!found)
            return fmt::format("ADS: --ads \"{}\": unknown key \"{}\" (keys: {})", text, key, KeyList());
        // Null means the value was stored; otherwise the text says what would have fitted and goes
        // into the message.
        if (const char* expected = found->apply(value, result))
            return fmt::format("ADS: --ads \"{}\": {} must be {}, not \"{}\"", text, key, expected, value);
        if (last)
            break;
        start = comma + 1;
    }
    // Reached only when every item was accepted.
    settings = result;
    return {};
}

}  // namespace Services
