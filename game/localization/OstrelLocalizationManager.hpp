#pragma once

#include "engine/core/Object.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace OstrelTools {

// The text source the whole game shares. A scene may hold one; otherwise the first call of Instance()
// makes one, on an object named "Auto_OstrelLocalizationManager" in the active scene, reading the
// "Localization" resource in the device's language. That object goes with its scene; after a scene
// change the next call finds or makes a manager again.
class OstrelLocalizationManager : public OstrelTextSource {
public:
    OstrelLocalizationManager() = default;
    OstrelLocalizationManager(const OstrelLocalizationManager& other) = default;

    // The shared source, or nullptr when no runtime is running.
    static OstrelLocalizationManager* Instance();

private:
    static thread_local Engine::Ref<OstrelLocalizationManager> instance;  // one per thread's runtime
};

}  // namespace OstrelTools
