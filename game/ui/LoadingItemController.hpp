#pragma once

#include "engine/ui/Image.hpp"

namespace Ostrel::UI::Loading {

// A hair picture of the loading screen: hidden when the progress item (tagged "LoadingItem") touches
// its 2D trigger.
class LoadingItemController : public Engine::Component {
public:
    LoadingItemController() = default;
    LoadingItemController(const LoadingItemController& other) = default;

    Engine::Ref<Engine::Image> hideImage;

    void ResetItem();
    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void OnTriggerEnter2D(Engine::Collider2D& other) override;
};

}  // namespace Ostrel::UI::Loading
