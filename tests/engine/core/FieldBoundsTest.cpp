// Bounds given where a field is described: a value outside them is refused as the file is read,
// naming the file, the object, the component and the field; a value inside is read and copied as any.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TestSupport.hpp"
#include "engine/core/SceneLoader.hpp"

using namespace Engine;

namespace {

// Not copyable: template copies go through the described fields.
struct Bounded : Component {
    // Declaring the deleted copy constructor suppresses the implicit default one, so it is asked
    // for here.
    Bounded() = default;
    Bounded(const Bounded&) = delete;
    int count = 1;
    float seconds = 0.5f;
    glm::vec2 size{1.0f};
    std::vector<int> list;
    std::string label;
    // Range includes both its ends and, for a vector, holds for each component. MaxSize limits the
    // entries of a list and the bytes, not the characters, of a text.
    void DescribeFields(FieldVisitor& f) override {
        f("count", count, Range(0, 50));
        f("seconds", seconds, Range(0.0f, 30.0f));
        f("size", size, Range(-100.0f, 100.0f));
        f("list", list, MaxSize(3));
        f("label", label, MaxSize(8));
    }
};

// The platform is declared before the runtime that is built on it, so it is constructed first and
// destroyed last.
struct BoundsWorld {
    Backends::HeadlessPlatform platform;
    Runtime runtime{platform, RuntimeOptions{TRIMLINE_TEST_FIXTURES, {}, 1}};
    BoundsWorld() { runtime.GetRegistry().Register<Bounded>(); }
    void Load(const std::string& fields) {
        // The caller passes the fields as the text of a JSON object, which is set into a scene
        // with one object "o" and one component. The type name comes from ShortTypeName.
        const auto scene =
            nlohmann::json::parse(R"({"objects": [{"name": "o", "components": [{"type": ")" +
                                  ShortTypeName<Bounded>() + R"(", "fields": )" + fields + "}]}]}");
        SceneLoader::LoadSceneJson(runtime, runtime.GetActiveScene(), scene, "bounds.json");
    }
};

TEST(FieldBounds, AValueOutsideItsBoundsIsRefusedNamingFileObjectComponentAndField) {
    struct Case {
        const char* fields;
        const char* message;  // nullptr: read
    };
    // The first row sits exactly on the limits, with 50, 0, -100 and 100, three entries and the 8
    // bytes of "eight ch", and must be read. The others step outside one limit each.
    const Case cases[] = {
        {R"({"count": 50, "seconds": 0, "size": [-100, 100], "list": [1, 2, 3], "label": "eight ch"})",
         nullptr},
        {R"({"count": 51})", "field \"count\": expected a number from 0 to 50, got 51"},
        {R"({"count": -1})", "field \"count\": expected a number from 0 to 50, got -1"},
        {R"({"seconds": 1e38})", "field \"seconds\": expected a number from 0 to 30, got 1e+38"},
        {R"({"size": [1, 1e30]})", "field \"size\": expected numbers from -100 to 100, got [1,1e+30]"},
        {R"({"list": [1, 2, 3, 4]})", "field \"list\": expected at most 3 entries, got 4"},
        {R"({"label": "nine char"})", "field \"label\": expected a text of at most 8 bytes, got 9 bytes"},
    };
    for (const Case& c : cases) {
        // Each case gets its own world, so nothing from an earlier load, refused or not, can
        // affect the next.
        BoundsWorld w;
        if (!c.message) {
            EXPECT_NO_THROW(w.Load(c.fields)) << c.fields;
            continue;
        }
        try {
            w.Load(c.fields);
            ADD_FAILURE() << c.fields << " was read";
        } catch (const SceneLoadError& e) {
            const std::string message = e.what();
            // The place and the reason are looked for separately, which leaves the component's
            // name between them open.
            EXPECT_NE(message.find("bounds.json: object \"o\", component "), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

TEST(FieldBounds, BoundedFieldsAreCopiedWithTheirComponent) {
    BoundsWorld w;
    // Every value differs from the member's default, so a field that was not copied would show its
    // default and fail below.
    w.Load(R"({"count": 7, "seconds": 2.5, "size": [3, 4], "list": [9], "label": "hi"})");
    auto* original = w.runtime.Find("o")->GetComponent<Bounded>();
    ASSERT_NE(original, nullptr);
    GameObject& copy = w.runtime.Instantiate(original->GetGameObject());
    const Bounded* c = copy.GetComponent<Bounded>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 7);
    EXPECT_FLOAT_EQ(c->seconds, 2.5f);
    EXPECT_EQ(c->size, glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(c->list, std::vector<int>{9});
    EXPECT_EQ(c->label, "hi");
}

}  // namespace
