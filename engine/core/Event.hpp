#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Object.hpp"
#include "engine/core/compat/AtomicSharedPtr.hpp"
#include "engine/core/Subscription.hpp"

namespace Engine {

namespace Detail {
std::uint64_t NextDelegateId();
}

// One callable in an event's list. Two delegates compare equal when they were bound to the same
// object and method (Bind), the same free function, or are copies of one delegate made from a lambda.
// A delegate bound to an engine object is skipped once that object is destroyed.
template <class... Args>
class Delegate {
public:
    Delegate() = default;

    // From a lambda or another callable: equal only to copies of itself.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                std::is_invocable_v<F&, Args...>>>
    Delegate(F&& callable) : _fn(std::forward<F>(callable)), _id(Detail::NextDelegateId()) {}

    // From a free function: equal to every delegate of the same function.
    Delegate(void (*fn)(Args...)) : _fn(fn), _target(reinterpret_cast<const void*>(fn)), _kind(typeid(fn).hash_code()) {}

    template <class C, class M>
    static Delegate Bind(C* object, void (M::*method)(Args...)) {
        static_assert(std::is_base_of_v<M, C>, "method must belong to the object's class");
        Delegate d;
        d._fn = [object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); };
        d._target = static_cast<const void*>(object);
        static_assert(sizeof(method) <= sizeof(d._method), "member pointer larger than expected");
        std::memcpy(d._method.data(), &method, sizeof(method));
        d._kind = typeid(method).hash_code();
        if constexpr (std::is_base_of_v<Object, C>) d._life = static_cast<const Object*>(object)->GetLifeToken();
        return d;
    }

    bool IsBoundToDestroyed() const { return _life && !_life->alive; }
    explicit operator bool() const { return static_cast<bool>(_fn); }

    void operator()(Args... args) const {
        if (IsBoundToDestroyed()) return;
        _fn(std::forward<Args>(args)...);
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a._id != 0 || b._id != 0) return a._id == b._id;
        return a._target == b._target && a._kind == b._kind && a._method == b._method;
    }

private:
    std::function<void(Args...)> _fn;
    const void* _target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> _method{};
    std::size_t _kind = 0;
    std::uint64_t _id = 0;
    std::shared_ptr<LifeToken> _life;
};

// A multicast callback list with the usual event rules: duplicates allowed, unsubscribe removes the
// last matching entry, raising runs over a snapshot of the list (handlers may subscribe or
// unsubscribe while it runs), raising an empty event does nothing. Subscribe and unsubscribe swap
// the whole list with a compare-and-swap loop, so they are safe from any thread. Listen subscribes
// and hands back a Subscription that unsubscribes when it ends.
template <class... Args>
class Event {
public:
    using DelegateType = Delegate<Args...>;
    using List = std::vector<DelegateType>;

    Event() = default;
    // A copy (of a component copied from a template) starts with no subscribers, as a new object would.
    Event(const Event&) {}
    Event& operator=(const Event&) = delete;

    void Subscribe(DelegateType d) {
        Update([&](List& list) {
            list.push_back(d);
            return true;
        });
    }

    // Removes the last entry equal to `d`; returns false when there was none.
    bool Unsubscribe(const DelegateType& d) {
        bool removed = false;
        Update([&](List& list) {
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (*it == d) {
                    list.erase(std::next(it).base());
                    removed = true;
                    return true;
                }
            }
            removed = false;
            return false;
        });
        return removed;
    }

    template <class C, class M>
    void Subscribe(C* object, void (M::*method)(Args...)) {
        Subscribe(DelegateType::Bind(object, method));
    }
    template <class C, class M>
    bool Unsubscribe(C* object, void (M::*method)(Args...)) {
        return Unsubscribe(DelegateType::Bind(object, method));
    }

    // Subscribes `d`; the returned subscription removes it again when it ends (see Subscription).
    [[nodiscard]] Subscription Listen(DelegateType d) {
        Subscribe(d);
        return Subscription(std::make_unique<Link>(GetAnchor(), std::move(d)));
    }
    template <class C, class M>
    [[nodiscard]] Subscription Listen(C* object, void (M::*method)(Args...)) {
        return Listen(DelegateType::Bind(object, method));
    }

    Event& operator+=(DelegateType d) {
        Subscribe(std::move(d));
        return *this;
    }
    Event& operator-=(const DelegateType& d) {
        Unsubscribe(d);
        return *this;
    }

    void Invoke(Args... args) const {
        const std::shared_ptr<const List> snapshot = _list.load(std::memory_order_acquire);
        if (!snapshot) return;
        for (const DelegateType& d : *snapshot) d(args...);
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

    bool HasSubscribers() const { return Count() > 0; }
    std::size_t Count() const {
        const auto snapshot = _list.load(std::memory_order_acquire);
        return snapshot ? snapshot->size() : 0;
    }
    void Clear() { _list.store(nullptr, std::memory_order_release); }

private:
    // Owned by the event alone: the weak handles of its subscriptions expire when the event dies.
    struct Anchor {
        Event* event;
    };

    class Link final : public Detail::SubscriptionLink {
    public:
        Link(const std::shared_ptr<Anchor>& anchor, DelegateType d)
            : _anchor(anchor), _delegate(std::move(d)) {}
        void Unsubscribe() override {
            if (const auto anchor = _anchor.lock()) anchor->event->Unsubscribe(_delegate);
        }

    private:
        std::weak_ptr<Anchor> _anchor;
        DelegateType _delegate;
    };

    // Made on the first Listen: events nobody listens to through a subscription carry none.
    std::shared_ptr<Anchor> GetAnchor() {
        std::shared_ptr<Anchor> current = _anchor.load(std::memory_order_acquire);
        if (current) return current;
        auto made = std::make_shared<Anchor>(Anchor{this});
        if (_anchor.compare_exchange_strong(current, made, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            return made;
        return current;  // another thread made it first
    }

    // Copies the list, lets `change` edit the copy, and publishes it unless another thread swapped
    // the list in the meantime, in which case it starts over from the newer list.
    template <class F>
    void Update(F&& change) {
        std::shared_ptr<const List> current = _list.load(std::memory_order_acquire);
        while (true) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            if (!change(*next)) return;
            std::shared_ptr<const List> published = next->empty() ? nullptr : std::move(next);
            if (_list.compare_exchange_weak(current, published, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
                return;
        }
    }

    Compat::AtomicSharedPtr<const List> _list;
    Compat::AtomicSharedPtr<Anchor> _anchor;
};

}  // namespace Engine
