#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.hpp"

namespace Ostrel::Road {

// One row of scenery along both sides of the limb: `model` (a mesh or model name, its tinted parts in
// `color`) every `spacing` world units, `side` units out from the road's middle, at `size`.
struct ThemeScenery {
    static constexpr int MaxPerSide = 200;

    std::string model;
    glm::vec4 color{1.0f};
    float spacing = 6.0f;
    float side = 10.0f;
    glm::vec3 size{1.0f};

    void DescribeFields(Engine::FieldVisitor& f);
};

// How a run of levels looks: its sky, the tone of the road and of the limb under it, the ground far
// below, the gates' colours (positive: a multiplier that raises the combo; negative: one that does not)
// and the scenery beside the limb.
struct LevelTheme {
    std::string name;
    int firstLevel = 1;
    int lastLevel = 1;
    glm::vec3 skyZenith{0.3f, 0.55f, 0.92f};
    glm::vec3 skyHorizon{0.97f, 0.88f, 0.84f};
    glm::vec3 skyBelow{0.55f, 0.72f, 0.74f};
    glm::vec4 road{0.97f, 0.79f, 0.68f, 1.0f};
    glm::vec4 limb{0.9f, 0.69f, 0.58f, 1.0f};
    glm::vec4 ground{0.5f, 0.7f, 0.5f, 1.0f};
    glm::vec4 gatePositive{0.25f, 0.8f, 0.4f, 1.0f};
    glm::vec4 gateNegative{0.9f, 0.25f, 0.25f, 1.0f};
    std::vector<ThemeScenery> scenery;

    void DescribeFields(Engine::FieldVisitor& f);
};

// The themes of data/looks/Themes.json, in level order: the first starts at level 1 and each next one
// where the one before ends. Past the last theme's last level the list starts over, so every level
// has one.
struct LevelThemes {
    static constexpr const char* File = "looks/Themes";
    static constexpr int MaxThemes = 64;
    static constexpr int MaxLevel = 100000;

    std::vector<LevelTheme> themes;

    void DescribeFields(Engine::FieldVisitor& f);
    // Refuses an empty list, gaps and overlaps between the themes' levels, and scenery rows that would
    // fill a level with more objects than a phone draws well.
    void Validate() const;
    // The theme of `level` (below 1 counts as 1); nullptr only for an empty list.
    const LevelTheme* ForLevel(int level) const;
};

}  // namespace Ostrel::Road
