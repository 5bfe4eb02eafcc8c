#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Fields.hpp"
#include "game/consent/PolicyEnums.hpp"

namespace PolicyPopup {

// A colour scheme of the privacy gate's window, kept as a data file of its own (data/config/Policy*.json).
// The link colour is written into the text itself, so hypertextColor is kept here but not applied.
// Our pictures are shapes drawn in their image's colour, so a scheme also gives the colours of the
// window's and the button's pictures (windowImageColor, okButtonColor) that a painted picture would carry.
struct PolicyViewStyle {
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    std::string windowImageSprite;
    glm::vec4 headerTextColor{1.0f};
    glm::vec4 mainTextColor{1.0f};
    glm::vec4 hypertextColor{0.0f, 0x99 / 255.0f, 1.0f, 1.0f};
    std::string okButtonSprite;
    glm::vec4 okTextColor{1.0f};
    glm::vec4 windowImageColor{1.0f};
    glm::vec4 okButtonColor{1.0f};

    void DescribeFields(Engine::FieldVisitor& f);
};

}  // namespace PolicyPopup
