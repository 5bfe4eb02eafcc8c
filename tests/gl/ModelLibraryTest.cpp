/*
 * Checks models put together from coloured primitive parts, both as parsed text and as data files.
 * Parse works on a string and hands its complaint back through an error argument, while Find loads
 * a model by name through the resources and reports a failure in the log, which a LogCapture
 * counts. The tests that use TRIMLINE_DATA_DIR read real skins and templates, so an edit to that
 * data can fail them without any change of code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "backends/gl/ModelLibrary.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Resources.hpp"

using Backends::Model;
using Backends::ModelLibrary;

namespace {

// Kept by hand: a skin left out of this list is compared neither with the other skins nor with the
// obstacles.
const char* const kSkins[] = {"RazorBlue", "RazorPink", "Chainsaw",    "CreditCard", "ShavingMachine",
                              "Knife",     "Shovel",    "GrassCutter", "Machete"};

// A model's look, for telling models apart: its shapes with their colours and sizes.
std::multiset<std::string> Look(const Model& m) {
    // A multiset ignores the order of the parts but counts repeats. Position, rotation, opacity
    // and the y and z scales are left out, so models differing only in those count as the same
    // look. The first column's length is the x scale, since turning keeps lengths: a scale of [2,
    // 1, 1] gives 2.
    std::multiset<std::string> look;
    for (const auto& p : m.parts)
        look.insert(std::to_string(static_cast<int>(p.mesh)) + " " + std::to_string(p.color.r) + "," +
                    std::to_string(p.color.g) + "," + std::to_string(p.color.b) + " " +
                    std::to_string(glm::length(glm::vec3(p.transform[0]))));
    return look;
}

TEST(ModelLibrary, EveryToolSkinHasItsOwnModel) {
    ModelLibrary library;
    const Engine::Resources data(TRIMLINE_DATA_DIR);
    Engine::LogCapture log;
    std::vector<std::multiset<std::string>> looks;
    for (const char* skin : kSkins) {
        const Model* model = library.Find(data, std::string("skins/") + skin);
        // Stopping at a missing model also keeps looks in step with kSkins, whose names the
        // comparison below takes by the same index.
        ASSERT_NE(model, nullptr) << skin;
        EXPECT_GE(model->parts.size(), 4u) << skin << " is made of several parts";
        looks.push_back(Look(*model));
    }
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);
    for (std::size_t a = 0; a < looks.size(); ++a)
        for (std::size_t b = a + 1; b < looks.size(); ++b)
            EXPECT_NE(looks[a], looks[b]) << kSkins[a] << " and " << kSkins[b] << " look the same";
}

// The player tells the tool from what it must jump: no part of a skin has an obstacle's colour (the
// obstacles' materials, read from their templates).
TEST(ModelLibrary, NoToolSkinWearsAnObstaclesColour) {
    const Engine::Resources data(TRIMLINE_DATA_DIR);
    std::vector<std::pair<std::string, glm::vec3>> obstacles;
    for (const char* name : {"TorusBlue", "TorusPink", "TorusPurple", "Acne", "Mole"}) {
        const auto text = data.LoadText(std::string("templates/") + name, ".json");
        ASSERT_TRUE(text) << name;
        const auto json = nlohmann::json::parse(*text);
        // A std::function, because the lambda has to call itself by name. It takes colours at any
        // depth, ignores a fourth component, and ends at plain values, which are neither object
        // nor array.
        std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
            if (j.is_object()) {
                if (auto it = j.find("color"); it != j.end() && it->is_array() && it->size() >= 3)
                    obstacles.emplace_back(name, glm::vec3((*it)[0], (*it)[1], (*it)[2]));
                for (const auto& [key, value] : j.items())
                    collect(value);
            } else if (j.is_array()) {
                for (const auto& value : j)
                    collect(value);
            }
        };
        collect(json);
    }
    // With no colours collected, the comparisons below would pass without testing anything.
    ASSERT_GE(obstacles.size(), 5u);
    ModelLibrary library;
    for (const char* skin : kSkins) {
        const Model* model = library.Find(data, std::string("skins/") + skin);
        ASSERT_NE(model, nullptr) << skin;
        // The gap is the straight-line distance in RGB, opacity aside: 0.1 apart in two channels
        // is 0.141 and fails, 0.1 apart in all three is 0.173 and passes.
        for (std::size_t i = 0; i < model->parts.size(); ++i)
            for (const auto& [obstacle, colour] : obstacles)
                EXPECT_GT(glm::length(glm::vec3(model->parts[i].color) - colour), 0.15f)
                    << skin << " part " << i << " has the colour of " << obstacle;
    }
}

TEST(ModelLibrary, PartsArePlacedAndColouredAsWritten) {
    std::string error;
    const auto model = ModelLibrary::Parse(
        R"({"parts": [
            {"mesh": "box", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 1, 1], "color": [1, 0, 0]},
            {"mesh": "torus", "scale": 0.5, "color": [0, 0, 1, 0.5], "tinted": true}]})",
        error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->parts.size(), 2u);
    const auto& box = model->parts[0];
    // +x of the part, doubled, turned a quarter round y, goes along -z in this left-handed world.
    const glm::vec4 x = box.transform * glm::vec4(1, 0, 0, 1);
    // Scale comes first, then rotation, then position: (1, 0, 0) becomes (2, 0, 0), then (0, 0,
    // -2), and moved by (1, 2, 3) ends at (1, 2, 1).
    EXPECT_NEAR(x.x, 1.0f, 1e-5f);
    EXPECT_NEAR(x.y, 2.0f, 1e-5f);
    EXPECT_NEAR(x.z, 1.0f, 1e-5f);
    // A colour written with three numbers is opaque.
    EXPECT_EQ(box.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(model->parts[1].mesh, Engine::PrimitiveMesh::Torus);
    // A single number scales all three axes, and a part without position or rotation stays unmoved
    // and unturned.
    EXPECT_EQ(glm::vec3(model->parts[1].transform * glm::vec4(1, 1, 1, 1)), glm::vec3(0.5f));

    // The material lends its opacity to every part and its colour to tinted ones only.
    const glm::vec4 material(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(box.ColorUnder(material), glm::vec4(1, 0, 0, 0.5f));
    // Tinted, blue 1 × 0.5 gives 0.5 and opacity 0.5 × 0.5 gives 0.25; the untinted box above
    // keeps its red at 1.
    EXPECT_EQ(model->parts[1].ColorUnder(material), glm::vec4(0, 0, 0.5f, 0.25f));
}

TEST(ModelLibrary, BadFilesSayWhatIsWrong) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each error is a fragment to be found in the message, not the whole of it. Parts are numbered
    // from 0, so the second case with a box, whose first part is valid, must blame part 1.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"parts": []})", "expected { \"parts\""},
        {R"({"parts": [{"mesh": "box"}, {"position": [0, 0, 0]}]})", "part 1: \"mesh\""},
        {R"({"parts": [{"mesh": "skins/Knife"}]})", "part 0: \"mesh\": \"skins/Knife\" is no built-in shape"},
        {R"({"parts": [{"mesh": "box", "position": [0, 0]}]})", "part 0: \"position\" must be [x, y, z]"},
        {R"({"parts": [{"mesh": "box", "color": "red"}]})", "part 0: \"color\" must be"},
        {R"({"parts": [{"mesh": "box", "tinted": 1}]})", "part 0: \"tinted\" must be true or false"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that an earlier message cannot satisfy a later search.
        std::string error;
        EXPECT_FALSE(ModelLibrary::Parse(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST(ModelLibrary, AMissingModelIsReportedOnce) {
    ModelLibrary library;
    const Engine::Resources data(TRIMLINE_DATA_DIR);
    Engine::LogCapture log;
    EXPECT_EQ(library.Find(data, "skins/NoSuchTool"), nullptr);
    // Asked of the same library, which has to remember the failure: the answer is null again, but
    // the error count stays at one.
    EXPECT_EQ(library.Find(data, "skins/NoSuchTool"), nullptr);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "skins/NoSuchTool"));
}

}  // namespace
