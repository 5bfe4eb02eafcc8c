/*
 * Names the window's parts for the field visitor and paints them from a colour scheme, testing
 * each reference first so that a layout lacking some parts is still styled in the rest.
 */
#include "game/consent/PolicyWindow.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "game/consent/PolicyViewStyle.hpp"

namespace PolicyPopup {

void PolicyWindow::DescribeFields(Engine::FieldVisitor& f) {
    f("windowImage", windowImage);
    f("headerText", headerText);
    f("mainText", mainText);
    f("okButton", okButton);
    f("okText", okText);
}

void PolicyWindow::Style(const PolicyViewStyle& style) {
    if (windowImage) {
        windowImage->SetSprite(style.windowImageSprite);
        windowImage->SetColor(style.windowImageColor);
    }
    if (headerText)
        headerText->SetColor(style.headerTextColor);
    if (mainText)
        mainText->SetColor(style.mainTextColor);
    if (okText)
        okText->SetColor(style.okTextColor);
    // The button's picture is looked up on the button at each call; without an Image it is left
    // alone.
    if (okButton)
        if (auto* image = okButton->GetComponent<Engine::Image>()) {
            image->SetSprite(style.okButtonSprite);
            image->SetColor(style.okButtonColor);
        }
}

}  // namespace PolicyPopup
