/*
 * Sends level results and the app-open event to the analytics service, each path gated by the
 * stored policy acceptance. Awake settles which object is kept, and a duplicate sends nothing even
 * while it still exists. Start tries to begin the service's check and every event tries again
 * through Service, so an acceptance given during the run takes effect at the next event.
 */
#include "game/analytics/OstrelFirebaseAnalytics.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Runtime.hpp"
#include "services/analytics/IAnalytics.hpp"

namespace Ostrel::Analytics {

void OstrelFirebaseAnalytics::Awake() {
    Engine::Runtime& runtime = GetRuntime();
    for (OstrelFirebaseAnalytics* other : runtime.FindObjectsOfType<OstrelFirebaseAnalytics>(true)) {
        // An object already marked does not count as the kept one. If two wake together, the first
        // marks itself and gives way, and the second skips it and stays.
        if (other != this && !other->_duplicate) {
            // The kept one goes on; this copy came with a later load of the scene.
            _duplicate = true;
            runtime.Destroy(GetGameObject());
            return;
        }
    }
    runtime.DontDestroyOnLoad(GetGameObject());
}

void OstrelFirebaseAnalytics::Start() {
    if (!_duplicate && PolicyAccepted())
        ConfigureAlalytics();
}

bool OstrelFirebaseAnalytics::PolicyAccepted() const {
    return GetRuntime().GetPreferences().GetInt(PrivacyPolicyAcceptedKey, 0) == 1;
}

void OstrelFirebaseAnalytics::ConfigureAlalytics() {
    if (_configured || _duplicate || !PolicyAccepted())
        return;
    Services::IAnalytics* analytics = GetRuntime().Modules().Find<Services::IAnalytics>();
    if (!analytics)
        return;
    // Set only once a service is found, so a call made before one is installed leaves a later call
    // free to try again.
    _configured = true;
    // Runs on the service's thread: it only logs and sends, and touches no game state.
    analytics->CheckAndFixDependenciesAsync([analytics](Services::DependencyStatus status) {
        if (status == Services::DependencyStatus::Available)
            analytics->LogEvent(Services::IAnalytics::EventAppOpen);
        else
            Engine::Log::Error("Could not resolve all Firebase dependencies: {}",
                               Services::DependencyStatusName(status));
    });
}

Services::IAnalytics* OstrelFirebaseAnalytics::Service() {
    if (_duplicate || !PolicyAccepted())
        return nullptr;
    ConfigureAlalytics();
    return GetRuntime().Modules().Find<Services::IAnalytics>();
}

void OstrelFirebaseAnalytics::Send(const char* logWord, const char* eventWord, int level) {
    Services::IAnalytics* analytics = Service();
    if (!analytics)
        return;
    Engine::Log::Info("<color=green>[Analytic]_{}_{}</color>", logWord, level);
    // For level 7, a restart is logged with RestartLevel_7 and sent as the event Restart_7.
    analytics->LogEvent(std::string(eventWord) + "_" + std::to_string(level));
}

void OstrelFirebaseAnalytics::SendLogLevelCompleted(int level) {
    Send("CompleteLevel", "CompleteLevel", level);
}

void OstrelFirebaseAnalytics::SendLogFailedLevel(int level) {
    Send("Defeat", "Defeat", level);
}

// The log says "RestartLevel" where the event's name says "Restart".
void OstrelFirebaseAnalytics::SendLogRestartLevel(int level) {
    Send("RestartLevel", "Restart", level);
}

}  // namespace Ostrel::Analytics
