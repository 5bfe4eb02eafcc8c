#pragma once

#include "engine/core/Component.hpp"

namespace Ads {

// Debug buttons: an ordinary or a start interstitial, and a rewarded video whose results are logged.
class TestAdmobController : public Engine::Component {
public:
    void ShowAds();
    void ShowAdsStart();
    void ShowReward();
};

}  // namespace Ads
