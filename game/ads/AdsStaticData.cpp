/*
 * Keeps the advert switch and its listeners in memory, and the first-load mark in the runtime's
 * preferences. DisableAds sets the switch before it calls the listeners, so one that reads
 * AdsDisabled from its callback already gets true. The switch and the list are per thread, so
 * registering and DisableAds belong on the same thread.
 */
#include "game/ads/AdsStaticData.hpp"

#include <algorithm>

#include "engine/core/Runtime.hpp"
#include "game/ads/IDisableAdsListener.hpp"
#include "game/foundation/GameKeys.hpp"

namespace Ads {

thread_local std::vector<IDisableAdsListener*> AdsStaticData::_disableAdsListeners;

using Ostrel::Data::GameKeys;

void AdsStaticData::AddIDisableAdsListener(IDisableAdsListener* listener) {
    if (!listener)
        return;
    if (std::find(_disableAdsListeners.begin(), _disableAdsListeners.end(), listener) ==
        _disableAdsListeners.end())
        _disableAdsListeners.push_back(listener);
}

void AdsStaticData::RemoveIDisableAdsListener(IDisableAdsListener* listener) {
    std::erase(_disableAdsListeners, listener);
}

// A listener removed by an earlier one's callback is still told in this round, and a second call
// tells them all again.
void AdsStaticData::DisableAds() {
    _adsDisabled = true;
    // Over a copy: a listener may remove itself while it is told.
    for (IDisableAdsListener* listener : std::vector(_disableAdsListeners))
        listener->OnAdsDisabled();
}

bool AdsStaticData::FirstLoad() {
    Engine::Runtime* runtime = Engine::Runtime::Current();
    return !runtime || runtime->GetPreferences().GetInt(GameKeys::FIRST_LOAD, 1) == 1;
}

void AdsStaticData::SetFirstLoad(bool firstLoad) {
    if (Engine::Runtime* runtime = Engine::Runtime::Current())
        runtime->GetPreferences().SetInt(GameKeys::FIRST_LOAD, firstLoad ? 1 : 0);
}

void AdsStaticData::BeginNewRun() {
    _adsDisabled = false;
    _disableAdsListeners.clear();
}

}  // namespace Ads
