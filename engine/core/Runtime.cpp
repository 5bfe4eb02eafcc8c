#include "engine/core/Runtime.hpp"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/core/Fields.hpp"
#include "engine/core/FileUtil.hpp"
#include "engine/core/Guarded.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneLoader.hpp"
#include "engine/core/TypeName.hpp"

namespace Engine {

namespace {
// Each thread has its own current runtime: the balancing tool plays one career per thread.
thread_local Runtime* g_current = nullptr;

// Templates holding copies of templates nest at most this deep.
constexpr std::size_t kTemplateNesting = 8;

// Objects destroyed outside a frame are freed this many at a time (see FreeRecentDead).
constexpr std::size_t kFreeBatch = 64;

// Collects the field slots of a component, for copying components that cannot be copy-constructed.
class SlotCollector final : public FieldVisitor {
public:
    void Visit(const char*, FieldSlot& slot) override { slots.push_back(slot.Clone()); }
    std::vector<std::unique_ptr<FieldSlot>> slots;
};

class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const CopyMap& map) : _map(map) {}
    void Visit(const char*, FieldSlot& slot) override { slot.Remap(_map); }

private:
    const CopyMap& _map;
};
}  // namespace

Runtime::Runtime(Platform& platform, RuntimeOptions options)
    : _platform(platform), _options(std::move(options)), _random(_options.seed), _resources(_options.dataFolder),
      _routines(_time) {
    _previousCurrent = g_current;
    g_current = this;
    if (!_options.privateFolder.empty()) {
        std::string error;
        if (!PreparePrivateFolder(_options.privateFolder, &error)) {
            // A folder that cannot be reached (a file in its place, a name too long, no permission on
            // the way) or that is not the user's own: the run goes on and keeps everything in memory.
            Log::Error("ENGINE: {}; this run saves nothing", error);
            _options.privateFolder.clear();
        } else {
            _preferences.Open(_options.privateFolder, _options.privateFolderReadOnly);
        }
    }
    _keptScene = std::make_unique<Scene>("DontDestroyOnLoad", -1, true);
    _templateScene = std::make_unique<Scene>("Templates", -1, false);
    _active = &NewScene("Untitled", -1, true);
}

Runtime::~Runtime() {
    RunGatheredWork();  // a save asked for during the last load or frame is still written
    _routines.Clear();
    // Objects are torn down without lifecycle calls: the game has already had its quit notification.
    _live.clear();
    for (auto& list : _phases) list.clear();
    _pendingStart.clear();
    _objects.clear();
    // After the objects: their destructors may still speak to a module (a collider leaving its world).
    _modules.Clear();
    if (g_current == this) g_current = _previousCurrent;
}

Runtime* Runtime::Current() { return g_current; }

// ---------------------------------------------------------------- lifecycle

// Held while a scene load or lifecycle calls run outside a frame: a scene load asked for meanwhile
// waits until the outermost scope ends, instead of freeing objects that are still being walked.
class Runtime::LifecycleScope {
public:
    explicit LifecycleScope(Runtime& runtime) : _runtime(runtime) { ++_runtime._lifecycleDepth; }
    ~LifecycleScope() {
        if (--_runtime._lifecycleDepth == 0 && !_runtime._inFrame) {
            _runtime.RunGatheredWork();
            _runtime.RunPendingSceneLoads();
        }
    }
    LifecycleScope(const LifecycleScope&) = delete;
    LifecycleScope& operator=(const LifecycleScope&) = delete;

private:
    Runtime& _runtime;
};

template <class F>
void Runtime::Guard(Component& c, const char* hook, F&& f) {
    Guarded(
        "ENGINE",
        [&] { return fmt::format("{} of {} on \"{}\"", hook, RuntimeTypeName(typeid(c)), c.GetName()); },
        std::forward<F>(f));
}

void Runtime::AddLive(Component& c) {
    if (c._live) return;
    c._live = true;
    c._liveIndex = static_cast<std::uint32_t>(_live.size());
    _live.push_back(&c);
    for (int p = 0; p < 3; ++p) {
        if (!(c._hooks & (1u << p))) continue;
        c._inPhase |= static_cast<std::uint8_t>(1u << p);
        c._phaseIndex[p] = static_cast<std::uint32_t>(_phases[p].size());
        _phases[p].push_back(&c);
    }
    if (!c._started) {
        ++c._pendingStarts;
        c._pendingIndex = static_cast<std::uint32_t>(_pendingStart.size());
        _pendingStart.push_back(&c);
    }
}

void Runtime::RemoveLive(Component& c) {
    if (!c._live) return;
    c._live = false;
    _live[c._liveIndex] = nullptr;
    for (int p = 0; p < 3; ++p)
        if (c._inPhase & (1u << p)) _phases[p][c._phaseIndex[p]] = nullptr;
    c._inPhase = 0;
    _liveHoles = true;
}

void Runtime::CompactLive() {
    if (!_liveHoles || _iterating > 0) return;
    std::size_t w = 0;
    for (Component* c : _live) {
        if (!c) continue;
        c->_liveIndex = static_cast<std::uint32_t>(w);
        _live[w++] = c;
    }
    _live.resize(w);
    for (int p = 0; p < 3; ++p) {
        auto& list = _phases[p];
        w = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->_phaseIndex[p] = static_cast<std::uint32_t>(w);
            list[w++] = c;
        }
        list.resize(w);
    }
    _liveHoles = false;
}

void Runtime::Activate(GameObject& object) {
    LifecycleScope scope(*this);
    object._activeInHierarchy = true;
    // Components attached during these calls are handled by OnAttached; the index loop sees them too
    // but their flags say they are done.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        if (!object._activeInHierarchy) return;  // a hook switched the object off again
        Component& c = *object._components[i];
        if (c._destroyQueued || !c.IsAlive()) continue;
        if (!c._awoken) {
            c._awoken = true;
            Guard(c, "Awake", [&] { c.Awake(); });
        }
        if (object._activeInHierarchy && c._enabled && !c._live) {
            AddLive(c);
            Guard(c, "OnEnable", [&] { c.OnEnable(); });
        }
    }
    if (object._transform._children.empty()) return;
    std::vector<Transform*> children = TakeScratch();  // hooks may re-parent
    children.assign(object._transform._children.begin(), object._transform._children.end());
    for (Transform* child : children) RefreshActive(child->GetGameObject());
    GiveScratch(std::move(children));
}

void Runtime::Deactivate(GameObject& object) {
    LifecycleScope scope(*this);
    object._activeInHierarchy = false;
    // The components are read one after the other below; asking for all of them at once lets their
    // memory (cold by the time a level is cleared) arrive together.
    for (const auto& c : object._components) __builtin_prefetch(c.get());
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (c._routineCount > 0) _routines.StopAllOf(c);
        if (c._live) {
            RemoveLive(c);
            Guard(c, "OnDisable", [&] { c.OnDisable(); });
        }
    }
    if (object._transform._children.empty()) return;
    std::vector<Transform*> children = TakeScratch();  // hooks may re-parent
    children.assign(object._transform._children.begin(), object._transform._children.end());
    for (Transform* child : children) RefreshActive(child->GetGameObject());
    GiveScratch(std::move(children));
}

void Runtime::RefreshActive(GameObject& object) {
    if (_activationSuspended > 0) return;
    const Transform* parent = object._transform._parent;
    const bool should = object._activeSelf && !object._destroyQueued &&
                        (parent ? parent->GetGameObject()._activeInHierarchy
                                : (object._scene && object._scene->IsRunning()));
    if (should == object._activeInHierarchy) return;
    if (should)
        Activate(object);
    else
        Deactivate(object);
}

void Runtime::OnAttached(Component& c) {
    GameObject& o = c.GetGameObject();
    if (!o._activeInHierarchy) return;
    LifecycleScope scope(*this);
    c._awoken = true;
    Guard(c, "Awake", [&] { c.Awake(); });
    if (o._activeInHierarchy && c._enabled && c.IsAlive()) {
        AddLive(c);
        Guard(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

void Runtime::OnComponentEnabledChanged(Component& c) {
    GameObject& o = c.GetGameObject();
    if (!o._activeInHierarchy || c._destroyQueued) return;
    LifecycleScope scope(*this);
    if (c._enabled && !c._live) {
        if (!c._awoken) {
            c._awoken = true;
            Guard(c, "Awake", [&] { c.Awake(); });
        }
        AddLive(c);
        Guard(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!c._enabled && c._live) {
        RemoveLive(c);
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Runtime::RunPendingStarts() {
    // By index: components enabled by a Start join the end of the list and start in this same pass,
    // after everyone who was waiting before them.
    for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
        Component* c = _pendingStart[i];
        if (!c) continue;
        --c->_pendingStarts;
        if (!c->IsAlive() || c->_started || !c->_live) continue;
        c->_started = true;
        Guard(*c, "Start", [&] { c->Start(); });
    }
    _pendingStart.clear();
    _pendingHoles = 0;
}

// The list of components waiting for Start holds plain pointers: a destroyed component's places are
// cleared before it can be freed. Its place is known when it has one (the common case); a component
// that was enabled again before its Start may have several, and those are found by ForgetDeadStarts.
void Runtime::ForgetPendingStart(Component& c) {
    if (c._pendingStarts == 0) return;
    if (c._pendingStarts == 1) {
        _pendingStart[c._pendingIndex] = nullptr;
        c._pendingStarts = 0;
        ++_pendingHoles;
    } else {
        _pendingDead = true;
    }
}

void Runtime::ForgetDeadStarts() {
    if (!_pendingDead) return;
    for (Component*& c : _pendingStart)
        if (c && !c->IsAlive()) {
            --c->_pendingStarts;
            c = nullptr;
            ++_pendingHoles;
        }
    _pendingDead = false;
}

// Outside frames the list is only emptied by the next frame: a level rebuilt outside one would grow
// it by its whole size each time. Closed up once it is more holes than entries.
void Runtime::CompactPendingStarts() {
    if (_pendingHoles * 2 <= _pendingStart.size()) return;
    std::size_t w = 0;
    for (Component* c : _pendingStart) {
        if (!c) continue;
        c->_pendingIndex = static_cast<std::uint32_t>(w);
        _pendingStart[w++] = c;
    }
    _pendingStart.resize(w);
    _pendingHoles = 0;
}

template <class F>
void Runtime::ForPhase(int phase, F&& call) {
    ++_iterating;
    auto& list = _phases[phase];
    const auto bit = static_cast<std::uint8_t>(1u << phase);
    const std::size_t count = list.size();  // components enabled meanwhile wait for the next frame
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c || !c->_started) continue;
        call(*c);
        // The empty default ran: the component does not take this hook.
        if (!(c->_hooks & bit) && (c->_inPhase & bit) && list[i] == c) {
            list[i] = nullptr;
            c->_inPhase = static_cast<std::uint8_t>(c->_inPhase & ~bit);
            _liveHoles = true;
        }
    }
    --_iterating;
}

// ---------------------------------------------------------------- objects

// Lists of transforms for walks that call hooks, kept between walks; a nested walk takes its own.
std::vector<Transform*> Runtime::TakeScratch() {
    if (_scratch.empty()) return {};
    std::vector<Transform*> list = std::move(_scratch.back());
    _scratch.pop_back();
    list.clear();
    return list;
}

void Runtime::GiveScratch(std::vector<Transform*>&& list) { _scratch.push_back(std::move(list)); }

// A dead object's lists keep their memory for the objects of the next copies: a level frees and copies
// hundreds in a row. Its components go first, as they would in its own destructor.
void Runtime::KeepLists(GameObject& dead) {
    constexpr std::size_t kMaxSpare = 4096;
    dead._components.clear();
    if (dead._components.capacity() > 0 && _spareComponentLists.size() < kMaxSpare)
        _spareComponentLists.push_back(std::move(dead._components));
    dead._transform._children.clear();
    if (dead._transform._children.capacity() > 0 && _spareChildLists.size() < kMaxSpare)
        _spareChildLists.push_back(std::move(dead._transform._children));
}

Scene& Runtime::NewScene(std::string name, int buildIndex, bool running) {
    _scenes.push_back(std::make_unique<Scene>(std::move(name), buildIndex, running));
    return *_scenes.back();
}

GameObject& Runtime::MakeObject(std::unique_ptr<GameObject> object, Scene& scene) {
    _objects.push_back(std::move(object));
    GameObject& o = *_objects.back();
    o._slot = static_cast<std::uint32_t>(_objects.size() - 1);
    o._scene = &scene;
    return o;
}

void Runtime::AddRoot(GameObject& object) {
    if (object._scene) object._scene->_roots.push_back(&object);
}

void Runtime::RemoveRoot(GameObject& object) {
    if (!object._scene) return;
    auto& roots = object._scene->_roots;
    roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
}

void Runtime::SetSceneRecursive(GameObject& object, Scene* scene) {
    object._scene = scene;
    for (Transform* child : object._transform._children) SetSceneRecursive(child->GetGameObject(), scene);
}

GameObject& Runtime::CreateObject(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->GetGameObject()._scene : *_active;
    GameObject& o = MakeObject(std::make_unique<GameObject>(*this, std::move(name)), scene);
    if (parent) {
        o._transform._parent = parent;
        parent->_children.push_back(&o._transform);
    } else {
        AddRoot(o);
    }
    RefreshActive(o);
    return o;
}

GameObject& Runtime::CreateTemplate(std::string name) {
    GameObject& o = MakeObject(std::make_unique<GameObject>(*this, std::move(name)), *_templateScene);
    AddRoot(o);
    return o;
}

void Runtime::OnHierarchyChanged(GameObject& object, Transform* oldParent) {
    Transform* parent = object._transform._parent;
    if (!oldParent) RemoveRoot(object);
    Scene* scene = parent ? parent->GetGameObject()._scene : object._scene;
    if (scene != object._scene) SetSceneRecursive(object, scene);
    if (!parent) AddRoot(object);
    RefreshActive(object);
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    if (object._transform._parent) {
        Log::Warning("ENGINE: DontDestroyOnLoad only works for root objects; \"{}\" has a parent", object.GetName());
        return;
    }
    if (object._scene == _keptScene.get() || object._scene == _templateScene.get()) return;
    RemoveRoot(object);
    SetSceneRecursive(object, _keptScene.get());
    AddRoot(object);
    RefreshActive(object);
}

std::unique_ptr<Component> Runtime::CopyComponent(const Component& original,
                                                  const ComponentRegistry::Entry* entry) {
    if (!entry) {
        Log::Error("ENGINE: cannot copy component \"{}\" of \"{}\": its type is not registered", original.GetName(),
                   original.GetGameObject().GetName());
        return nullptr;
    }
    if (entry->copy) return entry->copy(original);
    if (!entry->create) {
        Log::Error("ENGINE: cannot copy component of \"{}\": type {} can neither be copied nor made empty",
                   original.GetGameObject().GetName(), entry->name);
        return nullptr;
    }
    auto copy = entry->create();
    SlotCollector from, to;
    const_cast<Component&>(original).DescribeFields(from);
    copy->DescribeFields(to);
    for (std::size_t i = 0; i < std::min(from.slots.size(), to.slots.size()); ++i)
        to.slots[i]->CopyFrom(*from.slots[i]);
    copy->_enabled = original._enabled;
    return copy;
}

GameObject& Runtime::CloneTree(const GameObject& original, Transform* parent, Scene& scene, CopyMap& map,
                               std::vector<CopiedComponent>& copied) {
    GameObject& o = MakeObject(std::make_unique<GameObject>(*this, original._name, original._tag), scene);
    o._activeSelf = original._activeSelf;
    o._transform._localPosition = original._transform._localPosition;
    o._transform._localRotation = original._transform._localRotation;
    o._transform._localScale = original._transform._localScale;
    map.Add(&original, &o);
    map.Add(&original._transform, &o._transform);
    if (parent) {
        o._transform._parent = parent;
        parent->_children.push_back(&o._transform);
    } else {
        AddRoot(o);
    }
    if (!original._components.empty() && !_spareComponentLists.empty()) {
        o._components = std::move(_spareComponentLists.back());
        _spareComponentLists.pop_back();
    }
    if (!original._transform._children.empty() && !_spareChildLists.empty()) {
        o._transform._children = std::move(_spareChildLists.back());
        _spareChildLists.pop_back();
    }
    o._components.reserve(original._components.size());
    o._transform._children.reserve(original._transform._children.size());
    for (const auto& c : original._components) {
        if (!c->IsAlive()) continue;
        const Component& source = *c;
        const ComponentRegistry::Entry* entry = _registry.Find(typeid(source));
        auto copy = CopyComponent(*c, entry);
        if (!copy) continue;
        copy->_gameObject = &o;
        map.Add(c.get(), copy.get());
        copied.push_back({copy.get(), entry});
        o._components.push_back(std::move(copy));
    }
    for (Transform* child : original._transform._children)
        CloneTree(child->GetGameObject(), &o._transform, scene, map, copied);
    return o;
}

GameObject& Runtime::CopyTemplate(const GameObject& original, Transform* parent, const glm::vec3* position,
                                  const glm::quat* rotation) {
    Scene& scene = parent ? *parent->GetGameObject()._scene : *_active;
    // Kept between copies: a level copies hundreds of templates in a row.
    _copyMap.clear();
    _copied.clear();
    ++_activationSuspended;
    GameObject& root = CloneTree(original, parent, scene, _copyMap, _copied);
    root._name += "(Clone)";
    RemapVisitor remap(_copyMap);
    for (const auto& [c, entry] : _copied) {
        // A type's fields are the same on every component of it: whether any may refer to an object
        // is found once.
        if (entry->holdsReferences < 0) {
            Component* probed = c;
            const bool holds =
                Detail::RecordHoldsReferences([probed](FieldVisitor& f) { probed->DescribeFields(f); });
            entry->holdsReferences = holds ? 1 : 0;
        }
        if (entry->holdsReferences > 0) c->DescribeFields(remap);
    }
    // Placed before it wakes, so that Awake sees the final placement.
    if (position) root._transform.SetPosition(*position);
    if (rotation) root._transform.SetRotation(*rotation);
    --_activationSuspended;
    RefreshActive(root);
    return root;
}

GameObject& Runtime::Instantiate(const GameObject& original, Transform* parent) {
    return CopyTemplate(original, parent, nullptr, nullptr);
}

GameObject& Runtime::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                 Transform* parent) {
    return CopyTemplate(original, parent, &position, &rotation);
}

void Runtime::Destroy(GameObject& object) {
    if (object._destroyQueued || !object.IsAlive()) return;
    if (!_inFrame) {
        DestroyNow(object);
        // Freed a few dozen at a time while their memory is still warm, with no hook running that
        // could still hold them.
        if (_recentDead.size() >= kFreeBatch && _iterating == 0 && _lifecycleDepth == 0) FreeRecentDead();
        // The list of objects is tidied in batches: doing it after every single destruction would make
        // clearing a level cost the square of its object count.
        const std::size_t gone = _deadCount + _freedSlots;
        if (gone > 64 && gone * 2 > _objects.size()) {
            CollectDead();
            // The lists of live components and of those waiting for Start are only tidied in frames;
            // a level rebuilt outside one would otherwise grow them by its whole size each time.
            CompactLive();
            CompactPendingStarts();
        }
        return;
    }
    object._destroyQueued = true;
    _destroyObjects.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component._destroyQueued || !component.IsAlive()) return;
    if (dynamic_cast<Transform*>(&component)) {
        Log::Warning("ENGINE: a transform cannot be destroyed on its own; destroy \"{}\" instead",
                     component.GetGameObject().GetName());
        return;
    }
    if (!_inFrame) {
        DestroyNow(component);
        return;
    }
    component._destroyQueued = true;
    _destroyComponents.emplace_back(&component);
}

void Runtime::DestroyNow(Component& c) {
    LifecycleScope scope(*this);
    GameObject& o = c.GetGameObject();
    _routines.StopAllOf(c);
    if (c._live) {
        RemoveLive(c);
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c._awoken) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.MarkDestroyed();
    ForgetPendingStart(c);
    auto& list = o._components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it == list.end()) return;
    if (_iterating > 0 || _inFrame) {
        // Someone may still be inside a hook of this component; it is freed at the next collection.
        o._deadComponents = true;
        return;
    }
    ForgetDeadStarts();
    list.erase(it);
}

// Asks for the memory of a subtree about to be destroyed all at once: a level's objects are cold by
// the time it is cleared, and reading them one after the other waits for each in turn. Only reads.
void Runtime::PrefetchSubtree(const GameObject& object) {
    std::vector<Transform*> subtree = TakeScratch();
    subtree.push_back(const_cast<Transform*>(&object._transform));
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        const GameObject& o = subtree[i]->GetGameObject();
        __builtin_prefetch(&o);
        __builtin_prefetch(o._components.data());
        for (Transform* child : subtree[i]->_children) {
            __builtin_prefetch(child);
            subtree.push_back(child);
        }
    }
    for (const Transform* t : subtree)
        for (const auto& c : t->GetGameObject()._components) __builtin_prefetch(c.get());
    GiveScratch(std::move(subtree));
}

void Runtime::DestroyNow(GameObject& object) {
    if (!object.IsAlive()) return;
    LifecycleScope scope(*this);
    PrefetchSubtree(object);
    if (object._activeInHierarchy) {
        object._destroyQueued = true;  // keeps RefreshActive from waking it again
        Deactivate(object);
    }
    // Destroy the subtree, children first being detached from this object by freeing them all at once.
    std::vector<Transform*> subtree = TakeScratch();
    subtree.push_back(&object._transform);
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->_children) subtree.push_back(child);
    for (Transform* t : subtree) {
        GameObject* o = &t->GetGameObject();
        for (auto& c : o->_components) {
            if (c->_routineCount > 0) _routines.StopAllOf(*c);
            if (c->_live) RemoveLive(*c);
            if (c->_awoken && c->IsAlive()) Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
            c->MarkDestroyed();
            ForgetPendingStart(*c);
        }
        o->_transform.MarkDestroyed();
        if (o->IsAlive()) _recentDead.push_back(o);
        o->MarkDestroyed();
    }
    _deadCount += subtree.size();
    GiveScratch(std::move(subtree));
    if (Transform* parent = object._transform._parent) {
        auto& siblings = parent->_children;
        // A transform is among its parent's children once: one search and one block move (a level's
        // objects are destroyed first to last, so the search ends at once).
        if (auto it = std::find(siblings.begin(), siblings.end(), &object._transform); it != siblings.end())
            siblings.erase(it);
        object._transform._parent = nullptr;
        object._transform.ForgetWorld();
    } else {
        RemoveRoot(object);
    }
    _hasDead = true;
}

void Runtime::CollectDead() {
    if (!_hasDead || _iterating > 0) return;
    ForgetDeadStarts();
    // The survivors keep their order. Objects a few places ahead are asked for early: a level's worth of
    // them is cold by the time it is cleared.
    constexpr std::size_t kAhead = 8;
    const std::size_t count = _objects.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) __builtin_prefetch(_objects[i + kAhead].get());
        std::unique_ptr<GameObject>& o = _objects[i];
        if (!o) continue;  // freed by FreeRecentDead
        if (!o->IsAlive()) {
            KeepLists(*o);
            o.reset();
            continue;
        }
        if (o->_deadComponents) {
            std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); });
            o->_deadComponents = false;
        }
        if (kept != i) {
            _objects[kept] = std::move(o);
            _objects[kept]->_slot = static_cast<std::uint32_t>(kept);
        }
        ++kept;
    }
    _objects.resize(kept);
    _deadCount = 0;
    _freedSlots = 0;
    _recentDead.clear();
    _hasDead = false;
}

// Frees the objects destroyed since the last time, leaving their places in the list of objects empty
// for CollectDead. Only outside frames, hooks and walks, where nothing can still be holding them.
void Runtime::FreeRecentDead() {
    ForgetDeadStarts();
    for (GameObject* o : _recentDead) {
        const std::uint32_t slot = o->_slot;
        KeepLists(*o);
        _objects[slot].reset();
    }
    _deadCount -= _recentDead.size();
    _freedSlots += _recentDead.size();
    _recentDead.clear();
}

void Runtime::ApplyDestroyQueue() {
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        auto components = std::move(_destroyComponents);
        _destroyComponents.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get()) {
                DestroyNow(*c);
                _hasDead = true;
            }
        auto objects = std::move(_destroyObjects);
        _destroyObjects.clear();
        for (auto& ref : objects)
            if (GameObject* o = ref.Get()) DestroyNow(*o);
    }
    CompactLive();
    CollectDead();
}

GameObject* Runtime::Find(std::string_view name, bool includeInactive) const {
    GameObject* found = nullptr;
    ForEachObject(
        [&](GameObject& o) {
            if (o._name == name) found = &o;
            return found == nullptr;
        },
        includeInactive);
    return found;
}

void Runtime::ForEachObject(const std::function<bool(GameObject&)>& visit, bool includeInactive) const {
    std::vector<GameObject*> stack;
    auto walk = [&](const Scene& scene) {
        if (!scene.IsRunning()) return true;
        for (auto it = scene._roots.rbegin(); it != scene._roots.rend(); ++it) stack.push_back(*it);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->IsAlive() || o->_destroyQueued) continue;
            if (!includeInactive && !o->_activeInHierarchy) continue;
            if (!visit(*o)) return false;
            const auto& children = o->_transform._children;
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetGameObject());
        }
        return true;
    };
    for (const auto& scene : _scenes)
        if (!walk(*scene)) return;
    walk(*_keptScene);
}

GameObject* Runtime::LoadTemplate(std::string_view name) {
    const std::string key(name);
    if (auto it = _templates.find(key); it != _templates.end() && it->second->IsAlive()) return it->second;
    auto file = _resources.Find(name, ".json");
    if (!file) {
        Log::Error("TEMPLATES: no template \"{}\" ({}{}.json does not exist)", name,
                   (_resources.Root() / "").string(), name);
        return nullptr;
    }
    // A template that holds a copy of itself, directly, through another template or through a template
    // field, would be read forever; templates nest as deep as included files do.
    std::string chain;
    for (const std::string& outer : _templatesLoading) chain += outer + " -> ";
    chain += key;
    if (std::find(_templatesLoading.begin(), _templatesLoading.end(), key) != _templatesLoading.end()) {
        Log::Error("TEMPLATES: {}: the template \"{}\" holds a copy of itself ({})", file->string(), name, chain);
        return nullptr;
    }
    if (_templatesLoading.size() >= kTemplateNesting) {
        Log::Error("TEMPLATES: {}: templates nest too deep ({})", file->string(), chain);
        return nullptr;
    }
    _templatesLoading.push_back(key);
    struct Done {
        std::vector<std::string>& loading;
        ~Done() { loading.pop_back(); }
    } done{_templatesLoading};
    try {
        GameObject& t = SceneLoader::LoadTemplate(*this, *file);
        _templates[key] = &t;
        return &t;
    } catch (const SceneLoadError& e) {
        Log::Error("TEMPLATES: {}", e.what());
        return nullptr;
    }
}

std::shared_ptr<const void> Runtime::FindAsset(std::type_index type, const std::string& name) const {
    auto it = _assets.find(std::string(type.name()) + '|' + name);
    return it == _assets.end() ? nullptr : it->second;
}

void Runtime::StoreAsset(std::type_index type, const std::string& name, std::shared_ptr<const void> data) {
    _assets[std::string(type.name()) + '|' + name] = std::move(data);
}

// ---------------------------------------------------------------- scenes

int Runtime::AddSceneToBuild(std::string name, SceneBuilder builder) {
    _build.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(_build.size()) - 1;
}

int Runtime::AddSceneFileToBuild(std::string name, std::string file) {
    return AddSceneToBuild(std::move(name), [file = std::move(file)](Runtime& rt, Scene& scene) {
        auto path = rt.GetResources().Find(file, ".json");
        if (!path)
            throw SceneLoadError("scene file " + (rt.GetResources().Root() / (file + ".json")).string() +
                                 " does not exist");
        SceneLoader::LoadScene(rt, scene, *path);
    });
}

void Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        Log::Error("ENGINE: the scene with build index {} cannot be loaded: the build has {} scene(s)", buildIndex,
                   SceneCountInBuild());
        return;
    }
    _pendingSceneLoad = buildIndex;
    // Inside a frame the load waits for the frame's end; during another load or lifecycle calls, for
    // their end (see the frame order at the top of the class).
    if (_inFrame || _lifecycleDepth > 0) return;
    RunPendingSceneLoads();
}

void Runtime::RunPendingSceneLoads() {
    // Counts as a lifecycle scope for the whole loop: a load asked for during one of these loads (from
    // Awake, say) joins the loop instead of starting inside the one that is running.
    ++_lifecycleDepth;
    while (_pendingSceneLoad >= 0) PerformSceneLoad(std::exchange(_pendingSceneLoad, -1));
    --_lifecycleDepth;
    if (_lifecycleDepth == 0 && !_inFrame) RunGatheredWork();
}

void Runtime::RunGathered(const void* key, std::function<void()> work) {
    if (!GathersWork()) {
        Guarded(
            "ENGINE", [] { return std::string("gathered work"); }, work);
        return;
    }
    for (const GatheredWork& w : _gathered)
        if (w.key == key) return;
    _gathered.push_back({key, std::move(work)});
}

void Runtime::RunGatheredWork() {
    // Work that asks for more work while it runs gets it in the next round.
    while (!_gathered.empty()) {
        auto batch = std::move(_gathered);
        _gathered.clear();
        for (GatheredWork& w : batch)
            Guarded(
                "ENGINE", [] { return std::string("gathered work"); }, w.work);
    }
}

void Runtime::UnloadScene(Scene& scene) {
    const auto roots = scene._roots;
    for (GameObject* o : roots) DestroyNow(*o);
}

// Only from RunPendingSceneLoads, which keeps loads asked for during this one waiting.
void Runtime::PerformSceneLoad(int buildIndex) {
    for (auto& scene : _scenes) UnloadScene(*scene);
    CompactLive();
    CollectDead();
    _scenes.clear();
    const BuildEntry& entry = _build[static_cast<std::size_t>(buildIndex)];
    Scene& scene = NewScene(entry.name, buildIndex, true);
    _active = &scene;
    // Every object of the scene exists, with its fields filled, before the first Awake.
    ++_activationSuspended;
    _sceneBuildFailed = false;
    try {
        entry.builder(*this, scene);
    } catch (const std::bad_alloc&) {
        throw;  // not a fault of the scene's data: the program stops (see Guarded)
    } catch (const std::exception& e) {
        Log::Error("ENGINE: scene \"{}\" could not be built: {}", entry.name, e.what());
        _sceneBuildFailed = true;
    }
    --_activationSuspended;
    // Objects the builder marked as kept have moved to the kept scene; they wake with the rest.
    for (Scene* s : {&scene, _keptScene.get()}) {
        const auto roots = s->_roots;
        for (GameObject* o : roots)
            if (o->IsAlive()) RefreshActive(*o);
    }
    SceneLoaded.Invoke(scene);
}

// ---------------------------------------------------------------- frame

void Runtime::AddHook(FrameHook hook, std::function<void()> work) {
    _hooks[static_cast<int>(hook)].push_back(std::move(work));
}

void Runtime::RunHooks(FrameHook hook) {
    // By index over a deque: a hook may add another hook while it runs.
    auto& list = _hooks[static_cast<int>(hook)];
    for (std::size_t i = 0; i < list.size(); ++i)
        Guarded(
            "ENGINE", [] { return std::string("a frame hook"); }, [&] { list[i](); });
}

void Runtime::Frame() {
    if (_quit) return;
    CollectDead();  // whatever was destroyed between frames
    _inFrame = true;

    // 1. clocks and input
    const double now = _platform.Now();
    if (!_clockStarted) {
        _clockStarted = true;
        _lastNow = now;
    }
    double real = std::max(0.0, now - _lastNow);
    _lastNow = now;
    ++_time._frameCount;
    auto events = _platform.PollInput();
    if (_frameTap) {
        _frameTap->OnFrameInput(static_cast<std::uint64_t>(_time._frameCount), real, events);
        real = std::max(0.0, real);
    }
    _time._unscaledDeltaTime = real;
    _time._realTime += real;
    _time._deltaTime = std::min(real, _time._maximumDeltaTime) * _time._timeScale;
    _time._time += _time._deltaTime;
    bool quitEvent = false;
    for (const auto& e : events) quitEvent |= e.kind == InputEvent::Kind::Quit;
    _input.BeginFrame(std::move(events));
    RunHooks(FrameHook::Input);

    // 2. starts
    RunPendingStarts();

    // 3. fixed steps
    const FixedStepPlan plan =
        PlanFixedSteps(_time._accumulator, _time._deltaTime, _time._fixedDeltaTime, _time._maxFixedSteps);
    _time._accumulator = plan.accumulator;
    for (int i = 0; i < plan.steps; ++i) {
        _time._fixedTime += _time._fixedDeltaTime;
        _time._inFixedStep = true;
        ForPhase(0, [&](Component& c) { Guard(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
        RunHooks(FrameHook::AfterFixedStep);
        _time._inFixedStep = false;
        ApplyDestroyQueue();
    }
    CompactLive();

    // 4. update
    RunPendingStarts();
    ForPhase(1, [&](Component& c) { Guard(c, "Update", [&] { c.Update(); }); });
    RunHooks(FrameHook::AfterUpdate);

    // 5. routines
    _routines.ResumeFramePhase();

    // 6. late update
    ForPhase(2, [&](Component& c) { Guard(c, "LateUpdate", [&] { c.LateUpdate(); }); });
    RunHooks(FrameHook::AfterLateUpdate);

    // 7. removals, drawing
    ApplyDestroyQueue();
    _platform.Draw(*this);

    // 8. end of frame
    _routines.ResumeEndOfFramePhase();
    ApplyDestroyQueue();
    RunGatheredWork();
    _inFrame = false;
    RunPendingSceneLoads();
    if (_frameTap) _frameTap->OnFrameEnd(static_cast<std::uint64_t>(_time._frameCount));
    if (quitEvent) Quit();
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count && !_quit; ++i) Frame();
}

void Runtime::Quit() {
    if (_quit) return;
    ++_iterating;
    const std::size_t count = _live.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Component* c = _live[i]) Guard(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    --_iterating;
    ApplicationQuitting.Invoke();
    RunGatheredWork();  // what the quit notification asked for is done before the game ends
    _quit = true;
}

}  // namespace Engine
