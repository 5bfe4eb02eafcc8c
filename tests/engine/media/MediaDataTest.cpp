// The media components as designers set them: read from a template file and copied with it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "MediaTestSupport.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/ParticleEffect.hpp"

using namespace Engine;

namespace {

// The alpha of 0 in the material's colour is what makes the material count as transparent in the
// test below. The particle effect sits on a child, so reading and copying must both reach below
// the root.
const char* const HeadTemplate = R"({
  "name": "Head",
  "components": [
    { "type": "MeshRenderer", "fields": { "mesh": "models/head",
        "material": { "color": [1, 0.8, 0.6, 0], "picture": "skin" } } },
    { "type": "Animator", "fields": { "defaultState": "Still",
        "transitions": [ { "trigger": "Break", "from": "Still", "to": "Broken" } ] } },
    { "type": "AudioSource", "fields": { "clip": "crack", "volume": 0.5, "loop": true } }
  ],
  "children": [
    { "name": "Sparks", "components": [ { "type": "ParticleEffect", "fields": {
        "duration": 2, "looping": true, "color": [1, 1, 0, 1], "rate": 40, "burst": 5,
        "lifetime": 0.75, "size": 0.2, "speed": 3, "gravity": 9.8, "picture": "spark" } } ] }
  ]
})";

// All checks read the copy, never the loaded template, so a value passes only if it was both read
// from the data and carried over by Instantiate.
TEST(MediaData, ComponentsReadFromDataAndCopyWithTheirTemplate) {
    MediaTest::World w;
    GameObject& head =
        SceneLoader::LoadTemplateJson(w.runtime, nlohmann::json::parse(HeadTemplate), "Head.json");
    GameObject& copy = w.runtime.Instantiate(head);

    auto* renderer = copy.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh, "models/head");
    // "models/head" is not the name of a built-in shape, so no primitive is reported.
    EXPECT_FALSE(renderer->GetPrimitive());
    EXPECT_EQ(renderer->GetMaterialColor(), glm::vec4(1, 0.8f, 0.6f, 0));
    EXPECT_TRUE(renderer->GetMaterial().IsTransparent());
    EXPECT_EQ(renderer->GetMaterial().picture, "skin");

    auto* animator = copy.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // No frame has run since the template was loaded, so the default state must be known without
    // one, and the trigger must switch states at once.
    EXPECT_EQ(animator->GetCurrentState(), "Still");
    animator->SetTrigger("Break");
    EXPECT_EQ(animator->GetCurrentState(), "Broken");

    auto* source = copy.GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip, "crack");
    EXPECT_EQ(source->volume, 0.5f);
    EXPECT_TRUE(source->loop);

    auto* sparks = copy.GetComponentInChildren<ParticleEffect>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->duration, 2.0f);
    EXPECT_TRUE(sparks->looping);
    EXPECT_EQ(sparks->color, glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(sparks->rate, 40.0f);
    EXPECT_EQ(sparks->burst, 5);
    EXPECT_EQ(sparks->lifetime, 0.75f);
    // 0.2 has no exact binary form. The comparison holds because the number read from the data and
    // the literal round to the same float; the same goes for 9.8 below.
    EXPECT_EQ(sparks->size, 0.2f);
    EXPECT_EQ(sparks->speed, 3.0f);
    EXPECT_EQ(sparks->gravity, 9.8f);
    EXPECT_EQ(sparks->picture, "spark");
}

// An error must lead the designer to the place: the message has to hold the file name, the field
// and the expected form.
TEST(MediaData, BadFieldNamesTheFieldAndWhatWasExpected) {
    MediaTest::World w;
    const auto bad = nlohmann::json::parse(
        R"({ "name": "Head", "components": [ { "type": "MeshRenderer", "fields": {
             "material": { "color": [1, 1, 1] } } } ] })");
    try {
        SceneLoader::LoadTemplateJson(w.runtime, bad, "Head.json");
        // FAIL records the failure and returns from the test; by default it throws nothing, so the
        // catch below sees only the loader's error.
        FAIL() << "a three-number colour was accepted";
    } catch (const SceneLoadError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Head.json"), std::string::npos) << message;
        EXPECT_NE(message.find("color"), std::string::npos) << message;
        EXPECT_NE(message.find("4 numbers"), std::string::npos) << message;
    }
}

// Each key is a row of its time followed by its values: one value scales all axes, four give a
// colour with its alpha. The bad-track test below swaps parts of this text by exact match, so a
// change of spacing in the scale keys must be made there too.
const char* const PopTemplate = R"({
  "name": "Badge",
  "components": [
    { "type": "MeshRenderer" },
    { "type": "Animator", "fields": { "updateMode": "RealTime",
        "transitions": [ { "trigger": "Play", "from": "", "to": "Pop" } ],
        "states": [ { "name": "Pop", "duration": 0.5, "loop": true, "tracks": [
            { "property": "scale", "keys": [[0, 0.5], [0.25, 1.25]] },
            { "property": "color", "keys": [[0, 1, 1, 1, 0.5]] } ] } ] } }
  ]
})";

TEST(MediaData, AnimatorStatesAndTheirClipsReadFromData) {
    MediaTest::World w;
    GameObject& badge =
        SceneLoader::LoadTemplateJson(w.runtime, nlohmann::json::parse(PopTemplate), "Badge.json");
    GameObject& copy = w.runtime.Instantiate(badge);
    const auto* animator = copy.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->updateMode, AnimatorUpdateMode::RealTime);
    ASSERT_EQ(animator->states.size(), 1u);
    const AnimatorState& state = animator->states[0];
    EXPECT_EQ(state.name, "Pop");
    EXPECT_EQ(state.duration, 0.5f);
    EXPECT_TRUE(state.loop);
    ASSERT_EQ(state.tracks.size(), 2u);
    EXPECT_EQ(state.tracks[0].property, AnimatedProperty::Scale);
    // The width is the number of values per key, taken from the rows themselves: 1 for this scale,
    // 4 for the colour.
    EXPECT_EQ(state.tracks[0].width, 1);
    // 0.125 lies halfway between the keys at 0 and 0.25, so the value is 0.5 + 0.5 * (1.25 - 0.5)
    // = 0.875. All these numbers are exact in binary, which allows EXPECT_EQ.
    EXPECT_EQ(state.tracks[0].Evaluate(0.125f).x, 0.875f);
    EXPECT_EQ(state.tracks[1].property, AnimatedProperty::Color);
    EXPECT_EQ(state.tracks[1].width, 4);
    EXPECT_EQ(state.tracks[1].Evaluate(0.0f), glm::vec4(1, 1, 1, 0.5f));
}

TEST(MediaData, BadAnimatorTracksSayWhichKeyAndWhatIsWrong) {
    // Each message is only a part of the full text. Counts leave out the time, so [0.25, 1.25, 1,
    // 1] has 3 values. The time 1e38 still fits a float, so it is the range limit that must refuse
    // it.
    const struct {
        const char* keys;  // in place of the scale track's keys
        const char* message;
    } cases[] = {
        {R"([[0, 0.5], [0.25, 1.25, 1, 1]])", "key 1: has 3 value(s), the keys before it 1"},
        {R"([[0, 0.5, 1]])",
         "key 0: a scale key takes 1 value (all axes) or 3 (x, y, z) after its time, got 2"},
        {R"([[0.5, 1], [0.25, 1]])", "key 1: its time 0.25 comes before the time of the key before it"},
        {R"([[-1, 1]])", "key 0: its time must be from 0 to 600 seconds"},
        {R"([[1e38, 1]])", "key 0: its time must be from 0 to 600 seconds, got 1e+38"},
        {R"([[0, "big"]])", "key 0: expected [time, value...] of numbers"},
        {R"([])", "a track needs \"keys\""},
    };
    for (const auto& c : cases) {
        MediaTest::World w;
        std::string data = PopTemplate;
        const std::string keys = "[[0, 0.5], [0.25, 1.25]]";
        // If the keys were not found, find would return npos and replace would throw
        // std::out_of_range, so a mismatch with the template cannot pass unnoticed.
        data.replace(data.find(keys), keys.size(), c.keys);
        try {
            SceneLoader::LoadTemplateJson(w.runtime, nlohmann::json::parse(data), "Badge.json");
            // ADD_FAILURE does not return, so the remaining cases still run, where FAIL would end
            // the test at the first one accepted.
            ADD_FAILURE() << c.keys << " was accepted";
        } catch (const SceneLoadError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Badge.json"), std::string::npos) << message;
            EXPECT_NE(message.find("states"), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
    MediaTest::World w;
    std::string unknown = PopTemplate;
    // The 7 characters replaced are the five letters of the word and its two quotes.
    unknown.replace(unknown.find("\"color\""), 7, "\"size\"");
    try {
        SceneLoader::LoadTemplateJson(w.runtime, nlohmann::json::parse(unknown), "Badge.json");
        ADD_FAILURE() << "the property \"size\" was accepted";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(std::string(e.what()).find(R"(one of "scale" "opacity" "color")"), std::string::npos)
            << e.what();
    }
}

TEST(MeshRenderer, PrimitiveNamesAndVisibility) {
    struct Case {
        const char* mesh;
        std::optional<PrimitiveMesh> primitive;
    };
    // Names match by exact case: "torus" is a shape, "Torus" is not. A model path or an empty name
    // gives no primitive.
    const Case cases[] = {{"plane", PrimitiveMesh::Plane},   {"box", PrimitiveMesh::Box},
                          {"sphere", PrimitiveMesh::Sphere}, {"cylinder", PrimitiveMesh::Cylinder},
                          {"torus", PrimitiveMesh::Torus},   {"Torus", std::nullopt},
                          {"models/razor", std::nullopt},    {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(MeshRenderer::ParsePrimitive(c.mesh), c.primitive) << c.mesh;

    MediaTest::World w;
    GameObject& object = w.runtime.CreateObject("Torus");
    auto& renderer = object.AddComponent<MeshRenderer>();
    EXPECT_TRUE(renderer.IsVisible());
    renderer.SetVisible(false);
    EXPECT_FALSE(renderer.IsVisible());
    // The renderer's own switch goes back on first, so the last check can fail to see it only
    // because the object is inactive: visibility needs both.
    renderer.SetVisible(true);
    object.SetActive(false);
    EXPECT_FALSE(renderer.IsVisible());
}

}  // namespace
