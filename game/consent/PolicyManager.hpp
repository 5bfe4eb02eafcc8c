#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "game/consent/PolicyEnums.hpp"
#include "game/consent/PolicyView.hpp"
#include "game/consent/PolicyViewStyle.hpp"

namespace OstrelTools {
class OstrelTextSource;
}

namespace PolicyPopup {

// The privacy gate, alone in the first scene of the build. On the first run it shows its window until
// the player accepts the policy, which is stored in the preference "PrivacyPolicyAccepted" and loads
// the next scene of the build (the game); on later runs it loads the game as soon as it is created.
// While the gate's scene runs, the back key quits.
class PolicyManager : public Engine::Component {
public:
    static constexpr const char* PREFS_KEY = "PrivacyPolicyAccepted";

    PolicyManager() = default;
    PolicyManager(const PolicyManager& other)
        : Engine::Component(other),
          textSource(other.textSource),
          view(other.view),
          viewOrientation(other.viewOrientation),
          urlLink(other.urlLink),
          typeStyle(other.typeStyle),
          showOnIos(other.showOnIos),
          deletePref(other.deletePref),
          styles(other.styles) {}

    // Scene data.
    Engine::Ref<OstrelTools::OstrelTextSource> textSource;
    Engine::Ref<PolicyView> view;
    // The layout of a square window; a window wider than tall shows the landscape one, a taller one
    // the portrait one, and the gate changes layout when the window turns.
    PolicyViewOrientation viewOrientation = PolicyViewOrientation::Portrait;
    std::string urlLink;
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    bool showOnIos = false;   // kept for another platform; not read here
    bool deletePref = false;  // kept for another platform; not read here
    std::vector<Engine::Asset<PolicyViewStyle>> styles;

    // Loads the scene after the gate's when the policy has been accepted.
    void TryLoadNextScene();
    // Stores the acceptance and goes on to the game.
    void AcceptPolicy();
    void QuitApplication();

    // The style of `typeStyle`, else the first; null when there is none.
    const PolicyViewStyle* PickStyle() const;
    // The layout for a window of `screen` pixels (`square` for a square one).
    static PolicyViewOrientation OrientationFor(glm::ivec2 screen, PolicyViewOrientation square);

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    bool IsPolicyAccepted();
    void IsPolicyAccepted(bool value);

    std::optional<bool> m_isPolicyAccepted;
    // The layout the view shows, once it has been shown.
    std::optional<PolicyViewOrientation> _shown;
    // Shows the layout of the window's shape, again when the window has turned.
    void ShowForWindow();
};

}  // namespace PolicyPopup
