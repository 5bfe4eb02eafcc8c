#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.hpp"

namespace Engine {

// Base of the UI's own components. Each says once what part of the UI it is, so that the walks over
// a canvas tree (every frame for drawing, on every pointer event) tell components apart cheaply.
class UiBehaviour : public Component {
public:
    enum Kind : std::uint8_t {
        KindRect,
        KindCanvas,
        KindGroup,
        KindImage,
        KindText,
        KindButton,
        KindTouchArea
    };
    Kind GetUiKind() const { return _uiKind; }
    bool IsGraphic() const { return _uiKind == KindImage || _uiKind == KindText; }

    // The UI component behind a component of an object's list, or nullptr (also for destroyed ones).
    static const UiBehaviour* Of(const std::unique_ptr<Component>& c);

protected:
    explicit UiBehaviour(Kind kind) : _uiKind(kind) {}
    UiBehaviour(const UiBehaviour&) = default;

private:
    Kind _uiKind;
};

}  // namespace Engine
