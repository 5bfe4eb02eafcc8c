#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/TextLabel.hpp"

namespace PolicyPopup {

struct PolicyViewStyle;

// One layout of the privacy gate's window: its background, header, main text with the policy link,
// and the okay button with its label.
class PolicyWindow : public Engine::Component {
public:
    PolicyWindow() = default;
    PolicyWindow(const PolicyWindow&) = default;

    // Scene data.
    Engine::Ref<Engine::Image> windowImage;
    Engine::Ref<Engine::RichText> headerText;
    Engine::Ref<Engine::RichText> mainText;
    Engine::Ref<Engine::Button> okButton;
    Engine::Ref<Engine::RichText> okText;

    // Applies a colour scheme to the parts that are present.
    void Style(const PolicyViewStyle& style);

    void DescribeFields(Engine::FieldVisitor& f) override;
};

}  // namespace PolicyPopup
