#pragma once

#include "game/consent/PolicyManager.hpp"
#include "game/foundation/SingletonMono.hpp"

namespace Services {
class IAnalytics;
}

namespace Ostrel::Analytics {

// Reports the player's progress to the analytics service: the app-open event once the service's
// start-up check has passed, and one event per won, lost or restarted level, each with a green line in
// the log. The object is kept across scene loads; a copy that a later load of its scene brings is
// removed at once, so the app opens once.
//
// Nothing is sent before the player has accepted the privacy policy: the service starts with the
// first event after the acceptance is stored.
class OstrelFirebaseAnalytics : public SingletonMono<OstrelFirebaseAnalytics> {
public:
    OstrelFirebaseAnalytics() = default;
    OstrelFirebaseAnalytics(const OstrelFirebaseAnalytics& other) = default;

    // The preference the privacy gate sets to 1 when the player accepts the policy.
    static constexpr const char* PrivacyPolicyAcceptedKey = PolicyPopup::PolicyManager::PREFS_KEY;

    void SendLogLevelCompleted(int level);
    void SendLogFailedLevel(int level);
    void SendLogRestartLevel(int level);
    // Starts the service's dependency check; its completion sends the app-open event. Runs once per
    // object, and only after the policy was accepted.
    void ConfigureAlalytics();

    bool IsConfigured() const { return _configured; }

protected:
    void Awake() override;
    void Start() override;

private:
    // The service, when it is installed and the player has accepted the policy (started on first use).
    Services::IAnalytics* Service();
    bool PolicyAccepted() const;
    void Send(const char* logWord, const char* eventWord, int level);

    bool _configured = false;
    bool _duplicate = false;
};

}  // namespace Ostrel::Analytics
