/*
 * Covers the advert settings from two sources: the shipped asset, checked by AdsConfig::Validate,
 * and the override text parsed by ApplyAdsOverrides. Validate reports a bad value by throwing a
 * FieldError, while ApplyAdsOverrides returns a message, empty on success, and writes into the
 * settings it is given. Both halves are tables of cases, and messages are matched by fragment.
 */
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Asset.hpp"
#include "engine/core/Runtime.hpp"
#include "services/ads/AdsConfig.hpp"

using Services::AdsConfig;
using Services::ApplyAdsOverrides;
using Services::LocalAdSettings;

namespace {

TEST(AdsConfig, TheShippedFileLoadsWithEveryUnitAndTwelveTestDevices) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 1});
    const auto config = Engine::LoadAsset<AdsConfig>(runtime, "config/Ads");
    for (const Services::AdUnitIds* ids : {&config->android, &config->ios}) {
        EXPECT_FALSE(ids->bannerId.empty());
        EXPECT_FALSE(ids->interId.empty());
        EXPECT_FALSE(ids->startId.empty());
        EXPECT_FALSE(ids->rewardId.empty());
        // The two units must differ, or adverts of both kinds would be requested under one id.
        EXPECT_NE(ids->interId, ids->startId);
    }
    EXPECT_EQ(config->testDeviceIds.size(), 12u);
    EXPECT_FALSE(config->houseAdverts.empty());
}

TEST(AdsConfig, RefusedValuesNameTheField) {
    struct Case {
        const char* what;
        // Breaks one field of a configuration that is valid until then. The lambdas capture
        // nothing, so they convert to this plain function pointer.
        void (*spoil)(AdsConfig&);
        const char* fragment;
    };
    const Case cases[] = {
        {"short id", [](AdsConfig& c) { c.testDeviceIds = {"ABC"}; }, "testDeviceIds element 0: \"ABC\""},
        {"not hex", [](AdsConfig& c) { c.testDeviceIds = {std::string(31, 'a') + "g"}; }, "32 hexadecimal"},
        {"fill", [](AdsConfig& c) { c.network.fill = 1.5f; }, "network: fill must be a chance from 0 to 1"},
        {"skip", [](AdsConfig& c) { c.network.skip = -0.1f; }, "network: skip must be"},
        {"latency", [](AdsConfig& c) { c.network.latency = -1.0f; },
         "network: latency must be from 0 to 60 seconds"},
        // An advert that never loads or never closes: times have an upper bound.
        {"latency 1e38", [](AdsConfig& c) { c.network.latency = 1e38f; },
         "network: latency must be from 0 to 60"},
        {"countdown 1e38", [](AdsConfig& c) { c.network.countdown = 1e38f; },
         "network: countdown must be from 0 to 60 seconds (it is 1e+38)"},
        {"auto-close 1e38", [](AdsConfig& c) { c.network.autoClose = 1e38f; }, "network: autoClose must be"},
        {"no adverts", [](AdsConfig& c) { c.houseAdverts.clear(); }, "houseAdverts must hold"},
    };
    for (const Case& c : cases) {
        // A new configuration per case, so that one case's damage does not reach the next. One
        // advert and one device id of 32 hexadecimal digits, in mixed case, are enough to pass
        // together with the default network settings.
        AdsConfig config;
        config.houseAdverts = {{"Advert", ""}};
        config.testDeviceIds = {"0123456789abcdef0123456789ABCDEF"};
        // Shows that the refusal below comes from the spoiled field and not from the starting
        // values.
        EXPECT_NO_THROW(config.Validate()) << c.what;
        c.spoil(config);
        try {
            config.Validate();
            // Reached when Validate accepted the bad value. ADD_FAILURE records and does not
            // throw, so the handler below is not entered.
            ADD_FAILURE() << c.what;
        } catch (const Engine::FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST(AdsOverrides, ATableOfGoodAndBadOverrides) {
    struct Case {
        const char* text;
        const char* error;  // fragment of the message; nullptr: applies
        // Expected results, compared when the text applies; the zeros in refused rows are not
        // read. Of a repeated key the last value counts: "fill=0.2,fill=0.3" gives 0.3.
        float fill, latency, showFail, skip;
        // The seed fills 32 bits: 4294967295 is the largest accepted, and 4294967296, one more, is
        // refused instead of wrapping round to 0.
        std::uint32_t seed;
    };
    // Starting values: fill 1, latency 1, show-fail 0, skip 0, seed 1.
    const Case cases[] = {
        {"fill=0.8,latency=1.5,show-fail=0.1,skip=0.2", nullptr, 0.8f, 1.5f, 0.1f, 0.2f, 1},
        {" fill = 0.5 , seed=3 ", nullptr, 0.5f, 1.0f, 0.0f, 0.0f, 3},
        {"", nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 1},
        {"fill=0.2,fill=0.3", nullptr, 0.3f, 1.0f, 0.0f, 0.0f, 1},
        {"load-fail=1,duplicate-close=1,countdown=0,auto-close=-1", nullptr, 1.0f, 1.0f, 0.0f, 0.0f, 1},
        {"fil=0.8", "unknown key \"fil\" (keys: fill, latency,", 0, 0, 0, 0, 0},
        {"fill=1.5", "fill must be a number from 0 to 1, not \"1.5\"", 0, 0, 0, 0, 0},
        {"fill=abc", "fill must be a number from 0 to 1, not \"abc\"", 0, 0, 0, 0, 0},
        {"latency=-2", "latency must be a number of seconds from 0 to 60, not \"-2\"", 0, 0, 0, 0, 0},
        {"latency=1e38", "latency must be a number of seconds from 0 to 60, not \"1e38\"", 0, 0, 0, 0, 0},
        {"countdown=1e38", "countdown must be a number of seconds from 0 to 60, not \"1e38\"", 0, 0, 0, 0, 0},
        {"countdown=61", "countdown must be a number of seconds from 0 to 60", 0, 0, 0, 0, 0},
        {"auto-close=1e38", "auto-close must be a number of seconds up to 60", 0, 0, 0, 0, 0},
        // Read with the command line's one reader of numbers: what underflows to 0 is refused too.
        {"countdown=1e-400", "countdown must be", 0, 0, 0, 0, 0},
        {"latency=1e-45", "latency must be", 0, 0, 0, 0, 0},
        {"seed=4294967296", "seed must be a whole number from 0 to 4294967295", 0, 0, 0, 0, 0},
        {"seed=0x10", "seed must be a whole number", 0, 0, 0, 0, 0},
        {"seed=-1", "seed must be a whole number", 0, 0, 0, 0, 0},
        {"seed=2.5", "seed must be a whole number", 0, 0, 0, 0, 0},
        {"skip", "\"skip\" is not key=value", 0, 0, 0, 0, 0},
        {"fill=0.5,,skip=0.1", "an empty item", 0, 0, 0, 0, 0},
        {"fill=0.5,", "an empty item", 0, 0, 0, 0, 0},
        {"show-fail=", "show-fail must be a number from 0 to 1, not \"\"", 0, 0, 0, 0, 0},
        // A bad item after good ones changes nothing.
        {"fill=0.1,skip=7", "skip must be", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LocalAdSettings s;
        const std::string error = ApplyAdsOverrides(c.text, s);
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
            // rfind with position 0 can match at the start alone, so this tests for the prefix.
            EXPECT_EQ(error.rfind("ADS: ", 0), 0u) << error;
            // Overrides apply all together or not at all. In "fill=0.1,skip=7" the fill is good
            // and comes first, yet it must still be at its default after the skip is refused.
            EXPECT_EQ(s.fill, LocalAdSettings{}.fill) << c.text;
            EXPECT_EQ(s.skip, LocalAdSettings{}.skip) << c.text;
            continue;
        }
        // The row with load-fail, duplicate-close, countdown and auto-close shows here that those
        // keys leave the other five settings alone; their own values are checked after the loop.
        EXPECT_EQ(error, "") << c.text;
        EXPECT_FLOAT_EQ(s.fill, c.fill) << c.text;
        EXPECT_FLOAT_EQ(s.latency, c.latency) << c.text;
        EXPECT_FLOAT_EQ(s.showFail, c.showFail) << c.text;
        EXPECT_FLOAT_EQ(s.skip, c.skip) << c.text;
        EXPECT_EQ(s.seed, c.seed) << c.text;
    }
    // The four keys that have no column in the table.
    LocalAdSettings s;
    EXPECT_EQ(ApplyAdsOverrides("load-fail=1,duplicate-close=1,countdown=0,auto-close=0.5", s), "");
    EXPECT_EQ(s.loadFail, 1.0f);
    EXPECT_EQ(s.duplicateClose, 1.0f);
    EXPECT_EQ(s.countdown, 0.0f);
    EXPECT_EQ(s.autoClose, 0.5f);
}

}  // namespace
