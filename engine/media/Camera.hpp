#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

namespace Engine {

// Where the running scenes are seen from: its object's world position and rotation, looking along the
// object's +z, with a vertical field of view and near and far planes. While enabled on an active
// object it is known to its runtime (Runtime::GetMainCamera gives the one enabled last), so that the
// renderer never has to look for it.
class Camera final : public Component {
public:
    static constexpr float kDefaultFieldOfView = 60.0f;
    static constexpr float kDefaultNear = 0.1f;
    static constexpr float kDefaultFar = 1000.0f;

    Camera() = default;
    Camera(const Camera&) = default;

    // The values to draw with: the data's, or the defaults where the data's cannot be drawn with (a
    // field of view outside 0 to 180 degrees, a near plane not above 0, a far plane not beyond the near).
    float GetFieldOfView() const;
    float GetNearClipPlane() const;
    float GetFarClipPlane() const;

    // Starts a short shake of the view (a hit reads with it). Only the drawing reads it: the camera's
    // transform and whatever the game works out from it stay as they are. The drawing shakes for as
    // long as the scene's looks say, from the game time this was called at.
    void Shake();
    // The game time of the last Shake, or kNeverShaken.
    double GetShakeStart() const { return _shakeStart; }
    static constexpr double kNeverShaken = -1e30;

    // The sky drawn behind the world from this camera: straight up, at the horizon (the far fog takes
    // its colour) and below it. Set at run time (a level's theme); without one the scene's looks say.
    struct Sky {
        glm::vec3 zenith{1.0f};
        glm::vec3 horizon{1.0f};
        glm::vec3 below{1.0f};
        bool operator==(const Sky&) const = default;
    };
    void SetSky(const Sky& sky) { _sky = sky; }
    void ClearSky() { _sky.reset(); }
    const std::optional<Sky>& GetSky() const { return _sky; }

    void DescribeFields(FieldVisitor& f) override {
        f("fieldOfView", fieldOfView, Range(1.0f, 179.0f));
        f("nearClipPlane", nearClipPlane, Range(1e-4f, 1000.0f));
        f("farClipPlane", farClipPlane, Range(1e-3f, 100000.0f));
    }

    // Scene data: degrees (vertical), world units.
    float fieldOfView = kDefaultFieldOfView;
    float nearClipPlane = kDefaultNear;
    float farClipPlane = kDefaultFar;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    double _shakeStart = kNeverShaken;
    std::optional<Sky> _sky;
};

}  // namespace Engine
