/*
 * Loads JSON assets through a runtime in two ways, by a direct LoadAsset call and by a scene whose
 * component field names the asset, and checks that both reach the same object. Speeds is the
 * asset's data: DescribeFields ties JSON keys to members and Validate refuses bad values by
 * throwing. Holder carries an Asset<Speeds> field, so reading a scene has to resolve the name.
 * AssetWorld registers the component types first, because a scene refers to them by type name.
 */
#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "engine/core/Asset.hpp"
#include "engine/core/SceneLoader.hpp"

using namespace Engine;

namespace {

struct Speeds {
    float speed = 1.0f;
    std::vector<int> steps;
    Ref<GameObject> marker;
    void DescribeFields(FieldVisitor& f) {
        f("speed", speed);
        f("steps", steps);
        f("marker", marker);
    }
    void Validate() const {
        // Zero is refused as well as negative values. The BadSpeeds case below looks for this
        // exact wording.
        if (speed <= 0.0f) throw FieldError("\"speed\" must be positive");
    }
};

struct Holder : Component {
    Asset<Speeds> speeds;
    void DescribeFields(FieldVisitor& f) override { f("speeds", speeds); }
};

struct AssetWorld {
    // Declared before the runtime, which is built from it: members are destroyed in reverse order,
    // so the platform outlives the runtime.
    Backends::HeadlessPlatform platform;
    Runtime runtime{platform, RuntimeOptions{TRIMLINE_TEST_FIXTURES, {}, 1}};
    AssetWorld() {
        runtime.GetRegistry().Register<Holder>();
        runtime.GetRegistry().Register<TestSupport::Recorder>();
    }
};

TEST(Assets, LoadedOnceSharedAndReachTemplates) {
    AssetWorld w;
    auto a = LoadAsset<Speeds>(w.runtime, "config/Speeds");
    auto b = LoadAsset<Speeds>(w.runtime, "config/Speeds");
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->steps, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(a->marker);
    EXPECT_EQ(a->marker->GetName(), "Marker");

    const auto scene = nlohmann::json::parse(
        R"({"objects": [{"name": "H", "components": [{"type": "Holder", "fields": {"speeds": {"asset": "config/Speeds"}}}]}]})");
    SceneLoader::LoadSceneJson(w.runtime, w.runtime.GetActiveScene(), scene, "s.json");
    auto* h = w.runtime.Find("H")->GetComponent<Holder>();
    // The scene field resolves to the object loaded directly above, not to a second copy.
    EXPECT_EQ(h->speeds.Get(), a.Get());
    EXPECT_EQ(h->speeds.Name(), "config/Speeds");
}

// A scene read into a runtime that is not the newest one still reads its assets from its own data, and
// keeps them for itself.
TEST(Assets, ReadThroughTheRuntimeThatLoadsTheScene) {
    AssetWorld w;
    Backends::HeadlessPlatform platform;
    // Its data folder does not exist, so a load that went through this runtime would fail instead
    // of finding the file.
    Runtime newer(platform, RuntimeOptions{TRIMLINE_TEST_FIXTURES "/no-such-folder", {}, 1});
    const auto scene = nlohmann::json::parse(
        R"({"objects": [{"name": "H", "components": [{"type": "Holder", "fields": {"speeds": {"asset": "config/Speeds"}}}]}]})");
    SceneLoader::LoadSceneJson(w.runtime, w.runtime.GetActiveScene(), scene, "s.json");
    auto* h = w.runtime.Find("H")->GetComponent<Holder>();
    ASSERT_TRUE(h->speeds);
    EXPECT_FLOAT_EQ(h->speeds->speed, 2.5f);
    ASSERT_TRUE(h->speeds->marker);
    EXPECT_EQ(&h->speeds->marker->GetRuntime(), &w.runtime);
    EXPECT_NE(w.runtime.FindAsset(typeid(Speeds), "config/Speeds"), nullptr);
    // Loaded assets are kept per runtime under type and name, and the load above left no entry
    // here.
    EXPECT_EQ(newer.FindAsset(typeid(Speeds), "config/Speeds"), nullptr);
}

TEST(Assets, RefusedDataNamesTheFileAndTheProblem) {
    struct Case {
        const char* name;
        const char* fragment;
    };
    for (const Case& c : {Case{"config/Missing", "Missing.json does not exist"},
                          Case{"config/BadSpeeds", "\"speed\" must be positive"},
                          Case{"config/TypoSpeeds", "unknown field \"sped\""},
                          Case{"config/HugeSpeeds", "is not valid JSON"}}) {
        AssetWorld w;
        try {
            LoadAsset<Speeds>(w.runtime, c.name);
            // Reached only when the load was wrongly accepted.
            ADD_FAILURE() << c.name;
        } catch (const FieldError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(std::string(c.name) + ".json"), std::string::npos) << m;
            EXPECT_NE(m.find(c.fragment), std::string::npos) << m;
        }
    }
}

}  // namespace
