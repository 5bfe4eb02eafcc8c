#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/Subscription.hpp"

namespace Ads {

// Raises the bottom edge of its UI rectangle (a window's content) by the banner zone's height times
// the multiplier, so that the rectangle ends above the banner and its backing; the top edge stays
// where the scene put it, whatever the pivot. Follows the banner zone.
class AdmobBannerOffset : public Engine::Component {
public:
    AdmobBannerOffset() = default;
    AdmobBannerOffset(const AdmobBannerOffset& other)
        : Engine::Component(other), _backHeightMultiplier(other._backHeightMultiplier) {}

    float _backHeightMultiplier = 1.15f;

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    // `size` in canvas units.
    void SetImageSize(float size);

    bool _hasBase = false;
    glm::vec2 _basePosition{0.0f};
    glm::vec2 _baseSize{0.0f};
    Engine::Subscriptions _subscriptions;
};

}  // namespace Ads
