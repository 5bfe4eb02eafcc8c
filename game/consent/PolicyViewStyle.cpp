/*
 * Pairs each member of a colour scheme with the name a field visitor knows it by; the names are
 * separate strings, so renaming a member does not rename its field.
 */
#include "game/consent/PolicyViewStyle.hpp"

namespace PolicyPopup {

void PolicyViewStyle::DescribeFields(Engine::FieldVisitor& f) {
    f("typeStyle", typeStyle);
    f("windowImageSprite", windowImageSprite);
    f("headerTextColor", headerTextColor);
    f("mainTextColor", mainTextColor);
    f("hypertextColor", hypertextColor);
    f("okButtonSprite", okButtonSprite);
    f("okTextColor", okTextColor);
    f("windowImageColor", windowImageColor);
    f("okButtonColor", okButtonColor);
}

}  // namespace PolicyPopup
