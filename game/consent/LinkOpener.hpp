#pragma once

#include <string>

#include "engine/core/Component.hpp"
#include "engine/ui/PointerHandlers.hpp"

namespace PolicyPopup {

// On the gate's main text label: a click on the policy link opens it in the system's browser; a click
// beside the link does nothing. Only the address the gate put into the text is opened, and only an
// https one: any other link a text carries (a slip in a translation, an edited resource) is logged and
// left closed.
class LinkOpener : public Engine::Component, public Engine::PointerClickHandler {
public:
    LinkOpener() = default;
    LinkOpener(const LinkOpener&) = default;

    // The one link this label may open, as it stands in the text's link markup.
    void SetAllowedLink(std::string link) { _allowedLink = std::move(link); }
    const std::string& GetAllowedLink() const { return _allowedLink; }

    // True for an address the browser may be given: https, with a host after the scheme.
    static bool IsOpenableAddress(const std::string& address);

    void OnPointerClick(const Engine::PointerEventData& data) override;

private:
    std::string _allowedLink;
};

}  // namespace PolicyPopup
