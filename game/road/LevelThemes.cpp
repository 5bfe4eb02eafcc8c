/*
 * Describes the theme data field by field, checks rules that span several fields, and picks the
 * theme for a level. The per-field ranges limit single values, while Validate makes sure that the
 * themes cover the levels from 1 without gaps or overlaps. ForLevel relies on that cover when it
 * repeats the list for levels beyond the last theme.
 */
#include "game/road/LevelThemes.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>

#include "game/foundation/DataRanges.hpp"

namespace Ostrel::Road {

using Data::RequireAtLeast;
using Data::RequireAtMost;

void ThemeScenery::DescribeFields(Engine::FieldVisitor& f) {
    f("model", model, Engine::MaxSize(128));
    f("color", color, Engine::Range(0.0f, 1.0f));
    f("spacing", spacing, Engine::Range(1.0f, 1000.0f));
    f("side", side, Engine::Range(0.0f, 1000.0f));
    f("size", size, Engine::Range(0.01f, 100.0f));
}

void LevelTheme::DescribeFields(Engine::FieldVisitor& f) {
    f("name", name, Engine::MaxSize(64));
    f("firstLevel", firstLevel, Engine::Range(1, LevelThemes::MaxLevel));
    f("lastLevel", lastLevel, Engine::Range(1, LevelThemes::MaxLevel));
    f("skyZenith", skyZenith, Engine::Range(0.0f, 1.0f));
    f("skyHorizon", skyHorizon, Engine::Range(0.0f, 1.0f));
    f("skyBelow", skyBelow, Engine::Range(0.0f, 1.0f));
    f("road", road, Engine::Range(0.0f, 1.0f));
    f("limb", limb, Engine::Range(0.0f, 1.0f));
    f("ground", ground, Engine::Range(0.0f, 1.0f));
    f("gatePositive", gatePositive, Engine::Range(0.0f, 1.0f));
    f("gateNegative", gateNegative, Engine::Range(0.0f, 1.0f));
    f("scenery", scenery, Engine::MaxSize(8));
}

void LevelThemes::DescribeFields(Engine::FieldVisitor& f) {
    f("themes", themes, Engine::MaxSize(MaxThemes));
}

void LevelThemes::Validate() const {
    if (themes.empty())
        throw Engine::FieldError("themes: the list is empty; it needs one theme from level 1 on");
    // Holds the first level not yet covered. Themes for 1 to 5 and 6 to 10 move it from 1 to 6 to
    // 11; a second theme starting at 5 or 7 is refused.
    int next = 1;
    for (std::size_t i = 0; i < themes.size(); ++i) {
        const LevelTheme& t = themes[i];
        const std::string where = fmt::format("themes[{}]", i);
        if (t.firstLevel != next)
            throw Engine::FieldError(fmt::format(
                "{}.firstLevel must be {} (it is {}): each theme starts where the one before ends, the first "
                "at level 1",
                where, next, t.firstLevel));
        // Together with the start at 1, this keeps each last level at 1 or more, so the modulo in
        // ForLevel never divides by zero.
        RequireAtLeast((where + ".lastLevel").c_str(), t.lastLevel, t.firstLevel,
                       "a theme ends at or after its first level");
        for (std::size_t s = 0; s < t.scenery.size(); ++s) {
            const ThemeScenery& row = t.scenery[s];
            const std::string rowName = fmt::format("{}.scenery[{}]", where, s);
            if (row.model.empty())
                throw Engine::FieldError(rowName + ".model is empty: it names the mesh or model to set out");
            // LevelThemer divides by the spacing to count items, so it must also stay above zero.
            RequireAtLeast((rowName + ".spacing").c_str(), row.spacing, 1.0f,
                           "closer rows would fill a level with objects");
        }
        next = t.lastLevel + 1;
    }
}

const LevelTheme* LevelThemes::ForLevel(int level) const {
    if (themes.empty())
        return nullptr;
    const int span = themes.back().lastLevel;
    // Levels are shifted to start from zero for the modulo and back afterwards. With a span of 10,
    // level 10 stays 10, 11 becomes 1 and 23 becomes 3; levels below 1 count as 1.
    const int inCycle = (std::max(level, 1) - 1) % span + 1;
    for (const LevelTheme& t : themes)
        if (inCycle >= t.firstLevel && inCycle <= t.lastLevel)
            return &t;
    // A list that passes Validate has a match for every level in the cycle, so this fallback
    // serves only lists with gaps.
    return &themes.back();
}

}  // namespace Ostrel::Road
