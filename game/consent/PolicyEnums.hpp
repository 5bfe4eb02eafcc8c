#pragma once

#include <array>
#include <string_view>

#include "engine/core/Fields.hpp"

namespace PolicyPopup {

// Which of the gate's two window layouts is shown.
enum class PolicyViewOrientation { Landscape = 0, Portrait = 1 };

// The colour scheme the gate asks for.
enum class PolicyTypeStyleEnum { Dark = 0, Light = 1 };

}  // namespace PolicyPopup

namespace Engine {

template <>
struct EnumNames<PolicyPopup::PolicyViewOrientation> {
    static constexpr std::array<std::string_view, 2> names{"Landscape", "Portrait"};
};

template <>
struct EnumNames<PolicyPopup::PolicyTypeStyleEnum> {
    static constexpr std::array<std::string_view, 2> names{"Dark", "Light"};
};

}  // namespace Engine
