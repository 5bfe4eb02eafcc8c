// The per-frame hooks: the engine stops calling a hook whose empty default ran, so that default must
// never be reachable from an override.

#include <gtest/gtest.h>

#include "TestSupport.hpp"

using namespace Engine;
using TestSupport::World;

namespace {

// Asks, from inside a component class (where protected members are reachable), which of the engine's
// defaults an override could call.
struct BaseCallProbe : Component {
    template <class Self = BaseCallProbe>
    static constexpr bool CanCallStart() { return requires(Self& s) { s.Component::Start(); }; }
    template <class Self = BaseCallProbe>
    static constexpr bool CanCallFixedUpdate() { return requires(Self& s) { s.Component::FixedUpdate(); }; }
    template <class Self = BaseCallProbe>
    static constexpr bool CanCallUpdate() { return requires(Self& s) { s.Component::Update(); }; }
    template <class Self = BaseCallProbe>
    static constexpr bool CanCallLateUpdate() { return requires(Self& s) { s.Component::LateUpdate(); }; }
    template <class Self = BaseCallProbe>
    static constexpr bool CanCallOnTransformChanged() {
        return requires(Self& s) { s.Component::OnTransformChanged(); };
    }
};
// The probe sees protected hooks (calling Start's empty default is harmless)...
static_assert(BaseCallProbe::CanCallStart());
// ...but not the defaults whose running takes a component off a hook's list.
static_assert(!BaseCallProbe::CanCallFixedUpdate());
static_assert(!BaseCallProbe::CanCallUpdate());
static_assert(!BaseCallProbe::CanCallLateUpdate());
static_assert(!BaseCallProbe::CanCallOnTransformChanged());

struct Counts {
    int fixedUpdate = 0, update = 0, lateUpdate = 0, transformChanged = 0;
};

// A base class of the game's kind with real hooks, and a class whose overrides call them: the
// overrides stay on every list.
class CountingBase : public Component {
public:
    Counts base;

protected:
    void FixedUpdate() override { ++base.fixedUpdate; }
    void Update() override { ++base.update; }
    void LateUpdate() override { ++base.lateUpdate; }
    void OnTransformChanged() override { ++base.transformChanged; }
};

class CallsItsBase : public CountingBase {
public:
    Counts own;

private:  // an override may sit in any section
    void FixedUpdate() override {
        CountingBase::FixedUpdate();
        ++own.fixedUpdate;
    }
    void Update() override {
        CountingBase::Update();
        ++own.update;
    }
    void LateUpdate() override {
        CountingBase::LateUpdate();
        ++own.lateUpdate;
    }
    void OnTransformChanged() override {
        CountingBase::OnTransformChanged();
        ++own.transformChanged;
    }
};

TEST(ComponentHooks, OverridesThatCallTheirBaseKeepEveryHook) {
    World w;
    auto& o = w.runtime.CreateObject("o");
    auto& c = o.AddComponent<CallsItsBase>();
    w.Step(0.0);
    for (int i = 0; i < 5; ++i) {
        o.GetTransform().SetPosition({0.0f, 0.0f, static_cast<float>(i + 1)});
        w.Step(0.02);
    }
    for (const Counts* n : {&c.own, &c.base}) {
        EXPECT_EQ(n->fixedUpdate, 5);
        EXPECT_EQ(n->update, 6);
        EXPECT_EQ(n->lateUpdate, 6);
        EXPECT_EQ(n->transformChanged, 5);
    }
}

}  // namespace
