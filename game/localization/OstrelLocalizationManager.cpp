/*
 * Finds or makes the shared text source: the remembered one is tried first, then one in the scene,
 * and a new object is made last.
 */
#include "game/localization/OstrelLocalizationManager.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Runtime.hpp"

namespace OstrelTools {

thread_local Engine::Ref<OstrelLocalizationManager> OstrelLocalizationManager::instance;

OstrelLocalizationManager* OstrelLocalizationManager::Instance() {
    if (OstrelLocalizationManager* live = instance.Get())
        return live;
    Engine::Runtime* runtime = Engine::Runtime::Current();
    if (!runtime)
        return nullptr;
    instance = runtime->FindObjectOfType<OstrelLocalizationManager>();
    if (OstrelLocalizationManager* found = instance.Get())
        return found;

    Engine::GameObject& holder = runtime->CreateObject("Auto_OstrelLocalizationManager");
    auto& manager = holder.AddComponent<OstrelLocalizationManager>();
    instance = &manager;
    // Both settings must be in place before Init, which picks the language and reads the resource
    // by them; a later Init(false) would not read again.
    manager.resource = "Localization";
    manager.runtimeLanguageDefinition = true;
    manager.Init(false);
    return &manager;
}

}  // namespace OstrelTools
