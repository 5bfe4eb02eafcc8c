#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/ads/AdTypes.hpp"
#include "services/ads/IBannerView.hpp"
#include "services/ads/IFullScreenAd.hpp"

namespace Services {

// The mobile ads service with its mediation adapter, as the game calls it. A phone build implements it
// over the ads SDK (docs/android.md); the desktop and headless builds use LocalAdNetwork. Game code
// holds this interface only.
//
// Every callback (the initialisation's and the adverts' events) runs on the main thread, from the
// main-thread queue. Advert objects are shared handles: dropping the last one destroys the advert,
// and a callback still in flight for it is dropped.
class IAdsService {
public:
    virtual ~IAdsService() = default;

    // Starts the service; `onComplete` runs once when its adapters are ready.
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    // Starts the mediation adapter of the one mediated network.
    virtual void InitializeMediation() = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual const RequestConfiguration& GetRequestConfiguration() const = 0;
    // A new, empty request: the game's request factory.
    virtual AdRequest CreateAdRequest() const { return {}; }

    virtual std::shared_ptr<IBannerView> CreateBanner(const std::string& unitId, AdSize size,
                                                      AdPosition position) = 0;
    virtual std::shared_ptr<IInterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<IRewardedAd> CreateRewardedAd(const std::string& unitId) = 0;
};

}  // namespace Services
