#pragma once

#include <string>

#include "engine/core/Object.hpp"

class CustomToast;

namespace Ads {

// How a notice reaches the screen: the scene's toast view, found once and remembered while it lives.
class ToastMessage {
public:
    ToastMessage() = delete;

    // Shows `message` on the toast view; nothing when the scenes have none.
    static void ShowCustom(const std::string& message);

private:
    static thread_local Engine::Ref<CustomToast> _toast;  // one per thread's runtime
};

}  // namespace Ads
