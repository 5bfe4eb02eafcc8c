#pragma once

#include "engine/core/Event.hpp"
#include "services/ads/AdTypes.hpp"

namespace Services {

// A banner of the mobile ads service, made by IAdsService::CreateBanner. Its events are raised on the
// main thread only (through the main-thread queue), never from inside a call to it.
class IBannerView {
public:
    virtual ~IBannerView() = default;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the banner off the screen for good; no event is raised after it.
    virtual void Destroy() = 0;
    // The height of the loaded banner in screen pixels; 0 before one has loaded.
    virtual float GetHeightInPixels() const = 0;

    Engine::Event<> OnAdLoaded;
    Engine::Event<const AdError&> OnAdFailedToLoad;
};

}  // namespace Services
