/*
 * Holds the player in this scene until an acceptance is stored, then moves on to another scene of
 * the build. Awake tries to leave at once; without a stored acceptance that does nothing, and
 * Start shows the view and hooks its accept callback. The callback stores the answer and takes the
 * same path out as Awake. Update follows the window's shape and quits on the back key.
 */
#include "game/consent/PolicyManager.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/localization/OstrelTextSource.hpp"

namespace PolicyPopup {

void PolicyManager::DescribeFields(Engine::FieldVisitor& f) {
    f("textSource", textSource);
    f("view", view);
    f("viewOrientation", viewOrientation);
    f("urlLink", urlLink, Engine::MaxSize(2048));
    f("typeStyle", typeStyle);
    f("showOnIos", showOnIos);
    f("deletePref", deletePref);
    f("styles", styles, Engine::MaxSize(8));
}

bool PolicyManager::IsPolicyAccepted() {
    // The preference is read once and then answered from the cached optional, which the setter
    // keeps in step. A missing entry reads as 0, so not accepted.
    if (!m_isPolicyAccepted)
        m_isPolicyAccepted = GetRuntime().GetPreferences().GetInt(PREFS_KEY, 0) == 1;
    return *m_isPolicyAccepted;
}

void PolicyManager::IsPolicyAccepted(bool value) {
    GetRuntime().GetPreferences().SetInt(PREFS_KEY, value ? 1 : 0);
    m_isPolicyAccepted = value;
}

void PolicyManager::TryLoadNextScene() {
    if (!IsPolicyAccepted())
        return;
    Engine::Runtime& runtime = GetRuntime();
    const int here = runtime.GetActiveSceneIndex();
    const int count = runtime.SceneCountInBuild();
    // With three scenes and the gate at 0, scene 1 loads. With the gate last, at 2, 3 < 3 fails
    // and the loop below picks scene 0.
    if (here + 1 < count) {
        runtime.LoadScene(here + 1);
        return;
    }
    // The game should follow the gate. When the build puts it elsewhere, the player still gets to it;
    // a build of the gate alone has nothing to go on to, and quits rather than keep the player here.
    for (int i = 0; i < count; ++i)
        if (i != here) {
            Engine::Log::Error(
                "POLICY: the build has no scene after the privacy gate (index {}); loading scene {}", here,
                i);
            runtime.LoadScene(i);
            return;
        }
    Engine::Log::Error(
        "POLICY: the build has no scene but the privacy gate; list the game after it in build.json. "
        "Quitting");
    QuitApplication();
}

void PolicyManager::AcceptPolicy() {
    // Must come first: TryLoadNextScene returns without loading while the flag is unset.
    IsPolicyAccepted(true);
    TryLoadNextScene();
}

void PolicyManager::QuitApplication() {
    GetRuntime().Quit();
}

const PolicyViewStyle* PolicyManager::PickStyle() const {
    for (const auto& style : styles)
        if (style && style->typeStyle == typeStyle)
            return style.Get();
    // No style matches the wanted type, so the first non-null entry serves.
    for (const auto& style : styles)
        if (style)
            return style.Get();
    return nullptr;
}

void PolicyManager::Awake() {
    TryLoadNextScene();
}

void PolicyManager::Start() {
    if (!view) {
        Engine::Log::Error("POLICY: \"{}\" has no view to show; set its \"view\"", GetName());
        return;
    }
    const PolicyViewStyle* style = PickStyle();
    if (!style)
        Engine::Log::Warning("POLICY: \"{}\" has no style; the window keeps the look of the scene",
                             GetName());
    ShowForWindow();
    // The callback tests its Ref on each call, so it does nothing once the manager is gone.
    view->OnUserAcceptsPolicy = [self = Engine::Ref<PolicyManager>(this)] {
        if (self)
            self->AcceptPolicy();
    };
}

PolicyViewOrientation PolicyManager::OrientationFor(glm::ivec2 screen, PolicyViewOrientation square) {
    if (screen.x == screen.y)
        return square;
    return screen.x > screen.y ? PolicyViewOrientation::Landscape : PolicyViewOrientation::Portrait;
}

void PolicyManager::ShowForWindow() {
    // Update still calls this every frame after Start has given up for want of a view.
    if (!view)
        return;
    const PolicyViewOrientation wanted = OrientationFor(GetRuntime().GetPlatform().ScreenSize(), viewOrientation);
    // An empty optional equals no layout, so the first call always reaches Init; later ones do so
    // only when the layout changes.
    if (_shown == wanted)
        return;
    _shown = wanted;
    view->Init(wanted, PickStyle(), urlLink, textSource.Get());
}

void PolicyManager::Update() {
    ShowForWindow();
    if (GetRuntime().GetInput().WasBackPressedThisFrame())
        QuitApplication();
}

}  // namespace PolicyPopup
