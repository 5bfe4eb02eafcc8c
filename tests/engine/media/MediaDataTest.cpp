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

TEST(MediaData, ComponentsReadFromDataAndCopyWithTheirTemplate) {
    MediaTest::World w;
    GameObject& head =
        SceneLoader::LoadTemplateJson(w.runtime, nlohmann::json::parse(HeadTemplate), "Head.json");
    GameObject& copy = w.runtime.Instantiate(head);

    auto* renderer = copy.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mesh, "models/head");
    EXPECT_FALSE(renderer->GetPrimitive());
    EXPECT_EQ(renderer->GetMaterialColor(), glm::vec4(1, 0.8f, 0.6f, 0));
    EXPECT_TRUE(renderer->GetMaterial().IsTransparent());
    EXPECT_EQ(renderer->GetMaterial().picture, "skin");

    auto* animator = copy.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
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
    EXPECT_EQ(sparks->size, 0.2f);
    EXPECT_EQ(sparks->speed, 3.0f);
    EXPECT_EQ(sparks->gravity, 9.8f);
    EXPECT_EQ(sparks->picture, "spark");
}

TEST(MediaData, BadFieldNamesTheFieldAndWhatWasExpected) {
    MediaTest::World w;
    const auto bad = nlohmann::json::parse(
        R"({ "name": "Head", "components": [ { "type": "MeshRenderer", "fields": {
             "material": { "color": [1, 1, 1] } } } ] })");
    try {
        SceneLoader::LoadTemplateJson(w.runtime, bad, "Head.json");
        FAIL() << "a three-number colour was accepted";
    } catch (const SceneLoadError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Head.json"), std::string::npos) << message;
        EXPECT_NE(message.find("color"), std::string::npos) << message;
        EXPECT_NE(message.find("4 numbers"), std::string::npos) << message;
    }
}

TEST(MeshRenderer, PrimitiveNamesAndVisibility) {
    struct Case {
        const char* mesh;
        std::optional<PrimitiveMesh> primitive;
    };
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
    renderer.SetVisible(true);
    object.SetActive(false);
    EXPECT_FALSE(renderer.IsVisible());
}

}  // namespace
