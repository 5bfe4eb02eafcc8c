/*
 * Turns a click on the label into an opened web page. The link under the pointer must first equal
 * the address stored through SetAllowedLink and then pass the https check, and only after both
 * does it reach the platform. The stored address starts empty, so no link opens until one has been
 * set.
 */
#include "game/consent/LinkOpener.hpp"

#include <cctype>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/ui/TextLabel.hpp"

namespace PolicyPopup {

bool LinkOpener::IsOpenableAddress(const std::string& address) {
    static constexpr std::string_view kScheme = "https://";
    if (address.size() <= kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i])
            return false;
    // A host must follow, and nothing the browser's command line could take for something else.
    if (address[kScheme.size()] == '/')
        return false;
    // The cast keeps bytes above 0x7F from turning negative where char is signed, so UTF-8 letters
    // pass.
    for (const char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

void LinkOpener::OnPointerClick(const Engine::PointerEventData& data) {
    const auto* label = GetComponent<Engine::RichText>();
    if (!label)
        return;
    const std::string link = label->FindLinkAt(data.position);
    if (link.empty())
        return;
    // The match is exact, so the stored address must have the same escaped form as the one in the
    // markup.
    if (link != _allowedLink) {
        Engine::Log::Warning(
            "POLICY: the link \"{}\" in the text of \"{}\" is not the privacy policy's address; "
            "it is not opened",
            link, GetName());
        return;
    }
    if (!IsOpenableAddress(link)) {
        Engine::Log::Warning(
            "POLICY: the privacy policy's address \"{}\" is not an https address; it is not opened", link);
        return;
    }
    GetRuntime().GetPlatform().OpenUrl(link);
}

}  // namespace PolicyPopup
