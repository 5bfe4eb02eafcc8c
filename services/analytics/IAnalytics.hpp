#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Services {

// What the analytics service's start-up check found: available, or why it is not.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

// The status's name as the game prints it ("UnavailableMissing").
const char* DependencyStatusName(DependencyStatus status);

using ParameterValue = std::variant<std::int64_t, double, std::string>;

struct Parameter {
    std::string name;
    ParameterValue value;
};

// The analytics service, as the game calls it. A phone build implements it over the analytics SDK
// (docs/android.md); the desktop and headless builds use LocalAnalytics. Game code holds this
// interface only. Events may be logged from any thread, before the check has completed too: they
// are kept in order and sent once it has.
class IAnalytics {
public:
    // The service's predefined event for the app coming to the front.
    static constexpr const char* EventAppOpen = "app_open";

    virtual ~IAnalytics() = default;

    // Starts the service's check of its dependencies. `onComplete` runs once, on a thread of the
    // service (not the main thread): it must touch no game state.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onComplete) = 0;

    void LogEvent(std::string_view name) { LogEvent(name, {}); }
    virtual void LogEvent(std::string_view name, const std::vector<Parameter>& parameters) = 0;
};

}  // namespace Services
