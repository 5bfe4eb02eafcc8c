#include "services/ads/AdsConfig.hpp"

#include <spdlog/fmt/fmt.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/FieldTraits.hpp"
#include "engine/core/NumberText.hpp"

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
        if (!(value >= 0.0f && value <= 1.0f))
            throw Engine::FieldError(fmt::format("{} must be a chance from 0 to 1 (it is {})", name, value));
    }
    const std::pair<const char*, float> times[] = {{"latency", latency}, {"countdown", countdown}};
    for (const auto& [name, value] : times) {
        if (!(value >= 0.0f && value <= MaxSeconds))
            throw Engine::FieldError(
                fmt::format("{} must be from 0 to {} seconds (it is {})", name, MaxSeconds, value));
    }
    if (!std::isfinite(autoClose) || autoClose > MaxSeconds)
        throw Engine::FieldError(
            fmt::format("autoClose must be a number of seconds up to {} (negative: never; it is {})",
                        MaxSeconds, autoClose));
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
    const auto text = [](const std::string& where, const std::string& value, std::size_t most) {
        if (value.size() > most)
            throw Engine::FieldError(
                fmt::format("{} is {} bytes long, more than {}", where, value.size(), most));
    };
    for (const auto& [platform, ids] : {std::pair{"android", &android}, std::pair{"ios", &ios}}) {
        text(fmt::format("{}.bannerId", platform), ids->bannerId, MaxText);
        text(fmt::format("{}.interId", platform), ids->interId, MaxText);
        text(fmt::format("{}.startId", platform), ids->startId, MaxText);
        text(fmt::format("{}.rewardId", platform), ids->rewardId, MaxText);
    }
    if (testDeviceIds.size() > MaxListEntries)
        throw Engine::FieldError(
            fmt::format("testDeviceIds holds {} ids, more than {}", testDeviceIds.size(), MaxListEntries));
    if (houseAdverts.size() > MaxListEntries)
        throw Engine::FieldError(
            fmt::format("houseAdverts holds {} adverts, more than {}", houseAdverts.size(), MaxListEntries));
    for (std::size_t i = 0; i < houseAdverts.size(); ++i) {
        text(fmt::format("houseAdverts element {}: title", i), houseAdverts[i].title, MaxTitle);
        text(fmt::format("houseAdverts element {}: url", i), houseAdverts[i].url, MaxText);
    }
    for (std::size_t i = 0; i < testDeviceIds.size(); ++i) {
        const std::string& id = testDeviceIds[i];
        const bool hex =
            id.size() == 32 && id.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex)
            throw Engine::FieldError(
                fmt::format("testDeviceIds element {}: \"{}\" is not 32 hexadecimal digits", i, id));
    }
    try {
        network.Validate();
    } catch (const Engine::FieldError& e) {
        throw Engine::FieldError(std::string("network: ") + e.what());
    }
    if (houseAdverts.empty())
        throw Engine::FieldError("houseAdverts must hold at least one advert: the local network serves them");
}

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The one reader of numbers that people write, as for every other option (Engine::ReadReal).
bool ParseNumber(std::string_view text, float& out) {
    return Engine::ReadRealAsFloat(text, out) == Engine::NumberFault::None;
}

struct OverrideKey {
    const char* key;
    // Applies the value; returns what the value must be when it does not fit.
    std::function<const char*(std::string_view, LocalAdSettings&)> apply;
};

std::function<const char*(std::string_view, LocalAdSettings&)> Chance(float LocalAdSettings::*field) {
    return [field](std::string_view v, LocalAdSettings& s) -> const char* {
        float x = 0.0f;
        if (!ParseNumber(v, x) || x < 0.0f || x > 1.0f)
            return "a number from 0 to 1";
        s.*field = x;
        return nullptr;
    };
}

static_assert(LocalAdSettings::MaxSeconds == 60.0f, "the messages of Seconds name the bound");

std::function<const char*(std::string_view, LocalAdSettings&)> Seconds(float LocalAdSettings::*field,
                                                                       bool negativeAllowed) {
    return [field, negativeAllowed](std::string_view v, LocalAdSettings& s) -> const char* {
        float x = 0.0f;
        if (!ParseNumber(v, x) || (!negativeAllowed && x < 0.0f) || x > LocalAdSettings::MaxSeconds)
            return negativeAllowed ? "a number of seconds up to 60 (negative: never)"
                                   : "a number of seconds from 0 to 60";
        s.*field = x;
        return nullptr;
    };
}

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
             Engine::WholeNumber x;
             if (Engine::ReadWhole(v, 0, std::numeric_limits<std::uint32_t>::max(), x) !=
                 Engine::WholeFault::None)
                 return "a whole number from 0 to 4294967295";
             s.seed = static_cast<std::uint32_t>(x.magnitude);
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

std::string ApplyAdsOverrides(std::string_view text, LocalAdSettings& settings) {
    if (Trim(text).empty())
        return {};
    LocalAdSettings result = settings;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        const bool last = comma == std::string_view::npos;
        const std::string_view item = Trim(text.substr(start, last ? std::string_view::npos : comma - start));
        if (item.empty())
            return fmt::format("ADS: --ads \"{}\": an empty item (items are key=value, split by commas)",
                               text);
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
        if (const char* expected = found->apply(value, result))
            return fmt::format("ADS: --ads \"{}\": {} must be {}, not \"{}\"", text, key, expected, value);
        if (last)
            break;
        start = comma + 1;
    }
    settings = result;
    return {};
}

}  // namespace Services
