/*
 * Looks the toast view up on first use and again whenever the remembered reference is empty, then
 * hands it the message.
 */
#include "game/ads/ToastMessage.hpp"

#include "engine/core/Runtime.hpp"
#include "game/ui/CustomToast.hpp"

namespace Ads {

thread_local Engine::Ref<CustomToast> ToastMessage::_toast;

void ToastMessage::ShowCustom(const std::string& message) {
    if (!_toast) {
        if (Engine::Runtime* runtime = Engine::Runtime::Current())
            _toast = runtime->FindObjectOfType<CustomToast>();
    }
    if (CustomToast* toast = _toast.Get())
        toast->Show(message);
}

}  // namespace Ads
