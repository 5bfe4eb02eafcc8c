#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

namespace Detail {
// A new number for each module type that asks; numbers are small and dense, for indexing.
std::size_t NextModuleSlot();

template <class T>
std::size_t ModuleSlotOf() {
    static const std::size_t slot = NextModuleSlot();
    return slot;
}
}  // namespace Detail

// The engine modules (UI, physics, tweens) and the platform services (haptics; ads and analytics go
// the same way) of one runtime, owned by it, one of each type. The engine's own modules are made on
// first use through their Of(runtime), which also adds their frame hook (it looks the module up at
// every frame). Services are installed by the app that assembles the runtime, under their interface
// type, and game code asks for the interface; a test may install a stand-in over the app's one:
//
//     runtime.Modules().Install<Services::IHaptics>(std::make_unique<Services::PlatformHaptics>(platform));
//     if (auto* haptics = runtime.Modules().Find<Services::IHaptics>()) haptics->Vibrate();
//
// A lookup is an index into a table of pointers, cheap enough for every frame.
//
// Teardown: the runtime frees its objects first and then tears the modules down, the last made (or
// installed) first. Objects may speak to modules while they go (a collider leaves its physics world in
// its destructor), so the modules outlive every object; a module keeps only weak references to
// objects (Ref) or pointers that the objects take back before they go, and a module's destructor
// never calls into game code. A module made while others are being torn down goes too.
class ModuleRegistry {
public:
    ModuleRegistry() = default;
    ~ModuleRegistry() { Clear(); }
    ModuleRegistry(const ModuleRegistry&) = delete;
    ModuleRegistry& operator=(const ModuleRegistry&) = delete;

    // The module of type T, or nullptr when there is none.
    template <class T>
    T* Find() const {
        const std::size_t slot = Detail::ModuleSlotOf<T>();
        return slot < _slots.size() ? static_cast<T*>(_slots[slot]) : nullptr;
    }

    // The module of type T, made with `make()` (returning std::unique_ptr<T>) when there is none yet.
    template <class T, class Make>
    T& FindOrMake(Make&& make) {
        if (T* found = Find<T>())
            return *found;
        return Install<T>(std::forward<Make>(make)());
    }

    // Makes `module` (not empty) the T of this runtime; an earlier T is torn down first.
    template <class T>
    T& Install(std::unique_ptr<T> module) {
        T& installed = *module;
        Put(Detail::ModuleSlotOf<T>(), module.release(), [](void* p) { delete static_cast<T*>(p); });
        return installed;
    }

    std::size_t Count() const { return _order.size(); }

    // Tears every module down, the last made first.
    void Clear();

private:
    struct Entry {
        std::size_t slot;
        void* module;
        void (*destroy)(void*);
    };

    void Put(std::size_t slot, void* module, void (*destroy)(void*));
    void Take(std::size_t slot);

    std::vector<void*> _slots;  // by module type: the one lookups read
    std::vector<Entry> _order;  // in the order the modules came
};

}  // namespace Engine
