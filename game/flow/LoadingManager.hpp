#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"

namespace Ostrel::UI::Loading {
class LoadingWindow;
}

namespace Ostrel::Managers {

// Every level, the first one and every retry, is entered through LoadLevel: the loading screen shows
// for a while, the level-load event goes out at once (the road is built then) and the load-finished
// event after the loading time.
class LoadingManager : public Engine::Component {
public:
    LoadingManager() = default;
    LoadingManager(const LoadingManager& other) = default;

    Engine::Ref<UI::Loading::LoadingWindow> loadingWindow;
    float firstLoadAppTime = 3.0f;      // the first load after installation
    float loadAppTime = 2.0f;           // the first load of every later run
    float interstitialLoadTime = 1.0f;  // every further load of a run

    Engine::Event<> LoadLevelEvent;
    Engine::Event<> LoadFinishEvent;

    void LoadLevel();
    float GetLoadingDuration() const;

    // A new run of the application begins with no load made (what a restart does; tests use it).
    static void BeginNewRun() { _firstLoad = true; }

    void DescribeFields(Engine::FieldVisitor& f) override;

private:
    Engine::Routine FinishAfter(float duration);

    // True until the first load of this run has begun.
    static inline thread_local bool _firstLoad = true;
};

}  // namespace Ostrel::Managers
