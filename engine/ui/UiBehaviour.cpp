#include "engine/ui/UiBehaviour.hpp"

#include <typeinfo>

#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/TextLabel.hpp"
#include "engine/ui/TouchArea.hpp"

namespace Engine {

namespace {

template <class T>
bool Is(const std::type_info& type) {
    return &type == &typeid(T);
}

}  // namespace

const UiBehaviour* UiBehaviour::Of(const std::unique_ptr<Component>& c) {
    const Component* p = c.get();
    if (!p || !p->IsAlive())
        return nullptr;
    // Our own classes are told by the address of their type record, which costs no string compares;
    // anything else (a class derived from one of ours, a game component) takes the general cast.
    const std::type_info& type = typeid(*p);
    if (Is<Image>(type))
        return static_cast<const Image*>(p);
    if (Is<RectTransform>(type))
        return static_cast<const RectTransform*>(p);
    if (Is<Text>(type))
        return static_cast<const Text*>(p);
    if (Is<Button>(type))
        return static_cast<const Button*>(p);
    if (Is<RichText>(type))
        return static_cast<const RichText*>(p);
    if (Is<CanvasGroup>(type))
        return static_cast<const CanvasGroup*>(p);
    if (Is<TouchArea>(type))
        return static_cast<const TouchArea*>(p);
    if (Is<Canvas>(type))
        return static_cast<const Canvas*>(p);
    return dynamic_cast<const UiBehaviour*>(p);
}

}  // namespace Engine
