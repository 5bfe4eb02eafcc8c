#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Backends {

// How a scene's world looks beyond its objects' own colours: the sky, the fog at the far end, the sun,
// the detail that named surfaces get in the shader, and the soft shadow under the tool. A scene's looks
// are data/looks/<scene name>.json; a scene without one looks as the defaults below say (a plain sky
// of the clear colour, no surface detail, no contact shadow). A file:
//
//   { "sky": { "zenith": [r, g, b], "horizon": [r, g, b], "below": [r, g, b] },
//     "fog": { "start": 30, "end": 120, "most": 1 },
//     "light": { "direction": [x, y, z], "ambient": 0.42 },
//     "surfaces": [ { "picture": "skin", "kind": "skin", "detail": 0.1, "scale": 1, "shine": 0.3 } ],
//     "contactShadow": { "tag": "Player", "radius": 0.5, "opacity": 0.5, "fadeHeight": 1 },
//     "shake": { "strength": 0.2, "seconds": 0.35, "frequency": 22 } }
//
// Every part and field may be left out. The fog takes the horizon's colour; a surface's "picture" is the
// material picture of the MeshRenderers that get it. The shake is how far (world units, at its start)
// and how long the view shakes after Engine::Camera::Shake, and how many times a second it swings; a
// strength of 0 turns it off.
struct SceneLooks {
    // Surface kinds the shader knows; None is the plain lit colour.
    enum class SurfaceKind { None = 0, Skin = 1, Gloss = 2 };

    struct Surface {
        std::string picture;
        SurfaceKind kind = SurfaceKind::None;
        float detail = 0.1f;  // how strongly the pattern changes the colour
        float scale = 1.0f;   // pattern features per world unit, relative to the kind's own size
        float shine = 0.2f;   // strength of the highlight
    };

    glm::vec3 zenith{0.66f, 0.82f, 0.95f};
    glm::vec3 horizon{0.66f, 0.82f, 0.95f};
    glm::vec3 below{0.66f, 0.82f, 0.95f};
    float fogStart = 80.0f;
    float fogEnd = 300.0f;
    float fogMost = 0.7f;
    glm::vec3 lightDirection = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
    float ambient = 0.42f;
    std::vector<Surface> surfaces;
    std::string shadowTag;  // empty: no contact shadow
    float shadowRadius = 0.5f;
    float shadowOpacity = 0.5f;
    float shadowFadeHeight = 1.0f;
    float shakeStrength = 0.0f;
    float shakeSeconds = 0.3f;
    float shakeFrequency = 20.0f;

    // The looks described by `json`, or nothing with `error` naming the field and what is wrong.
    static std::optional<SceneLooks> Parse(std::string_view json, std::string& error);

    // The surface for a material picture, or nullptr when the picture names none.
    const Surface* FindSurface(std::string_view picture) const;

    // The sky's colour seen at `elevation` radians above (positive) or below (negative) the horizon.
    glm::vec3 SkyAt(float elevation) const;

    // The contact shadow for a caster `height` world units above its ground: its diameter and opacity.
    // Higher up it spreads and fades, so the height reads at a glance.
    glm::vec2 ShadowAt(float height) const;

    // How far the view is moved (to its right, and up) `age` seconds into a shake: a swing that dies
    // away, and exactly nothing before the shake and from its end on.
    glm::vec2 ShakeAt(double age) const;
};

}  // namespace Backends
