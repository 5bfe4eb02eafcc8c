#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/ModuleRegistry.hpp"
#include "engine/core/Platform.hpp"
#include "engine/core/Preferences.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Resources.hpp"
#include "engine/core/RoutineScheduler.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"

namespace Engine {

class Camera;

struct RuntimeOptions {
    std::filesystem::path dataFolder = "data";  // designer data (Resources)
    std::filesystem::path privateFolder;        // saves and preferences; empty: nothing is written
    std::uint64_t seed = 0x5EED;
    // The folder is another running game's: its saves and preferences are read, and nothing is ever
    // written, moved or deleted there.
    bool privateFolderReadOnly = false;
};

// What watches or replaces a frame's clock and input: a replay's recorder sees what the platform
// gave, its player gives what was recorded instead. One at a time (Runtime::SetFrameTap).
class FrameTap {
public:
    virtual ~FrameTap() = default;
    // In step 1, once the platform's clock and input have been read and before anything sees them:
    // `frame` is the frame's number (from 1), `realSeconds` the real seconds since the last frame.
    virtual void OnFrameInput(std::uint64_t frame, double& realSeconds, std::vector<InputEvent>& events) = 0;
    // At the very end of the frame, after a scene load it asked for.
    virtual void OnFrameEnd(std::uint64_t frame) = 0;
};

// Points in the frame where engine modules (physics, tweens, UI input) run their own work.
enum class FrameHook {
    Input,          // after this frame's input has been read, before fixed steps
    AfterFixedStep, // after FixedUpdate, once per fixed step: trigger contacts
    AfterUpdate,    // after Update, before routines resume: tweens
    AfterLateUpdate,
};

// The engine: owns the objects, the scenes, the clocks and the frame loop. One runtime is current at
// a time on each thread (the one made last there and still alive); static accessors of the game reach
// it through Current(). Runtimes on different threads share nothing the game changes.
//
// The frame, in order (Frame()):
//   1. clocks advance from the platform clock; input is read (the frame tap, if any, sees both and
//      may replace them); Input hooks run
//   2. Start for components enabled since the last frame
//   3. fixed steps, as many as PlanFixedSteps gives: FixedUpdate, then AfterFixedStep hooks
//   4. Start for components enabled during the fixed steps; Update; AfterUpdate hooks
//   5. routines resume (game and real seconds, next frame, conditions, child routines)
//   6. LateUpdate; AfterLateUpdate hooks
//   7. queued destruction is applied; the platform draws
//   8. end-of-frame routines resume; queued destruction is applied; gathered work runs (RunGathered);
//      a requested scene load happens; the frame tap's end of frame
// Destruction and scene loads requested inside a frame wait for the next of those points; outside a
// frame they happen at once, except that a scene load asked for during a scene load or during the
// lifecycle calls of an object (Awake and OnEnable as it wakes, OnDisable and OnDestroy) waits until
// the outermost of them has finished, so that nothing still being walked is freed. Of several loads
// asked for while one waits, the last one asked wins; a load asked for during a load that waited (or
// during the frame's own load) runs right after it, in turn. An error thrown from a hook is logged and
// the frame goes on (Guarded).
//
// Teardown (~Runtime): routines stop, the objects are freed without lifecycle calls, then the modules
// (Modules()) are torn down, the last made first; see ModuleRegistry for why in that order.
class Runtime {
public:
    using SceneBuilder = std::function<void(Runtime&, Scene&)>;

    explicit Runtime(Platform& platform, RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    Platform& GetPlatform() { return _platform; }
    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    Random& GetRandom() { return _random; }
    Input& GetInput() { return _input; }
    Preferences& GetPreferences() { return _preferences; }
    Resources& GetResources() { return _resources; }
    ComponentRegistry& GetRegistry() { return _registry; }
    RoutineScheduler& GetRoutines() { return _routines; }
    // The engine modules and platform services of this runtime (see ModuleRegistry).
    ModuleRegistry& Modules() { return _modules; }
    const ModuleRegistry& Modules() const { return _modules; }
    const std::filesystem::path& GetPrivateDataFolder() const { return _options.privateFolder; }
    bool IsPrivateFolderReadOnly() const { return _options.privateFolderReadOnly; }

    // --- objects ---
    // A new empty object under `parent`, or at the root of the active scene.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // A copy of `original` and its subtree under `parent` (or at the active scene's root), keeping the
    // original's local placement. The copy's name gets "(Clone)"; references inside the copied subtree
    // point into the copy.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Keeps a root object (and its subtree) alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // The first active object with this name in the running scenes.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Depth first over the running scenes, in build order, then the scene of kept objects.
    void ForEachObject(const std::function<bool(GameObject&)>& visit, bool includeInactive) const;
    // Live objects, templates included.
    std::size_t ObjectCount() const { return _objects.size() - _deadCount - _freedSlots; }

    // --- templates ---
    // A template object: not running, never found by searches, copied with Instantiate.
    GameObject& CreateTemplate(std::string name);
    // A template from data/<name>.json, read once. nullptr (with a logged error) when it cannot be.
    GameObject* LoadTemplate(std::string_view name);

    // --- data assets (see Asset.hpp) ---
    std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& name) const;
    void StoreAsset(std::type_index type, const std::string& name, std::shared_ptr<const void> data);

    // --- scenes ---
    int AddSceneToBuild(std::string name, SceneBuilder builder);
    // A scene made from the scene file data/<file>.json.
    int AddSceneFileToBuild(std::string name, std::string file);
    int SceneCountInBuild() const { return static_cast<int>(_build.size()); }
    // Replaces the running scene (objects kept across loads stay).
    void LoadScene(int buildIndex);
    // Whether the last scene built threw on its data (it then runs with what was built before the error).
    bool SceneBuildFailed() const { return _sceneBuildFailed; }
    Scene& GetActiveScene() { return *_active; }
    int GetActiveSceneIndex() const { return _active ? _active->GetBuildIndex() : -1; }
    Event<Scene&> SceneLoaded;

    // --- the frame ---
    void Frame();
    void RunFrames(int count);
    void AddHook(FrameHook hook, std::function<void()> work);
    // The tap of every later frame (nullptr: none); it must outlive its use or be taken off first.
    void SetFrameTap(FrameTap* tap) { _frameTap = tap; }
    FrameTap* GetFrameTap() const { return _frameTap; }
    bool InFrame() const { return _inFrame; }
    // Work that may be gathered, such as a save that several owners ask for as they wake. Asked for
    // inside a frame, a scene load or the lifecycle calls of an object outside a frame, it waits until
    // that has ended (the frame's end comes before a scene load it asked for; a load's end comes after
    // every object of the new scene has woken) and runs once, however often it was asked for under the
    // same key meanwhile (the first work asked for runs). Otherwise it runs at once. Quit runs whatever
    // still waits, and so does the runtime's teardown.
    void RunGathered(const void* key, std::function<void()> work);
    // True when RunGathered would wait.
    bool GathersWork() const { return _inFrame || _lifecycleDepth > 0; }
    // Sends the quit notification to every object and marks the runtime as finished.
    void Quit();
    bool IsQuitting() const { return _quit; }
    Event<> ApplicationQuitting;

    // --- cameras ---
    // The camera the running scenes are seen from: the last one enabled that still is, or nullptr.
    Camera* GetMainCamera() const { return _cameras.empty() ? nullptr : _cameras.back(); }
    // For Camera's OnEnable and OnDisable.
    void AddCamera(Camera& camera) { _cameras.push_back(&camera); }
    void RemoveCamera(Camera& camera) { std::erase(_cameras, &camera); }

    // --- internal, for GameObject, Component and Transform ---
    void OnAttached(Component& c);
    void OnComponentEnabledChanged(Component& c);
    void OnHierarchyChanged(GameObject& object, Transform* oldParent);
    void RefreshActive(GameObject& object);

private:
    template <class F>
    void Guard(Component& c, const char* hook, F&& f);
    void RunHooks(FrameHook hook);
    void RunPendingStarts();
    void ForgetPendingStart(Component& c);
    void ForgetDeadStarts();
    void CompactPendingStarts();
    template <class F>
    void ForPhase(int phase, F&& call);
    void AddLive(Component& c);
    void RemoveLive(Component& c);
    void CompactLive();
    void Activate(GameObject& object);
    void Deactivate(GameObject& object);
    void DestroyNow(GameObject& object);
    void PrefetchSubtree(const GameObject& object);
    void DestroyNow(Component& component);
    void ApplyDestroyQueue();
    void CollectDead();
    void FreeRecentDead();
    void PerformSceneLoad(int buildIndex);
    void RunGatheredWork();
    void RunPendingSceneLoads();
    class LifecycleScope;
    void UnloadScene(Scene& scene);
    Scene& NewScene(std::string name, int buildIndex, bool running);
    void RemoveRoot(GameObject& object);
    void AddRoot(GameObject& object);
    void SetSceneRecursive(GameObject& object, Scene* scene);
    struct CopiedComponent {
        Component* copy;
        const ComponentRegistry::Entry* entry;
    };
    GameObject& CloneTree(const GameObject& original, Transform* parent, Scene& scene, CopyMap& map,
                          std::vector<CopiedComponent>& copied);
    std::unique_ptr<Component> CopyComponent(const Component& original,
                                             const ComponentRegistry::Entry* entry);
    GameObject& CopyTemplate(const GameObject& original, Transform* parent, const glm::vec3* position,
                             const glm::quat* rotation);
    GameObject& MakeObject(std::unique_ptr<GameObject> object, Scene& scene);
    std::vector<Transform*> TakeScratch();
    void GiveScratch(std::vector<Transform*>&& list);
    void KeepLists(GameObject& dead);

    struct BuildEntry {
        std::string name;
        SceneBuilder builder;
    };

    Platform& _platform;
    RuntimeOptions _options;
    Time _time;
    Random _random;
    Input _input;
    Preferences _preferences;
    Resources _resources;
    ComponentRegistry _registry;
    RoutineScheduler _routines;
    ModuleRegistry _modules;
    Runtime* _previousCurrent = nullptr;

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<std::unique_ptr<Scene>> _scenes;  // running build scenes, in load order
    std::unique_ptr<Scene> _keptScene;
    std::unique_ptr<Scene> _templateScene;
    Scene* _active = nullptr;
    std::vector<BuildEntry> _build;
    std::unordered_map<std::string, GameObject*> _templates;
    std::vector<std::string> _templatesLoading;  // the templates being read, outermost first
    bool _sceneBuildFailed = false;
    std::unordered_map<std::string, std::shared_ptr<const void>> _assets;  // keyed by type and name
    CopyMap _copyMap;                 // working space of CopyTemplate
    std::vector<CopiedComponent> _copied;           // working space of CopyTemplate
    std::vector<std::vector<Transform*>> _scratch;  // see TakeScratch
    // The component and child lists of freed objects, for the next copies (see KeepLists).
    std::vector<std::vector<std::unique_ptr<Component>>> _spareComponentLists;
    std::vector<std::vector<Transform*>> _spareChildLists;

    // Enabled components on active objects, and for each per-frame hook the ones that still take it
    // (FixedUpdate, Update, LateUpdate): a component whose hook is the empty default drops out of that
    // list after its first call, so idle components cost the loop nothing.
    std::vector<Component*> _live;
    std::vector<Component*> _phases[3];
    bool _liveHoles = false;
    int _iterating = 0;
    std::vector<Component*> _pendingStart;  // see ForgetPendingStart
    std::size_t _pendingHoles = 0;          // cleared places in _pendingStart
    bool _pendingDead = false;              // a destroyed component may still have places there
    std::vector<Ref<GameObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;
    bool _hasDead = false;
    std::size_t _deadCount = 0;  // destroyed, not yet freed
    std::size_t _freedSlots = 0;           // empty places in _objects, left by FreeRecentDead
    std::vector<GameObject*> _recentDead;  // destroyed since the last FreeRecentDead or CollectDead
    int _activationSuspended = 0;
    int _pendingSceneLoad = -1;  // the last load asked for while one could not run at once
    int _lifecycleDepth = 0;     // nested scene loads and lifecycle calls under way
    bool _inFrame = false;
    bool _quit = false;
    bool _clockStarted = false;
    FrameTap* _frameTap = nullptr;
    double _lastNow = 0.0;
    std::deque<std::function<void()>> _hooks[4];
    struct GatheredWork {
        const void* key;
        std::function<void()> work;
    };
    std::vector<GatheredWork> _gathered;  // see RunGathered
    std::vector<Camera*> _cameras;  // enabled cameras on active objects, in the order they were enabled
};

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(
        [&](GameObject& o) {
            if constexpr (std::is_same_v<T, GameObject>) {
                found = &o;
            } else {
                found = o.GetComponent<T>();
            }
            return found == nullptr;
        },
        includeInactive);
    return found;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    ForEachObject(
        [&](GameObject& o) {
            o.GetComponents<T>(found);
            return true;
        },
        includeInactive);
    return found;
}

}  // namespace Engine
