/*
 * Checks how the scene's looks are read from JSON text and what is then computed from them. A
 * table of malformed texts feeds one parameterised test, which expects no result and an error
 * naming the offending field. The remaining tests parse good texts, from an empty object to the
 * game's own data file, and read sky colours, the contact shadow and surface lookups off the
 * result. A good parse is asserted before its result is dereferenced, with the parser's message
 * printed when it fails.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "backends/gl/SceneLooks.hpp"

using Backends::SceneLooks;

namespace {

struct BadLooks {
    const char* json;
    const char* named;  // what the message must name
};

class SceneLooksRefuses : public testing::TestWithParam<BadLooks> {};

// Looks for a fragment of the message, so its wording may change as long as the field's path stays
// in it.
TEST_P(SceneLooksRefuses, ABadFileWithAMessageNamingTheField) {
    std::string error;
    EXPECT_FALSE(SceneLooks::Parse(GetParam().json, error));
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
}

// Fields are named by their dotted path and list entries by index, so the first surface's bad kind
// must be reported as surfaces[0].kind.
INSTANTIATE_TEST_SUITE_P(
    Looks, SceneLooksRefuses,
    testing::Values(
        BadLooks{"[1, 2]", "one object"}, BadLooks{"{\"sky\": 3}", "\"sky\""},
        BadLooks{"{\"sky\": {\"zenith\": [0.1, 0.2]}}", "sky.zenith"},
        BadLooks{"{\"sky\": {\"horizon\": [0.1, 2, 0.3]}}", "sky.horizon"},
        BadLooks{"{\"fog\": {\"start\": 50, \"end\": 20}}", "fog.end"},
        BadLooks{"{\"fog\": {\"most\": \"all\"}}", "fog.most"},
        BadLooks{"{\"light\": {\"direction\": [0, 0, 0]}}", "light.direction"},
        BadLooks{"{\"surfaces\": [{\"kind\": \"skin\"}]}", "surfaces[0].picture"},
        BadLooks{"{\"surfaces\": [{\"picture\": \"skin\", \"kind\": \"fur\"}]}", "surfaces[0].kind"},
        BadLooks{"{\"contactShadow\": {\"radius\": 1}}", "contactShadow.tag"},
        BadLooks{"{\"contactShadow\": {\"tag\": \"Player\", \"opacity\": 1.5}}", "contactShadow.opacity"},
        BadLooks{"{\"shake\": {\"seconds\": 0}}", "shake.seconds"},
        BadLooks{"{\"shake\": {\"strength\": -1}}", "shake.strength"}));

TEST(SceneLooks, AnEmptyFileLooksLikeASceneWithoutLooks) {
    std::string error;
    const auto looks = SceneLooks::Parse("{}", error);
    ASSERT_TRUE(looks) << error;
    // The reference is a default-constructed value, so changing a default colour moves both sides
    // together.
    const SceneLooks plain;
    EXPECT_EQ(looks->zenith, plain.zenith);
    EXPECT_EQ(looks->below, plain.below);
    EXPECT_TRUE(looks->shadowTag.empty());
    EXPECT_EQ(looks->FindSurface("skin"), nullptr);
    // A plain sky is one colour all round.
    EXPECT_LT(glm::length(looks->SkyAt(1.2f) - looks->SkyAt(-0.4f)), 1e-5f);
}

TEST(SceneLooks, TheSkyRunsFromTheBelowColourThroughTheHorizonToTheZenith) {
    std::string error;
    const auto looks = SceneLooks::Parse(
        R"({"sky": {"zenith": [0, 0, 1], "horizon": [1, 1, 1], "below": [0, 1, 0]}})", error);
    ASSERT_TRUE(looks) << error;
    EXPECT_EQ(looks->SkyAt(0.0f), glm::vec3(1.0f));
    // The angle is an elevation in radians: 0 is the horizon, 1.5707964 (a quarter turn) straight
    // up, negative below.
    EXPECT_NEAR(looks->SkyAt(1.5707964f).b, 1.0f, 1e-5f);
    EXPECT_NEAR(looks->SkyAt(1.5707964f).r, 0.0f, 1e-5f);
    // Compared exactly, so the blend into the below colour must be complete by -1.5, just short of
    // straight down.
    EXPECT_EQ(looks->SkyAt(-1.5f), glm::vec3(0.0f, 1.0f, 0.0f));
    // No jump at the horizon, and deeper blue higher up.
    EXPECT_NEAR(looks->SkyAt(0.001f).r, 1.0f, 0.05f);
    EXPECT_NEAR(looks->SkyAt(-0.001f).r, 1.0f, 0.05f);
    // Red runs from 1 at the horizon to 0 at the zenith, so less red means nearer the zenith's
    // blue.
    EXPECT_LT(looks->SkyAt(0.8f).r, looks->SkyAt(0.2f).r);
}

TEST(SceneLooks, TheContactShadowSpreadsAndFadesWithHeight) {
    std::string error;
    const auto looks = SceneLooks::Parse(
        R"({"contactShadow": {"tag": "Player", "radius": 0.5, "opacity": 0.6, "fadeHeight": 1}})", error);
    ASSERT_TRUE(looks) << error;
    EXPECT_EQ(looks->shadowTag, "Player");
    const glm::vec2 lowered = looks->ShadowAt(0.1f), raised = looks->ShadowAt(1.0f);
    EXPECT_GT(raised.x, lowered.x);
    EXPECT_LT(raised.y, lowered.y * 0.6f) << "the height must read at a glance";
    EXPECT_GT(raised.y, 0.0f) << "a raised tool still has its shadow";
    // The fade height is 1 here, so a height of 5 must be clamped to the same pair of values.
    EXPECT_EQ(looks->ShadowAt(5.0f), raised);  // no further change past the fade height
}

TEST(SceneLooks, TheGameSceneHasASkySkinAndTheToolsShadow) {
    std::ifstream in(std::string(TRIMLINE_DATA_DIR) + "/looks/Game.json");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto looks = SceneLooks::Parse(text.str(), error);
    ASSERT_TRUE(looks) << error;
    EXPECT_NE(looks->zenith, looks->horizon);
    ASSERT_NE(looks->FindSurface("skin"), nullptr);
    EXPECT_EQ(looks->FindSurface("skin")->kind, SceneLooks::SurfaceKind::Skin);
    EXPECT_EQ(looks->shadowTag, "Player");  // the tag of the tool's collider
    EXPECT_LT(looks->fogEnd, 300.0f) << "the road's far end fades before the camera's far plane";
    EXPECT_GT(looks->shakeStrength, 0.0f);  // a hit shakes the view
    EXPECT_LT(looks->shakeSeconds, 0.6f);
}

}  // namespace
