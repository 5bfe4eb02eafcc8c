#include "services/PlatformServices.hpp"

#include <memory>

#include "engine/core/Runtime.hpp"
#include "services/analytics/LocalAnalytics.hpp"
#include "services/haptics/PlatformHaptics.hpp"

namespace Services {

void InstallPlatformServices(Engine::Runtime& runtime) {
    runtime.Modules().Install<IHaptics>(std::make_unique<PlatformHaptics>(runtime.GetPlatform()));
    runtime.Modules().Install<IAnalytics>(
        std::make_unique<LocalAnalytics>(LocalAnalytics::Options{.folder = runtime.GetPrivateDataFolder()}));
}

}  // namespace Services
