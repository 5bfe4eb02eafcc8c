#pragma once

#include <vector>

namespace Ads {

class IDisableAdsListener;

// Two facts that several parts of the game read: whether adverts are switched off for this run, and
// whether no level load has finished yet since installation. The switch lives in memory only: every
// run starts with adverts on.
class AdsStaticData {
public:
    AdsStaticData() = delete;

    static bool AdsDisabled() { return _adsDisabled; }

    // Each listener is held once, in the order of registration; a listener removes itself before it
    // is destroyed.
    static void AddIDisableAdsListener(IDisableAdsListener* listener);
    static void RemoveIDisableAdsListener(IDisableAdsListener* listener);
    // Switches adverts off for the rest of the run and tells every listener.
    static void DisableAds();

    // The stored "first_load" preference of the current runtime: true while it is 1 or absent (any
    // other stored value reads as false). Without a runtime: true, and setting it does nothing.
    static bool FirstLoad();
    static void SetFirstLoad(bool firstLoad);

    // A new run of the application: adverts on, no listener (what a restart does; tests use it).
    static void BeginNewRun();

private:
    static inline thread_local bool _adsDisabled = false;
    static thread_local std::vector<IDisableAdsListener*> _disableAdsListeners;  // one per thread's runtime
};

}  // namespace Ads
