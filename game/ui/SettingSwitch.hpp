#pragma once

#include <array>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

namespace Engine {
class Button;
class GameObject;
class Image;
}  // namespace Engine
namespace Ostrel::Managers::GameSettingsSystem {
class GameSettingsManager;
}

namespace Ostrel::UI::Settings {

enum class SettingKind { Sound, Vibration };

}  // namespace Ostrel::UI::Settings

namespace Engine {
template <>
struct EnumNames<Ostrel::UI::Settings::SettingKind> {
    static constexpr std::array<std::string_view, 2> names{"Sound", "Vibration"};
};
}  // namespace Engine

namespace Ostrel::UI::Settings {

// One of the player's two switches (sound, vibration) as a button: a touch turns it over and the
// settings save it at once. Its look follows the saved switch each time it comes on screen, wherever
// it was turned: the `on` label and `onColor` while the switch is on, the `off` label and `offColor`
// while it is off.
class SettingSwitch : public Engine::Component {
public:
    SettingSwitch() = default;
    SettingSwitch(const SettingSwitch& other) = default;

    Engine::Ref<Managers::GameSettingsSystem::GameSettingsManager> gameSettingsManager;
    SettingKind setting = SettingKind::Sound;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::Image> image;  // tinted by the switch; may be empty
    Engine::Ref<Engine::GameObject> on;
    Engine::Ref<Engine::GameObject> off;
    glm::vec4 onColor{0.3f, 0.78f, 0.45f, 1.0f};
    glm::vec4 offColor{0.55f, 0.55f, 0.6f, 1.0f};

    bool IsOn() const;
    // Turns the switch over, saves it and shows it.
    void Toggle();
    void Refresh();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace Ostrel::UI::Settings
