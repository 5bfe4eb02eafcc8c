#pragma once

namespace Ads {

// Told when adverts are switched off for the rest of the run (see AdsStaticData::DisableAds).
class IDisableAdsListener {
public:
    virtual ~IDisableAdsListener() = default;
    virtual void OnAdsDisabled() = 0;

protected:
    IDisableAdsListener() = default;
    IDisableAdsListener(const IDisableAdsListener&) = default;
    IDisableAdsListener& operator=(const IDisableAdsListener&) = default;
};

}  // namespace Ads
