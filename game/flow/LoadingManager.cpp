#include "game/flow/LoadingManager.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"
#include "game/foundation/GameKeys.hpp"
#include "game/ui/LoadingWindow.hpp"

namespace Ostrel::Managers {

namespace {
// The longest a loading window may be set to stay: the player looks at it every level.
constexpr float kMaxLoadSeconds = 30.0f;
}  // namespace

void LoadingManager::DescribeFields(Engine::FieldVisitor& f) {
    f("loadingWindow", loadingWindow);
    f("firstLoadAppTime", firstLoadAppTime, Engine::Range(0.0f, kMaxLoadSeconds));
    f("loadAppTime", loadAppTime, Engine::Range(0.0f, kMaxLoadSeconds));
    f("interstitialLoadTime", interstitialLoadTime, Engine::Range(0.0f, kMaxLoadSeconds));
}

float LoadingManager::GetLoadingDuration() const {
    // The first-load preference stays 1 until a load after installation has finished.
    if (GetRuntime().GetPreferences().GetInt(Data::GameKeys::FIRST_LOAD, 1) == 1) return firstLoadAppTime;
    // Reached once the first-load preference is no longer 1: the first load of this manager takes
    // loadAppTime, later ones interstitialLoadTime.
    if (_firstLoad) return loadAppTime;
    return interstitialLoadTime;
}

void LoadingManager::LoadLevel() {
    const float duration = GetLoadingDuration();
    if (loadingWindow) loadingWindow->StartLoading(duration);
    LoadLevelEvent.Invoke();
    StartRoutine(FinishAfter(duration));
    // Cleared only after the duration was chosen, since GetLoadingDuration reads it.
    _firstLoad = false;
}

Engine::Routine LoadingManager::FinishAfter(float duration) {
    co_await Engine::WaitForSeconds(duration);
    LoadFinishEvent.Invoke();
}

}  // namespace Ostrel::Managers
