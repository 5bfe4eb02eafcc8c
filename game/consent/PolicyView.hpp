#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/DeviceLanguage.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "game/consent/PolicyEnums.hpp"
#include "game/consent/PolicyWindow.hpp"

namespace OstrelTools {
class OstrelTextSource;
}

namespace PolicyPopup {

struct PolicyViewStyle;

// The privacy gate's window: fills the chosen layout with the localized header, the explanation with
// the policy link and the okay button's label, and fades the scene in.
class PolicyView : public Engine::Component {
public:
    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";

    PolicyView();
    // A copy takes the scene data; the accept callback stays with the original.
    PolicyView(const PolicyView& other);

    // Scene data.
    Engine::Ref<PolicyWindow> windowLandscape;
    Engine::Ref<PolicyWindow> windowPortrait;
    Engine::Ref<Engine::CanvasGroup> transitionCanvas;
    float transitionsDuration = 0.5f;

    // Called when the okay button is pressed.
    std::function<void()> OnUserAcceptsPolicy;

    // Fills and shows the window of `orientation` (the other one when the scene has only that) in
    // `viewStyle` (none: as the scene draws it). Texts come from `textSource`, or from the shared text
    // source when it is null; the link to `urlLink` comes after the explanation, or before it in the
    // languages that put it first.
    void Init(PolicyViewOrientation orientation, const PolicyViewStyle* viewStyle, const std::string& urlLink,
              OstrelTools::OstrelTextSource* textSource);

    // The main text: the explanation `mainText` and the link of `linkTarget` over `policyText`, in the
    // order of `language`.
    static std::string ComposeMainText(const std::string& language, const std::string& mainText,
                                       const std::string& policyText, const std::string& linkTarget);
    // `urlLink` as it can stand in quoted link markup (a quote in it is written %22).
    static std::string LinkTargetOf(const std::string& urlLink);

    const std::string& GetLanguage() const { return language; }
    PolicyWindow* GetWindow() const { return window.Get(); }

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Update() override;

private:
    void OnOkClicked();

    std::map<Engine::DeviceLanguage, std::string> _SystemLanguagesToCodes;
    std::string language;
    Engine::Ref<PolicyWindow> window;
};

}  // namespace PolicyPopup
